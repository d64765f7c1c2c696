/*
 * Decides whether a receipt link can be handed to another application, and hands it over. Both
 * canOpen() and open() first pass the link through isReceiptScheme(), so any other scheme is
 * refused before the system is asked. The handler query reads the registry on Windows and runs
 * xdg-mime elsewhere.
 */
#include "core/platform/receipt_link_opener.h"

#include "core/platform/process_runner.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QDesktopServices>
#include <QSettings>

namespace {
const QString receiptLinkOpenerComponent = QStringLiteral("ReceiptLinkOpener");
}

// Lower-casing the scheme lets every spelling compare equal; an invalid URL is refused whatever
// its scheme.
bool ReceiptLinkOpener::isReceiptScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("whatsapp") || scheme == QLatin1String("sms") ||
                             scheme == QLatin1String("mailto"));
}

QCoro::Task<bool> SystemReceiptLinkOpener::canOpen(QUrl url) {
    if (!isReceiptScheme(url))
        co_return false;
    const QString scheme = url.scheme().toLower();
#ifdef Q_OS_WIN
    // A registered protocol handler is a key of the scheme's name carrying "URL Protocol".
    const QSettings key(QStringLiteral("HKEY_CLASSES_ROOT\\") + scheme, QSettings::NativeFormat);
    co_return key.contains(QStringLiteral("URL Protocol"));
#else
    ProcessRequest request;
    request.program = QStringLiteral("xdg-mime");
    request.arguments = {QStringLiteral("query"), QStringLiteral("default"),
                         QStringLiteral("x-scheme-handler/") + scheme};
    try {
        const ProcessResult result = co_await _runner.run(std::move(request));
        // The exit code alone is not enough: without a default handler the tool can succeed and
        // print nothing, so blank output counts as no handler.
        co_return result.exitCode == 0 && !result.standardOutput.trimmed().isEmpty();
    } catch (...) {
        // A query that fails, for instance because xdg-mime is not installed, is logged and
        // answered as "cannot open" rather than thrown at the caller.
        Log::line(receiptLinkOpenerComponent, QStringLiteral("No handler query for ") + scheme + QStringLiteral(": ") +
                                 exceptionText(std::current_exception()));
        co_return false;
    }
#endif
}

bool SystemReceiptLinkOpener::open(const QUrl &url) {
    if (!isReceiptScheme(url))
        return false;
    // Does not repeat the handler query; the result is what Qt reports for the hand-over.
    return QDesktopServices::openUrl(url);
}
