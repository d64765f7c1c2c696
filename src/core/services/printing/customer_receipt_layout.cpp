/*
 * Turns a CustomerReceipt into the bytes of one ESC/POS print job, and also holds the small rules
 * of CustomerReceipt about customer block, voucher and amount paid. Both buildCustomerReceiptJob
 * overloads create a ReceiptWriter for a single build, which writes the sections from logo to cut
 * in printing order. Text first collects in one shared line buffer, already encoded, so column
 * widths can be measured in bytes, and is then appended to the job with its style. The printer
 * kind decides how amounts are written, how wide the total line is and whether a logo is printed.
 */
#include "core/services/printing/customer_receipt_layout.h"

#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_lines.h"
#include "core/services/printing/vat_breakdown.h"
#include "core/utils/log.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Text made only of spaces counts as missing. A street, town or VAT number alone does not open the
// block, so customerBlock() then prints none of them.
bool CustomerReceipt::hasCustomerBlock() const {
    return (customerName && !customerName->trimmed().isEmpty()) ||
           (customerCompany && !customerCompany->trimmed().isEmpty());
}

// With a total of 20 and a voucher of 25 this gives 0, not -5, while payment() still prints the
// voucher line with its full 25.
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

// The line being put together, already in the printer's code page: one byte per UTF-16 unit, so
// its length is its width in characters. Its buffer is kept from line to line.
class EncodedLine {
public:
    void clear() { _size = 0; }
    qsizetype size() const { return _size; }
    // The view points into the line's own buffer, so it must be used before the next append or
    // clear(), which may move or overwrite the bytes.
    QByteArrayView bytes() const { return {_bytes.data(), _size}; }

    EncodedLine &operator+=(QStringView text) {
        writeEncodedText(room(text.size()), text);
        return *this;
    }
    EncodedLine &operator+=(QLatin1StringView text) {
        writeEncodedText(room(text.size()), text);
        return *this;
    }
    EncodedLine &operator+=(QChar character) { return *this += QStringView(&character, 1); }
    EncodedLine &operator+=(const QString &text) { return *this += QStringView(text); }
    // `count` times a character of printable ASCII (which the code page keeps as it is).
    void pad(qsizetype count, char ascii) {
        Q_ASSERT(ascii >= 0x20 && ascii < 0x7F);
        // `count` must not be negative, because the cast to size_t would turn it into a huge
        // length. Callers keep to this: padFrom() pads only when something is missing, and
        // totals() asks for at least one space.
        std::memset(room(count), ascii, size_t(count));
    }

private:
    // Counts the new bytes as part of the line before they are written, so the caller must fill
    // all `count` of them at once. The pointer holds only until the next call, which may
    // reallocate the buffer.
    char *room(qsizetype count) {
        if (_size + count > qsizetype(_bytes.size()))
            _bytes.resize(std::max(2 * _bytes.size(), std::size_t(_size + count)));
        char *at = _bytes.data() + _size;
        _size += count;
        return at;
    }

    std::vector<char> _bytes = std::vector<char>(256);
    qsizetype _size = 0;
};

// Builds one receipt into one buffer, reserved once for the whole job: each line is encoded while
// it is put together, in a reused buffer, and copied into the job with its commands; amounts are
// written as digits, so a receipt makes no string or byte array of its own per line or per
// amount.
class ReceiptWriter {
public:
    ReceiptWriter(const PrinterProfile &profile, ReceiptPrinterKind kind)
        : _profile(profile), _kind(kind) {}

    // Meant to run once per writer, since `_job` is not emptied here and a second call would
    // append to the first receipt. Reset and code table come before any text because the lines are
    // encoded for that table, and the logo comes before the header, which needs to know whether it
    // was printed.
    QByteArray build(const CustomerReceipt &receipt, const LogoRaster &logo) {
        _job.reserve(expectedSize(receipt, logo));
        _job += _generator.reset();
        _job += EscPosCommands::selectCodeTablePc858();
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
    // Room for every line at full width with its style commands, an item's notes and sides, the
    // logo and the QR code: a job never grows while it is written.
    qsizetype expectedSize(const CustomerReceipt &receipt, const LogoRaster &logo) const {
        const qsizetype lineBytes = _profile.columns + 16;
        // The 40 covers the fixed lines, and each item counts twice, for its own line and its
        // notes. At 48 columns, three items without sides give 46 lines of 64 bytes, plus 64, so
        // 3008 bytes before logo and QR code. The figure only sets the reserved capacity and cuts
        // nothing off.
        qsizetype lines = 40 + 2 * receipt.items.size();
        for (const ReceiptItem &item : receipt.items)
            lines += item.modifiers ? item.modifiers->size() : 0;
        qsizetype size = lines * lineBytes + 64;
        if (_kind == ReceiptPrinterKind::network)
            size += logo.bits.size() + 16;
        if (receipt.qrCodeData)
            size += receipt.qrCodeData->size() + 32;
        return size;
    }

    bool decimalPoint() const { return _kind == ReceiptPrinterKind::windows; }

    // The line being put together, emptied (its buffer stays).
    EncodedLine &newLine() {
        _line.clear();
        return _line;
    }
    void writeLine(const EscPosStyle &style = plain) { _generator.appendEncodedText(_job, _line.bytes(), style); }
    void line(QStringView text, const EscPosStyle &style = plain) { _generator.appendText(_job, text, style); }
    // Builds label and value in the shared line, so `value` is printed as it is, even when empty.
    // Callers that want the line left out check that first.
    void labelled(QStringView label, const QString &value, const EscPosStyle &style) {
        newLine() += label;
        _line += value;
        writeLine(style);
    }

    // Spaces after what was appended since `from`, up to `width` characters (never cut).
    void padFrom(qsizetype from, qsizetype width) {
        // Measures only what was added since `from`. Passing the current size as `from` therefore
        // adds exactly `width` spaces, which is how the right-aligned columns are made.
        const qsizetype missing = width - (_line.size() - from);
        if (missing > 0)
            _line.pad(missing, ' ');
    }
    void appendLeft(QStringView text, qsizetype width) {
        const qsizetype from = _line.size();
        _line += text;
        padFrom(from, width);
    }
    void appendNumber(qint64 value) {
        char digits[24];
        int at = int(sizeof digits);
        // The magnitude is taken in unsigned arithmetic, so even the lowest qint64, whose positive
        // value does not fit into qint64, comes out right. Digits are filled in from the end of
        // the array, and the do-while makes 0 print as "0".
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            digits[--at] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0)
            digits[--at] = '-';
        _line += QLatin1StringView(digits + at, qsizetype(sizeof digits) - at);
    }
    void appendTwoDigits(int value) {
        // Works only for 0 to 99, so 7 becomes "07". Any other value would give characters that
        // are not digits, which is why dateAndTime() checks date and time first.
        const char digits[2] = {char('0' + value / 10), char('0' + value % 10)};
        _line += QLatin1StringView(digits, 2);
    }
    // "€ 12,50", as ReceiptFormat writes the amount.
    qsizetype euroSize(const ReceiptFormat::PriceText &amount) const { return 2 + amount.size(); }
    void appendEuro(const ReceiptFormat::PriceText &amount) {
        _line += QStringView(u"€ ");
        amount.appendTo(_line);
    }
    void appendEuro(double value) { appendEuro(ReceiptFormat::PriceText(value, decimalPoint())); }
    // Pads in front of the amount so that it ends at the column's right edge: "€ 12,50" has 7
    // characters, so a width of 9 gets 2 spaces first. An amount wider than the column is printed
    // whole and pushes the rest of the line to the right.
    void appendEuroRight(double value, qsizetype width) {
        const ReceiptFormat::PriceText amount(value, decimalPoint());
        padFrom(_line.size(), width - euroSize(amount));
        appendEuro(amount);
    }

    void rule() {
        newLine().pad(_profile.columns, '-');
        writeLine();
    }
    void feed() { _generator.appendFeed(_job, 1); }
    void totalsLine(QStringView label, double amount) {
        newLine();
        appendLeft(label, _profile.totalsLabelWidth());
        appendEuroRight(amount, _profile.priceWidth + 2);
        writeLine();
    }

    // Returns whether the raster went into the job. The kind is checked here too, because one
    // overload of buildCustomerReceiptJob passes on a ready raster for any printer. When the logo
    // is left out, the receipt goes on without it.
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
        _generator.appendRaster(_job, logo);
        feed();
        return true;
    }

    // "Datum: 05.03.2026" and "Zeit: 09:07", as ReceiptFormat writes them.
    void dateAndTime(const QDateTime &timestamp) {
        const QDate date = timestamp.date();
        // The digits are written directly only for four-digit years. An invalid QDate has year 0
        // and so takes the other branch, as an invalid time does below, where hour() would be -1.
        if (date.year() >= 1000 && date.year() <= 9999) {
            newLine() += QStringView(u"Datum: ");
            appendTwoDigits(date.day());
            _line += QLatin1Char('.');
            appendTwoDigits(date.month());
            _line += QLatin1Char('.');
            appendNumber(date.year());
            writeLine(centred);
        } else {
            labelled(u"Datum: ", ReceiptFormat::formatDate(timestamp), centred);
        }
        const QTime time = timestamp.time();
        if (time.isValid()) {
            newLine() += QStringView(u"Zeit: ");
            appendTwoDigits(time.hour());
            _line += QLatin1Char(':');
            appendTwoDigits(time.minute());
            writeLine(centred);
        } else {
            labelled(u"Zeit: ", ReceiptFormat::formatTime(timestamp), centred);
        }
    }

    void header(const CustomerReceipt &receipt, bool logoPrinted) {
        _job += EscPosCommands::alignCenter();
        const QString &name = receipt.companyName ? *receipt.companyName : kelvarionName();
        // Double-width characters take two columns each, so at 42 columns a name of up to 21
        // characters fits in double size. A longer name, or one below a printed logo, stays at
        // normal size in bold.
        const bool doubleSize = !logoPrinted && name.size() <= _profile.columns / 2;
        line(name, doubleSize ? EscPosStyle{EscPosAlign::center, true, 2, 2} : centredBold);
        feed();
        if (hasText(receipt.address))
            line(*receipt.address, centred);
        if (!receipt.cityLine.isEmpty())
            line(receipt.cityLine, centred);
        if (hasText(receipt.uid))
            labelled(u"UID: ", *receipt.uid, centred);
        if (hasText(receipt.phone))
            labelled(u"Tel: ", *receipt.phone, centred);
        feed();
        _job += EscPosCommands::alignLeft();
        rule();
        _job += EscPosCommands::alignCenter();
        labelled(u"Beleg Nr.: ", receipt.invoiceNumber, centred);
        dateAndTime(receipt.timestamp);
        if (receipt.showTableName && !receipt.tableName.isEmpty())
            labelled(u"Tisch: ", receipt.tableName, centred);
        labelled(u"Bedienung: ", receipt.staffName, centred);
        feed();
        _job += EscPosCommands::alignLeft();
    }

    // Kept as a static so that header() can bind a reference to either name without copying. It
    // stands in only for an absent company name; one that is set but empty is printed as an empty
    // line.
    static const QString &kelvarionName() {
        static const QString name = QStringLiteral("KELVARION");
        return name;
    }

    void customerBlock(const CustomerReceipt &receipt) {
        if (!receipt.hasCustomerBlock())
            return;
        rule();
        line(u"Rechnungsadresse:", leftBold);
        // The order of this list is the printing order: company, name, street, town. Blank fields
        // leave no gap, and the others are printed without surrounding spaces.
        for (const auto *field : {&receipt.customerCompany, &receipt.customerName,
                                  &receipt.customerStreet, &receipt.customerCity}) {
            if (*field && !(*field)->trimmed().isEmpty())
                line((*field)->trimmed());
        }
        if (receipt.customerVatNumber && !receipt.customerVatNumber->trimmed().isEmpty())
            labelled(u"UID: ", receipt.customerVatNumber->trimmed(), plain);
        feed();
    }

    void itemTable(const CustomerReceipt &receipt) {
        const int nameWidth = _profile.nameWidth();
        const int priceWidth = _profile.priceWidth;
        rule();
        newLine();
        appendLeft(u"Anz", 4);
        appendLeft(u"Artikel", nameWidth);
        _line += QLatin1Char(' ');
        // The headings are right-aligned like the amounts below: "EP" takes 2 of the price
        // column's characters and "Betrag" 6, so the padding is the width less these. A change to
        // the columns here must also be made in the item lines.
        padFrom(_line.size(), priceWidth - 2);
        _line += QStringView(u"EP");
        _line += QLatin1Char(' ');
        padFrom(_line.size(), priceWidth - 6);
        _line += QStringView(u"Betrag");
        writeLine(leftBold);
        rule();
        for (const ReceiptItem &item : receipt.items) {
            newLine();
            appendNumber(item.quantity);
            _line += QLatin1Char('x');
            // Pads from the start of the line: "2x" gets two spaces, while "1000x" already has
            // five characters and moves the later columns one to the right. The name is measured
            // from its own start, so it keeps its full width either way.
            padFrom(0, 4);
            const qsizetype nameStart = _line.size();
            ReceiptLines::appendFittedName(_line, item.productName, nameWidth);
            padFrom(nameStart, nameWidth);
            _line += QLatin1Char(' ');
            appendEuroRight(item.unitPrice, priceWidth);
            _line += QLatin1Char(' ');
            appendEuroRight(item.totalPrice, priceWidth);
            writeLine();
            if (hasText(item.notes))
                labelled(u"  * ", *item.notes, plain);
            if (item.modifiers) {
                for (const ReceiptSide &side : *item.modifiers) {
                    ReceiptLines::appendSide(newLine(), side, decimalPoint());
                    writeLine();
                }
            }
        }
        rule();
    }

    // Subtotal, tax and total are printed as handed over and not added up from the items; the VAT
    // lines come from VatBreakdown, which gets the items and the tax.
    void totals(const CustomerReceipt &receipt) {
        totalsLine(u"Zwischensumme:", receipt.subtotal);
        for (const VatBreakdown::Line &vat : VatBreakdown::lines(receipt.items, receipt.tax))
            totalsLine(vat.label, vat.amount);
        feed();
        const int lineLength = _kind == ReceiptPrinterKind::windows ? _profile.columns / 2
                                                                    : _profile.charsAt();
        const ReceiptFormat::PriceText amount(receipt.total, decimalPoint());
        // The 7 is the length of "GESAMT:". With 24 characters per line and "€ 12,50", 24 - 7 - 7
        // leaves 10 spaces. At least one space stays, so a very long amount never touches the
        // label.
        const int spaces = std::max(1, lineLength - 7 - int(euroSize(amount)));
        newLine() += QStringView(u"GESAMT:");
        _line.pad(spaces, ' ');
        appendEuro(amount);
        writeLine(EscPosStyle{EscPosAlign::left, true, 2, 2});
        feed();
        rule();
        _job += EscPosCommands::alignCenter();
    }

    void payment(const CustomerReceipt &receipt) {
        if (receipt.voucher) {
            newLine() += CustomerReceipt::voucherLabel(*receipt.voucher);
            appendEuro(receipt.voucher->amount);
            writeLine(centred);
        }
        labelled(u"Zahlungsart: ", receipt.paymentMethod, centred);
        newLine() += QStringView(u"Bezahlt: ");
        appendEuro(receipt.amountPaid());
        writeLine(centred);
        feed();
    }

    void signature(const CustomerReceipt &receipt) {
        if (!hasText(receipt.qrCodeData))
            return;
        rule();
        line(u"RKSV Signatur:", centredBold);
        feed();
        // The signature must reach the paper even when the QR code cannot be built, so an
        // EscPosError makes its data print as plain text. That happens for each printer kind; only
        // the log entry is limited to network printers.
        try {
            _generator.appendQrCode(_job, *receipt.qrCodeData);
        } catch (const EscPosError &error) {
            if (_kind == ReceiptPrinterKind::network)
                Log::line(QStringLiteral("PrinterService"),
                          QStringLiteral("QR Code error: ") + QString::fromUtf8(error.what()));
            line(*receipt.qrCodeData, centred);
        }
    }

    void footer(const CustomerReceipt &receipt) {
        rule();
        // The default thanks apply only when no footer text is set. A text that is set but empty
        // prints an empty line instead.
        if (receipt.receiptFooterText)
            line(*receipt.receiptFooterText, centredBold);
        else
            line(u"Vielen Dank für Ihren Besuch!", centredBold);
        if (hasText(receipt.companyWebsite))
            line(*receipt.companyWebsite, centred);
        _job += _generator.cut();
    }

    // Held by reference, so the profile must outlive the writer. Both callers use the writer only
    // within a single expression, while their `profile` argument is still alive.
    const PrinterProfile &_profile;
    ReceiptPrinterKind _kind;
    EscPosGenerator _generator;
    QByteArray _job;
    EncodedLine _line; // the line being put together
};

} // namespace

QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const QImage &logo) {
    // Only the network printer prints a logo: the others need not rasterise it.
    const LogoRaster raster = kind == ReceiptPrinterKind::network ? rasterizeLogo(logo) : LogoRaster{};
    return ReceiptWriter(profile, kind).build(receipt, raster);
}

// For callers that already have the raster, for instance to print several receipts with one logo.
// A null raster, or a printer that is not a network printer, gives a receipt without a logo.
QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const LogoRaster &logo) {
    return ReceiptWriter(profile, kind).build(receipt, logo);
}
