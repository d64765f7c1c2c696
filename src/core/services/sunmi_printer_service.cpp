/*
 * Prints kitchen slips and customer receipts on the Sunmi printer as a sequence of awaited device
 * calls, so the order of the statements is the order on paper. The public methods pass the stored
 * printer and the document to static coroutines, which hold the document by value and use no other
 * state of the service. Optional parts are checked one by one and leave no line when absent. Both
 * coroutines turn an exception into a log line and false, so a caller learns of a failed printout
 * from the result.
 */
#include "core/services/sunmi_printer_service.h"

#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_lines.h"
#include "core/services/printing/vat_breakdown.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <algorithm>
#include <exception>

namespace {

const QString sunmiPrinterServiceComponent = QStringLiteral("SunmiPrinter");

SunmiTextStyle styled(int fontSize, SunmiAlignment alignment, bool bold) {
    return SunmiTextStyle{fontSize, alignment, bold};
}
const SunmiTextStyle centred = styled(24, SunmiAlignment::center, false);
const SunmiTextStyle centredBold = styled(24, SunmiAlignment::center, true);
const SunmiTextStyle leftBold = styled(24, SunmiAlignment::left, true);

QString euro(double value) { return QStringLiteral("€ ") + ReceiptFormat::formatPrice(value); }


} // namespace

// Fills the gap between label and value so that the line is `columns` characters long and the
// value ends at the right edge. At least one space stays between them: when both together need
// more room, the line grows past `columns` and neither text is cut, so no digit of an amount is
// lost.
QString SunmiPrinterService::buildLine(const QString &label, const QString &value) {
    const int spaces = std::max(1, int(columns - label.size() - value.size()));
    return label + QString(spaces, QLatin1Char(' ')) + value;
}

// Four characters for the quantity, then the name, a space and the amount, 32 in all: an amount of
// 7 characters leaves 20 for the name, and 4 + 20 + 1 + 7 = 32. The name gives way to a long
// amount, down to a width of 1. A quantity is not cut either: "100x" fills its four characters and
// touches the name, and "1000x" makes the line one longer.
QString SunmiPrinterService::itemLine(const ReceiptItem &item) {
    const QString amount = euro(item.totalPrice);
    const int nameWidth = std::max(1, int(27 - amount.size()));
    return (QString::number(item.quantity) + QLatin1Char('x')).leftJustified(4) +
           ReceiptLines::fitName(item.productName, nameWidth).leftJustified(nameWidth) +
           QLatin1Char(' ') + amount;
}

// Not a coroutine itself: the call copies the slip into the worker's parameter, so the caller's
// slip need not outlive this call while the printing is still suspended.
QCoro::Task<bool> SunmiPrinterService::printKitchenReceipt(const KitchenSlip &slip) const {
    return _printKitchenReceipt(_printer, slip);
}

QCoro::Task<bool> SunmiPrinterService::_printKitchenReceipt(SunmiPrinter *printer, KitchenSlip slip) {
    std::exception_ptr failure;
    try {
        SunmiPrinter &device = *printer;
        if (slip.isCancellation())
            co_await device.printText(QStringLiteral("STORNO"), styled(22, SunmiAlignment::left, true));
        // The table line needs both the flag and a name; with either missing the slip starts with
        // the staff line, or with STORNO before it.
        if (slip.showTableName && !slip.tableName.isEmpty())
            co_await device.printText(QStringLiteral("Tisch: ") + slip.tableName,
                                      styled(36, SunmiAlignment::left, true));
        co_await device.printText(QStringLiteral("Mitarbeiter: ") + slip.staffName, std::nullopt);
        co_await device.printText(ReceiptFormat::formatDate(slip.time) + QLatin1Char(' ') +
                                      ReceiptFormat::formatTime(slip.time),
                                  std::nullopt);
        co_await device.printSeparatorLine();
        co_await device.lineWrap(1);
        for (const ReceiptItem &item : slip.items) {
            co_await device.printText(QString::number(item.quantity) + QStringLiteral("x ") +
                                          slipName(item.productName),
                                      styled(26, SunmiAlignment::left, true));
            if (hasText(item.notes))
                co_await device.printText(QStringLiteral("  → ") + *item.notes, std::nullopt);
            // No list and an empty list print the same, nothing; the blank line after the item
            // comes either way and sets it apart from the next.
            if (item.modifiers) {
                for (const ReceiptSide &side : *item.modifiers)
                    co_await device.printText(QStringLiteral("  + ") + slipName(side.name), std::nullopt);
            }
            co_await device.lineWrap(1);
        }
        co_await device.printSeparatorLine();
        co_await device.lineWrap(4);
        co_await device.cutPaper();
        Log::line(sunmiPrinterServiceComponent, QStringLiteral("✅ Kitchen receipt printed"));
        co_return true;
    } catch (...) {
        // Only kept here and logged below, outside the handler. Lines the printer took before the
        // throw are not taken back, and the feed and the cut are skipped if they had not been
        // reached.
        failure = std::current_exception();
    }
    Log::line(sunmiPrinterServiceComponent, QStringLiteral("printKitchenReceipt error: ") + exceptionText(failure));
    co_return false;
}

QCoro::Task<bool> SunmiPrinterService::printReceipt(CustomerReceipt receipt) const {
    return _printReceipt(_printer, std::move(receipt));
}

QCoro::Task<bool> SunmiPrinterService::_printReceipt(SunmiPrinter *printer, CustomerReceipt receipt) {
    std::exception_ptr failure;
    try {
        SunmiPrinter &device = *printer;
        auto text = [&device](const QString &line, std::optional<SunmiTextStyle> style = std::nullopt) {
            return device.printText(line, style);
        };
        if (hasText(receipt.companyName))
            co_await text(*receipt.companyName, styled(32, SunmiAlignment::center, true));
        if (hasText(receipt.address))
            co_await text(*receipt.address, centred);
        if (!receipt.cityLine.isEmpty())
            co_await text(receipt.cityLine, centred);
        if (hasText(receipt.uid))
            co_await text(QStringLiteral("UID: ") + *receipt.uid, centred);
        if (hasText(receipt.phone))
            co_await text(QStringLiteral("Tel: ") + *receipt.phone, centred);
        co_await device.lineWrap(1);
        co_await device.printSeparatorLine();

        co_await text(QStringLiteral("Beleg Nr.: ") + receipt.invoiceNumber);
        co_await text(QStringLiteral("Datum: ") + ReceiptFormat::formatDate(receipt.timestamp) +
                      QStringLiteral("  Zeit: ") + ReceiptFormat::formatTime(receipt.timestamp));
        if (receipt.showTableName && !receipt.tableName.isEmpty())
            co_await text(QStringLiteral("Tisch: ") + receipt.tableName);
        co_await text(QStringLiteral("Bedienung: ") + receipt.staffName);

        if (receipt.hasCustomerBlock()) {
            co_await device.lineWrap(1);
            co_await device.printSeparatorLine();
            co_await text(QStringLiteral("Rechnungsadresse:"), leftBold);
            // Pointers, so that the loop reads the four optional fields in place without copying
            // them. A field that is unset or holds only spaces leaves no blank line in the
            // address, and the others are printed trimmed. The VAT number follows the same rule
            // but stands apart because of its "UID: " prefix.
            for (const auto *field : {&receipt.customerCompany, &receipt.customerName,
                                      &receipt.customerStreet, &receipt.customerCity}) {
                if (*field && !(*field)->trimmed().isEmpty())
                    co_await text((*field)->trimmed());
            }
            if (receipt.customerVatNumber && !receipt.customerVatNumber->trimmed().isEmpty())
                co_await text(QStringLiteral("UID: ") + receipt.customerVatNumber->trimmed());
        }

        co_await device.lineWrap(1);
        co_await device.printSeparatorLine();
        co_await text(QStringLiteral("Anz Artikel              Betrag"), leftBold);
        co_await device.printSeparatorLine();
        for (const ReceiptItem &item : receipt.items) {
            co_await text(itemLine(item));
            if (hasText(item.notes))
                co_await text(QStringLiteral("  * ") + *item.notes);
            if (item.modifiers) {
                for (const ReceiptSide &side : *item.modifiers)
                    co_await text(ReceiptLines::side(side, false));
            }
        }

        co_await device.printSeparatorLine();
        co_await text(buildLine(QStringLiteral("Zwischensumme:"), euro(receipt.subtotal)));
        // One line for each entry of the breakdown, which is worked out from the items and the
        // receipt's tax; an empty breakdown leaves the subtotal followed directly by the total.
        for (const VatBreakdown::Line &vat : VatBreakdown::lines(receipt.items, receipt.tax))
            co_await text(buildLine(vat.label, euro(vat.amount)));

        co_await device.lineWrap(1);
        // A style carries a single alignment, so the label on the left and the sum on the right
        // take two calls and stand on two lines, unlike the subtotal, which buildLine pads into
        // one.
        co_await text(QStringLiteral("GESAMT:"), styled(28, SunmiAlignment::left, true));
        co_await text(euro(receipt.total), styled(28, SunmiAlignment::right, true));

        co_await device.lineWrap(1);
        co_await device.printSeparatorLine();
        // The voucher is shown after the total and does not change the sum printed above; what was
        // paid comes from the receipt's own amountPaid().
        if (receipt.voucher)
            co_await text(CustomerReceipt::voucherLabel(*receipt.voucher) + euro(receipt.voucher->amount));
        co_await text(QStringLiteral("Zahlungsart: ") + receipt.paymentMethod);
        co_await text(QStringLiteral("Bezahlt: ") + euro(receipt.amountPaid()));

        // The heading, its separator and the code belong together: a receipt without signature
        // data shows none of them. High error correction keeps the code readable when part of the
        // print is damaged.
        if (hasText(receipt.qrCodeData)) {
            co_await device.lineWrap(1);
            co_await device.printSeparatorLine();
            co_await text(QStringLiteral("RKSV Signatur:"), centredBold);
            co_await device.lineWrap(1);
            co_await device.printQrCode(*receipt.qrCodeData, 4, SunmiQrErrorLevel::high);
        }

        co_await device.lineWrap(1);
        co_await device.printSeparatorLine();
        // The thank-you text stands in only for a footer that is not set; a footer set to an empty
        // text is passed on as it is.
        co_await text(receipt.receiptFooterText.value_or(QStringLiteral("Vielen Dank für Ihren Besuch!")),
                      centredBold);
        if (hasText(receipt.companyWebsite))
            co_await text(*receipt.companyWebsite, centred);

        co_await device.lineWrap(4);
        co_await device.cutPaper();
        Log::line(sunmiPrinterServiceComponent, QStringLiteral("✅ Receipt printed"));
        // True means that no call threw up to the cut; values the calls may return are not looked
        // at.
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    Log::line(sunmiPrinterServiceComponent, QStringLiteral("printReceipt error: ") + exceptionText(failure));
    co_return false;
}
