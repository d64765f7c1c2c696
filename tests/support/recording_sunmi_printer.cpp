/*
 * Turns each printer call into one line of text, so a test can compare a whole receipt as a list.
 * The print methods format their arguments and hand the line to record, which either stores it or
 * throws. They do no waiting of their own.
 */
#include "recording_sunmi_printer.h"

namespace {

QString styleText(const std::optional<SunmiTextStyle> &style) {
    if (!style)
        return QString();
    const QString align = style->alignment == SunmiAlignment::left     ? QStringLiteral("left")
                          : style->alignment == SunmiAlignment::center ? QStringLiteral("center")
                                                                       : QStringLiteral("right");
    return QStringLiteral("%1 %2%3").arg(style->fontSize).arg(align,
                                                               style->bold ? QStringLiteral(" bold") : QString());
}

} // namespace

void RecordingSunmiPrinter::record(const QString &call) {
    // The count of recorded calls is the index of the next one. A refused call is not recorded, so
    // the count stays and later calls are refused too; the initial -1 matches none.
    if (_calls.size() == _refuseAt)
        throw SunmiPrinterError(QStringLiteral("paper out"));
    _calls << call;
}

QCoro::Task<> RecordingSunmiPrinter::printText(QString text, std::optional<SunmiTextStyle> style) {
    // Both values go in through one arg call, so a "%1" inside the printed text stays as it is.
    record(QStringLiteral("text[%1] %2").arg(styleText(style), text));
    co_return;
}

QCoro::Task<> RecordingSunmiPrinter::lineWrap(int lines) {
    record(QStringLiteral("wrap %1").arg(lines));
    co_return;
}

QCoro::Task<> RecordingSunmiPrinter::printSeparatorLine() {
    record(QStringLiteral("separator"));
    co_return;
}

QCoro::Task<> RecordingSunmiPrinter::printQrCode(QString data, int moduleSize, SunmiQrErrorLevel level) {
    // The level's number picks the letter, so this relies on the levels running from 0 to 3 in
    // this order.
    const char *levels = "LMQH";
    record(QStringLiteral("qr[%1 %2] %3").arg(moduleSize).arg(QLatin1Char(levels[int(level)])).arg(data));
    co_return;
}

QCoro::Task<> RecordingSunmiPrinter::cutPaper() {
    record(QStringLiteral("cut"));
    co_return;
}

QStringList RecordingSunmiPrinter::texts() const {
    QStringList out;
    for (const QString &call : _calls) {
        // The first "] " ends the style, which has no bracket itself, so a "] " in the text
        // survives.
        if (call.startsWith(QStringLiteral("text[")))
            out << call.mid(call.indexOf(QStringLiteral("] ")) + 2);
    }
    return out;
}
