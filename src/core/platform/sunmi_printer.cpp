/*
 * Answers each print call with a task that has already failed, so the caller meets
 * SunmiPrinterError when it awaits the call.
 */
#include "core/platform/sunmi_printer.h"

namespace {

QCoro::Task<> refuse() {
    // The co_return below is never reached, but it makes this a coroutine: the error is kept in
    // the task.
    throw SunmiPrinterError(QStringLiteral("no Sunmi printer on this device"));
    co_return;
}

} // namespace

QCoro::Task<> UnavailableSunmiPrinter::printText(QString, std::optional<SunmiTextStyle>) { return refuse(); }
QCoro::Task<> UnavailableSunmiPrinter::lineWrap(int) { return refuse(); }
QCoro::Task<> UnavailableSunmiPrinter::printSeparatorLine() { return refuse(); }
QCoro::Task<> UnavailableSunmiPrinter::printQrCode(QString, int, SunmiQrErrorLevel) { return refuse(); }
QCoro::Task<> UnavailableSunmiPrinter::cutPaper() { return refuse(); }
