#include "core/services/printing/customer_receipt_layout.h"

#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_lines.h"
#include "core/services/printing/vat_breakdown.h"
#include "core/utils/log.h"

#include <algorithm>

bool CustomerReceipt::hasCustomerBlock() const {
    return (customerName && !customerName->trimmed().isEmpty()) ||
           (customerCompany && !customerCompany->trimmed().isEmpty());
}

double CustomerReceipt::amountPaid() const { return voucher ? std::max(0.0, total - voucher->amount) : total; }

QString CustomerReceipt::voucherLabel(const ReceiptVoucher &voucher) {
    return hasText(voucher.code) ? QStringLiteral("Gutschein ") + *voucher.code + QStringLiteral(": ")
                                 : QStringLiteral("Gutschein: ");
}

namespace {

const EscPosStyle plain;
const EscPosStyle centred = EscPosStyle::centered();
const EscPosStyle centredBold{EscPosAlign::center, true};
const EscPosStyle leftBold{EscPosAlign::left, true};

// Builds one receipt: the job so far, the generator's remembered style and the widths.
class ReceiptWriter {
public:
    ReceiptWriter(const PrinterProfile &profile, ReceiptPrinterKind kind)
        : _profile(profile), _kind(kind) {}

    QByteArray build(const CustomerReceipt &receipt, const LogoRaster &logo) {
        _job = _generator.reset() + EscPosCommands::selectCodeTablePc858();
        const bool logoPrinted = appendLogo(logo);
        header(receipt, logoPrinted);
        customerBlock(receipt);
        itemTable(receipt);
        totals(receipt);
        payment(receipt);
        signature(receipt);
        footer(receipt);
        return _job;
    }

private:
    QString price(double value) const {
        return _kind == ReceiptPrinterKind::windows ? ReceiptFormat::formatPriceWithPoint(value)
                                                    : ReceiptFormat::formatPrice(value);
    }
    QString euro(double value) const { return QStringLiteral("€ ") + price(value); }

    void line(const QString &text, const EscPosStyle &style = plain) {
        _job += _generator.text(encodeTextWithEuro(text), style);
    }
    void rule() { _job += ReceiptFormat::hr(_generator, _profile); }
    void feed() { _job += _generator.feed(1); }
    void totalsLine(const QString &label, double amount) {
        line(label.leftJustified(_profile.totalsLabelWidth()) +
             euro(amount).rightJustified(_profile.priceWidth + 2));
    }

    bool appendLogo(const LogoRaster &logo) {
        if (logo.isNull() || _kind != ReceiptPrinterKind::network)
            return false;
        // GS v 0 carries width (in bytes) and height in two bytes each.
        if (logo.bytesPerRow() > 0xFFFF || logo.height > 0xFFFF) {
            Log::line(QStringLiteral("PrinterService"),
                      QStringLiteral("Failed to load logo: image of %1x%2 too large for the printer")
                          .arg(logo.width)
                          .arg(logo.height));
            return false;
        }
        _job += _generator.raster(logo);
        feed();
        return true;
    }

    void header(const CustomerReceipt &receipt, bool logoPrinted) {
        _job += EscPosCommands::alignCenter();
        const QString name = receipt.companyName.value_or(QStringLiteral("KELVARION"));
        const bool doubleSize = !logoPrinted && name.size() <= _profile.columns / 2;
        line(name, doubleSize ? EscPosStyle{EscPosAlign::center, true, 2, 2} : centredBold);
        feed();
        if (hasText(receipt.address))
            line(*receipt.address, centred);
        if (!receipt.cityLine.isEmpty())
            line(receipt.cityLine, centred);
        if (hasText(receipt.uid))
            line(QStringLiteral("UID: ") + *receipt.uid, centred);
        if (hasText(receipt.phone))
            line(QStringLiteral("Tel: ") + *receipt.phone, centred);
        feed();
        _job += EscPosCommands::alignLeft();
        rule();
        _job += EscPosCommands::alignCenter();
        line(QStringLiteral("Beleg Nr.: ") + receipt.invoiceNumber, centred);
        line(QStringLiteral("Datum: ") + ReceiptFormat::formatDate(receipt.timestamp), centred);
        line(QStringLiteral("Zeit: ") + ReceiptFormat::formatTime(receipt.timestamp), centred);
        if (receipt.showTableName && !receipt.tableName.isEmpty())
            line(QStringLiteral("Tisch: ") + receipt.tableName, centred);
        line(QStringLiteral("Bedienung: ") + receipt.staffName, centred);
        feed();
        _job += EscPosCommands::alignLeft();
    }

    void customerBlock(const CustomerReceipt &receipt) {
        if (!receipt.hasCustomerBlock())
            return;
        rule();
        line(QStringLiteral("Rechnungsadresse:"), leftBold);
        for (const auto *field : {&receipt.customerCompany, &receipt.customerName,
                                  &receipt.customerStreet, &receipt.customerCity}) {
            if (*field && !(*field)->trimmed().isEmpty())
                line((*field)->trimmed());
        }
        if (receipt.customerVatNumber && !receipt.customerVatNumber->trimmed().isEmpty())
            line(QStringLiteral("UID: ") + receipt.customerVatNumber->trimmed());
        feed();
    }

    void itemTable(const CustomerReceipt &receipt) {
        const int nameWidth = _profile.nameWidth();
        const int priceWidth = _profile.priceWidth;
        rule();
        line(QStringLiteral("Anz").leftJustified(4) + QStringLiteral("Artikel").leftJustified(nameWidth) +
                 QLatin1Char(' ') + QStringLiteral("EP").rightJustified(priceWidth) + QLatin1Char(' ') +
                 QStringLiteral("Betrag").rightJustified(priceWidth),
             leftBold);
        rule();
        for (const ReceiptItem &item : receipt.items) {
            const QString name = ReceiptLines::fitName(item.productName, nameWidth);
            line((QString::number(item.quantity) + QLatin1Char('x')).leftJustified(4) +
                 name.leftJustified(nameWidth) + QLatin1Char(' ') +
                 euro(item.unitPrice).rightJustified(priceWidth) + QLatin1Char(' ') +
                 euro(item.totalPrice).rightJustified(priceWidth));
            if (hasText(item.notes))
                line(QStringLiteral("  * ") + *item.notes);
            if (item.modifiers) {
                for (const ReceiptSide &side : *item.modifiers)
                    line(ReceiptLines::side(side, _kind == ReceiptPrinterKind::windows));
            }
        }
        rule();
    }

    void totals(const CustomerReceipt &receipt) {
        totalsLine(QStringLiteral("Zwischensumme:"), receipt.subtotal);
        for (const VatBreakdown::Line &vat : VatBreakdown::lines(receipt.items, receipt.tax))
            totalsLine(vat.label, vat.amount);
        feed();
        const int lineLength = _kind == ReceiptPrinterKind::windows ? _profile.columns / 2
                                                                    : _profile.charsAt();
        const QString amount = euro(receipt.total);
        const int spaces = std::max(1, lineLength - 7 - int(amount.size()));
        line(QStringLiteral("GESAMT:") + QString(spaces, QLatin1Char(' ')) + amount,
             EscPosStyle{EscPosAlign::left, true, 2, 2});
        feed();
        rule();
        _job += EscPosCommands::alignCenter();
    }

    void payment(const CustomerReceipt &receipt) {
        if (receipt.voucher)
            line(CustomerReceipt::voucherLabel(*receipt.voucher) + euro(receipt.voucher->amount), centred);
        line(QStringLiteral("Zahlungsart: ") + receipt.paymentMethod, centred);
        line(QStringLiteral("Bezahlt: ") + euro(receipt.amountPaid()), centred);
        feed();
    }

    void signature(const CustomerReceipt &receipt) {
        if (!hasText(receipt.qrCodeData))
            return;
        rule();
        line(QStringLiteral("RKSV Signatur:"), centredBold);
        feed();
        try {
            _job += _generator.qrCode(*receipt.qrCodeData);
        } catch (const EscPosError &error) {
            if (_kind == ReceiptPrinterKind::network)
                Log::line(QStringLiteral("PrinterService"),
                          QStringLiteral("QR Code error: ") + QString::fromUtf8(error.what()));
            line(*receipt.qrCodeData, centred);
        }
    }

    void footer(const CustomerReceipt &receipt) {
        rule();
        line(receipt.receiptFooterText.value_or(QStringLiteral("Vielen Dank für Ihren Besuch!")),
             centredBold);
        if (hasText(receipt.companyWebsite))
            line(*receipt.companyWebsite, centred);
        _job += _generator.cut();
    }

    const PrinterProfile &_profile;
    ReceiptPrinterKind _kind;
    EscPosGenerator _generator;
    QByteArray _job;
};

} // namespace

QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const QImage &logo) {
    // Only the network printer prints a logo: the others need not rasterise it.
    const LogoRaster raster = kind == ReceiptPrinterKind::network ? rasterizeLogo(logo) : LogoRaster{};
    return ReceiptWriter(profile, kind).build(receipt, raster);
}

QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const LogoRaster &logo) {
    return ReceiptWriter(profile, kind).build(receipt, logo);
}
