/*
 * Sends two small jobs through printData: the drawer kick and a fixed test page. Both methods are
 * coroutines that turn a std::exception into a log line and false. openCashDrawer keeps its own
 * hold on the job handle, because it reads the verdict from it after printing; printTest has no
 * further use for the handle and gives it away.
 */
#include "core/services/usb_printer_service.h"

#include "core/services/printing/cash_drawer_kick.h"
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/spooler_wait.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace {

// Printer and port names come from the system: like every printed text they go through the
// encoder, so no character of a name can become a printer command.
QByteArray printable(const QString &text) { return encodeTextWithEuro(text); }

// Builds the page as text mixed with ESC/POS commands; a setting holds until a later command
// changes it, so the order of the lines matters. Without a device the name and port lines are left
// out.
QByteArray testPageBody(const std::optional<UsbPrinterDevice> &device, const QTime &now) {
    QByteArray page;
    // The length is given because the command ends in a zero byte: built from the bare literal,
    // the array would stop after two bytes and the printer would take the next byte of the page as
    // the parameter.
    page += QByteArray("\x1B\x74\x00", 3);             // code page 0
    page += QByteArray("\x1B\x61\x01", 3);             // centred
    page += QByteArray("\x1D\x21\x11", 3);             // double width and height
    page += QByteArray("\x1B\x45\x01", 3);             // bold on
    page += "USB TEST\n";
    // Two commands and a line feed, 3 + 3 + 1 = 7 bytes: size and bold are back to normal before
    // the rule is printed.
    page += QByteArray("\x1D\x21\x00\x1B\x45\x00\n", 7);
    page += "==================\n\n";
    page += QByteArray("\x1B\x61\x00", 3);             // left
    page += "Verbindung: OK\n";
    if (device) {
        page += "Drucker: " + printable(device->name) + '\n';
        page += "Port: " + printable(device->portName) + '\n';
    }
    page += "Plattform: windows\n";
    page += "Zeit: " + printable(now.toString(QStringLiteral("HH:mm"))) + "\n\n";
    page += QByteArray("\x1B\x45\x01", 3) + "FETT GEDRUCKT" + QByteArray("\x1B\x45\x00", 3) + '\n';
    page += "Normal gedruckt\n\n";
    page += "Zahlen: 1234567890\n";
    // The first feed ends the line, the other five move the text clear of the cutter.
    page += "Buchstaben: ABCDEFG" + QByteArray(6, '\n');
    page += QByteArray("\x1D\x56\x00", 3);             // full cut
    return page;
}

} // namespace

QCoro::Task<bool> UsbPrinterService::openCashDrawer(int pin, std::shared_ptr<SpoolerWait> job) {
    const QString component = QStringLiteral("UsbPrinterService");
    if (!isConnected()) {
        Log::line(component, QStringLiteral("Kassenlade: kein Drucker verbunden."));
        co_return false;
    }
    try {
        // What became of the kick is logged here and never handed to the output's messages
        // (nothing about the drawer is shown).
        QByteArray kick = CashDrawerKick::command(pin);
        // The handle is copied, not moved: it is needed below for the verdict.
        QCoro::Task<bool> kicking = printData(std::move(kick), job);
        const bool opened = co_await std::move(kicking);
        const SpoolerVerdict &verdict = job->verdict();
        QString reason = verdict.reason.isEmpty() ? QString() : QStringLiteral(": ") + verdict.reason;
        // An unclear outcome still counts as a failure, but the log says so: "❌ Fehler (Pin 0):
        // vielleicht geöffnet", followed by the spooler's reason if there is one.
        if (verdict.paper == SpoolerVerdict::Paper::maybePrinted)
            reason = QStringLiteral(": vielleicht geöffnet") + reason;
        Log::line(component, QStringLiteral("Kassenlade: ") +
                                 (opened ? QStringLiteral("✅ geöffnet") : QStringLiteral("❌ Fehler")) +
                                 QStringLiteral(" (Pin ") + QString::number(pin) + QLatin1Char(')') + reason);
        co_return opened;
    } catch (const std::exception &error) {
        Log::line(component, QStringLiteral("Kassenlade Fehler: ") + exceptionText(error));
        co_return false;
    }
}

QCoro::Task<bool> UsbPrinterService::printTest(std::shared_ptr<SpoolerWait> job) {
    const QString component = QStringLiteral("UsbPrinter");
    QPointer<UsbPrinterService> self(this);
    try {
        // ESC @ resets the printer, so it must come before the page's own settings, which it would
        // clear.
        QByteArray page("\x1B\x40", 2);
        QTimer settle;
        settle.setSingleShot(true);
        settle.start(50);
        co_await settle;
        // The service may have been destroyed during the wait; reading _connectedDevice would then
        // touch freed memory.
        if (!self)
            co_return false;
        // With no printer connected the page is still built, and printData then returns false.
        page += testPageBody(_connectedDevice, QTime::currentTime());
        Log::line(component, QStringLiteral("Sending ") + QString::number(page.size()) +
                                 QStringLiteral(" RAW test bytes (EPSON optimized)"));
        co_return co_await printData(std::move(page), std::move(job));
    } catch (const std::exception &error) {
        Log::line(component, QStringLiteral("Test print error: ") + exceptionText(error));
        co_return false;
    }
}
