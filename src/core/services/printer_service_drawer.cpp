/*
 * Wraps the drawer kick as an ordinary print job, logs how the send ended and passes its result on
 * unchanged.
 */
#include "core/services/printer_service.h"

#include "core/services/printing/cash_drawer_kick.h"
#include "core/utils/log.h"

namespace {

// Runs without the service object: the job holds everything it needs.
QCoro::Task<bool> reportKick(QCoro::Task<bool> send, int pin) {
    // True says that the printer took the job; nothing here reads whether the drawer moved.
    const bool opened = co_await std::move(send);
    Log::line(QStringLiteral("PrinterService"),
              QStringLiteral("Kassenlade: ") + (opened ? QStringLiteral("✅ geöffnet") : QStringLiteral("❌ Fehler")) +
                  QStringLiteral(" (Pin ") + QString::number(pin) + QLatin1Char(')'));
    co_return opened;
}

} // namespace

QCoro::Task<bool> PrinterService::openCashDrawer(int pin) const {
    return reportKick(_sendToPrinter(CashDrawerKick::command(pin)), pin);
}
