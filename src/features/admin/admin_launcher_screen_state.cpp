/*
 * Hands the server's address to the system browser and reports the outcome. Starting the screen
 * runs one coroutine: it builds the address, launches it, shows a notice and waits for the answer.
 * Failures along the way, from the launch or from the dialog, end in one handler that logs them
 * and, if the screen is still shown, puts up a message and closes the page.
 */
#include "features/admin/admin_launcher_screen_state.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/network/app_error.h"
#include "core/platform/url_opener.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/info_dialog_state.h"

#include <QPointer>

namespace {
const QString adminLauncherStateComponent = QStringLiteral("AdminWebView");
const QColor errorRed(0xD3, 0x2F, 0x2F);
} // namespace

QString AdminLauncherScreenState::launchAddress(const QString &baseUrl) {
    if (baseUrl.startsWith(QLatin1String("http://")) || baseUrl.startsWith(QLatin1String("https://")))
        return baseUrl;
    return QStringLiteral("http://") + baseUrl;
}

void AdminLauncherScreenState::start() { runTask(_openInExternalBrowser(), adminLauncherStateComponent); }

QCoro::Task<> AdminLauncherScreenState::_openInExternalBrowser() {
    // The screen may be destroyed while the notice is open, so after the wait it is reached only
    // through this pointer. The services are fetched before the wait for the same reason: the
    // handler below uses them without going through the screen.
    QPointer<AdminLauncherScreenState> self(this);
    AppServices &services = this->services();
    const QString address = launchAddress(services.apiConfig().baseUrl());
    Log::line(adminLauncherStateComponent, QStringLiteral("Opening in external browser: ") + address);
    try {
        const QUrl url(address);
        UrlOpener &opener = services.urlOpener();
        // The launch is tried only if the check passes; a refusal by either takes the same path as
        // a thrown error.
        if (!opener.canLaunch(url) || !opener.launch(url))
            throw AppError(QStringLiteral("Kein Browser konnte die Adresse öffnen."));
        if (!self || !self->isShown())
            co_return;
        std::unique_ptr<DialogState> dialog = std::make_unique<InfoDialogState>(
            QStringLiteral("Administration"),
            QStringLiteral("Die Administration wurde in Ihrem Browser geöffnet.\n\nSie können "
                           "dieses Fenster schließen."),
            QStringLiteral("Schließen"), true);
        // An empty result or a false one leaves the page open.
        const std::optional<QVariant> closedBy =
            co_await services.dialogs().open(std::move(dialog));
        // "Schließen" also closes the page; a tap outside closes only the notice.
        if (self && closedBy && closedBy->toBool())
            self->popPage();
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        Log::line(adminLauncherStateComponent, QStringLiteral("Error opening browser: ") + error);
        // The log line above is written even when the screen has gone; the message needs a screen
        // that is still shown.
        if (self && self->isShown()) {
            SnackBar bar;
            bar.text = QStringLiteral("Fehler beim Öffnen des Browsers: ") + error;
            bar.backgroundColor = errorRed;
            services.messages().showSnackBar(bar);
            self->popPage();
        }
    }
}
