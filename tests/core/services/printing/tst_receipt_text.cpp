/*
 * Checks the steps that turn order data into printable receipt text: encoding to code page 858,
 * formatting prices, tax rates, dates and times, choosing a printer model and its column widths,
 * and turning a cart line into a receipt item. Most checks are table driven: a function ending in
 * _data supplies rows, and its partner runs once per row. A rule that ties the parts together is
 * that encoding gives one byte per UTF-16 unit, so widths worked out on a QString still hold for
 * the printed bytes.
 */
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/printer_model.h"
#include "core/services/printing/printer_profile.h"
#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_item_of.h"

#include <QTest>

namespace tst_receipt_text {

namespace {

CartItemSide side(const QString &name, double price) {
    CartItemSide chosen;
    // The id is built from the name, so sides with different names get different ids.
    chosen.id = QStringLiteral("s-") + name;
    chosen.name = name;
    chosen.price = price;
    return chosen;
}

// 3 × Schnitzel at 12.50, with or without fries (+2.00) and a sauce (+0.50).
CartItem schnitzel(bool withSides) {
    CartItem line;
    line.productId = QStringLiteral("p-schnitzel");
    line.productName = QStringLiteral("Wiener Schnitzel");
    line.price = 12.5;
    // Differs from the unit counts 1 and 2 used by some rows below, so a result that took its
    // quantity from the cart line would be noticed.
    line.quantity = 3;
    line.tax = 10;
    line.notes = QStringLiteral("ohne Zitrone");
    // Without this the list stays empty, which the receipt item must report as no modifiers at
    // all.
    if (withSides)
        line.sides = QList<CartItemSide>{side(QStringLiteral("Pommes"), 2.0), side(QStringLiteral("Preiselbeeren"), 0.5)};
    return line;
}

} // namespace

// Encoding, formats, layout widths and cart lines as printed lines: the pieces every printed
// line is made of.
class TestReceiptText : public QObject {
    Q_OBJECT
private slots:
    void encodesForCodePage858_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Each letter becomes one byte: ö is 94, ß is E1 and the euro sign is D5.
        QTest::newRow("umlauts and euro") << QStringLiteral("Größe 5 €")
                                          << QByteArray::fromHex("477294E165203520D5");
        QTest::newRow("all German letters") << QStringLiteral("äöüßÄÖÜ")
                                            << QByteArray::fromHex("849481E18E999A");
        QTest::newRow("empty") << QString() << QByteArray();
        // The literal is split after \x82 because a hex escape takes in every hex digit that
        // follows, and the "e" would become part of it.
        QTest::newRow("other letters of the table")
            << QStringLiteral("Café Crème brûlée ñ") << QByteArray("Caf\x82 Cr\x8Ame br\x96l\x82""e \xA4");
        // Each sign is replaced by a single ASCII character. The ellipsis becomes one dot, not
        // three, because three would shift the columns after it.
        QTest::newRow("typographic quotes and dashes")
            << QStringLiteral("„Test“ — ok… ‚a‘ – ”b’") << QByteArray("\"Test\" - ok. 'a' - \"b'");
        QTest::newRow("kitchen note arrow") << QStringLiteral("  → ohne Zwiebeln")
                                            << QByteArray("  > ohne Zwiebeln");
        QTest::newRow("missing characters") << QStringLiteral("Ω ☕ 漢") << QByteArray("? ? ?");
        // An emoji is two UTF-16 code units: two columns counted, two bytes printed.
        QTest::newRow("emoji keeps the column count") << QStringLiteral("📱 QR") << QByteArray("?? QR");
    }
    void encodesForCodePage858() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeTextWithEuro(text).toHex(' '), bytes.toHex(' '));
        // Padding is counted in UTF-16 units before encoding, so a byte more or less here would
        // push prices out of their column.
        QCOMPARE(encodeTextWithEuro(text).size(), text.size());
    }

    // Names, notes and guest comments come from outside: none of them may carry a printer command.
    void outsideTextNeverBecomesAControlByte() {
        QString hostile = QStringLiteral("Cola\x1B@\x1D" "V0\x10\x14\x01\n\t\r\x7F") + QChar(0x0);
        // Starts at 0x80 to include the second block of control characters (0x80 to 0x9F), then
        // runs through letters, punctuation, arrows and symbols up to 0x2FFF.
        for (char16_t unit = 0x80; unit < 0x3000; ++unit)
            hostile += QChar(unit);
        hostile += QStringLiteral("„Test“ — ok…");
        const QByteArray encoded = encodeTextWithEuro(hostile);
        QCOMPARE(encoded.size(), hostile.size());
        for (const char byte : encoded) {
            // char may be signed, in which case a code page byte such as 0x94 would be negative
            // and fail the comparison with 0x20.
            const uchar value = uchar(byte);
            QVERIFY2(value >= 0x20 && value != 0x7F,
                     qPrintable(QStringLiteral("control byte %1").arg(value, 2, 16)));
        }
        // ESC and GS have each become a space, while the characters after them stay as ordinary
        // text.
        QVERIFY(encoded.startsWith("Cola @ V0"));
    }

    // Long texts are encoded in blocks of printable ASCII: a character of any other kind at any
    // place of a block, and every UTF-16 unit in runs of every alignment, gives the byte it gives
    // alone.
    void aLongTextEncodesAsItsCharactersOneByOne() {
        // Builds the reference result by encoding every unit in a string of its own, where no
        // block can form. Surrogate halves are split here too, so each half has to give its own
        // byte.
        const auto alone = [](const QString &text) {
            QByteArray bytes;
            for (const QChar unit : text)
                bytes += encodeTextWithEuro(QString(unit));
            return bytes;
        };
        // Printable ASCII throughout, so the one character swapped in below is what breaks a
        // block.
        const QString plain = QStringLiteral("2x  Wiener Schnitzel vom Kalb   EUR 18,90  37,80 ");
        // These sit at the edges and in the special cases: a control character, DEL just above
        // printable ASCII, the first unit beyond ASCII, two characters with a replacement or code
        // page byte, half of a surrogate pair, and the largest unit.
        for (const QChar odd : {QChar(0x1B), QChar(0x7F), QChar(0x80), QChar(0x20AC), QChar(0x2026), QChar(0xD83D),
                                QChar(0xFFFF)}) {
            for (qsizetype at = 0; at < plain.size(); ++at) {
                // A fresh copy for each position keeps exactly one odd character in the text.
                QString text = plain;
                text[at] = odd;
                QCOMPARE(encodeTextWithEuro(text), alone(text));
            }
        }
        QString everyUnit;
        // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
        // never end.
        for (int unit = 0; unit <= 0xFFFF; ++unit)
            everyUnit += QChar(char16_t(unit));
        // Dropping 0, 1, 7 or 15 units from the front moves each character to another place within
        // its block and changes what is left over at the end. The run also contains 0xDBFF
        // followed by 0xDC00, a real surrogate pair, which must still give two bytes.
        for (const qsizetype offset : {0, 1, 7, 15})
            QCOMPARE(encodeTextWithEuro(everyUnit.mid(offset)), alone(everyUnit.mid(offset)));
    }

    void formatsPrices_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        QTest::newRow("zero") << 0.0 << "0,00" << "0.00";
        // 0.125 is exact in binary, so this is a true half. With the negative row below it shows
        // that halves round away from zero.
        QTest::newRow("half cent rounds up") << 0.125 << "0,13" << "0.13";
        // The nearest double to 2.675 lies slightly below it, so rounding the exact stored value
        // would give 2.67. The printed price must follow the decimal number the user sees.
        QTest::newRow("binary half") << 2.675 << "2,68" << "2.68";
        QTest::newRow("negative half") << -0.125 << "-0,13" << "-0.13";
        QTest::newRow("one decimal") << 12.5 << "12,50" << "12.50";
        QTest::newRow("negative whole") << -3.0 << "-3,00" << "-3.00";
        QTest::newRow("no grouping") << 1234.5 << "1234,50" << "1234.50";
        // The value rounds to zero, and the minus sign has to go with it: "-0,00" must not appear
        // on a receipt.
        QTest::newRow("tiny negative") << -0.001 << "0,00" << "0.00";
    }
    void formatsPrices() {
        QFETCH(double, value);
        QFETCH(QString, comma);
        QFETCH(QString, point);
        QCOMPARE(ReceiptFormat::formatPrice(value), comma);
        QCOMPARE(ReceiptFormat::formatPriceWithPoint(value), point);
    }

    void formatsTaxRatesDatesAndTimes() {
        QCOMPARE(ReceiptFormat::formatTaxRateLabel(10), QStringLiteral("10"));
        QCOMPARE(ReceiptFormat::formatTaxRateLabel(20.0), QStringLiteral("20"));
        // Whole rates print without decimals, all other rates here with two, so 5.5 becomes "5,50"
        // and not "5,5".
        QCOMPARE(ReceiptFormat::formatTaxRateLabel(5.5), QStringLiteral("5,50"));
        QCOMPARE(ReceiptFormat::formatTaxRateLabel(13.5), QStringLiteral("13,50"));
        QCOMPARE(ReceiptFormat::formatDate(QDateTime(QDate(2026, 2, 1), QTime(7, 5))), QStringLiteral("01.02.2026"));
        QCOMPARE(ReceiptFormat::formatTime(QDateTime(QDate(2026, 2, 1), QTime(7, 5))), QStringLiteral("07:05"));
        // Seconds are cut off, not rounded; rounding 23:59:59 would give 00:00.
        QCOMPARE(ReceiptFormat::formatTime(QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59))), QStringLiteral("23:59"));
        // The value's own fields, whatever its zone.
        QCOMPARE(ReceiptFormat::formatTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7), Qt::UTC)), QStringLiteral("09:07"));
    }

    void readsStoredModels_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<PrinterModel>("model");
        QTest::newRow("tm-m30") << std::optional<QString>(QStringLiteral("tm-m30")) << PrinterModel::tmM30;
        QTest::newRow("tm-m20ii") << std::optional<QString>(QStringLiteral("tm-m20ii")) << PrinterModel::tmM20II;
        QTest::newRow("tm-t88vii") << std::optional<QString>(QStringLiteral("tm-t88vii")) << PrinterModel::tmT88VII;
        QTest::newRow("generic") << std::optional<QString>(QStringLiteral("generic-escpos")) << PrinterModel::genericEscpos;
        // Matching is case sensitive. A value that is not recognised falls back to tmM30, just
        // like an empty or missing one.
        QTest::newRow("upper case") << std::optional<QString>(QStringLiteral("TM-M20II")) << PrinterModel::tmM30;
        QTest::newRow("empty") << std::optional<QString>(QString()) << PrinterModel::tmM30;
        QTest::newRow("missing") << std::optional<QString>() << PrinterModel::tmM30;
    }
    void readsStoredModels() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(PrinterModel, model);
        QCOMPARE(printerModelFromStorageValue(stored), model);
        // The way back is checked for recognised values alone. A fallback row cannot survive it:
        // "TM-M20II" reads as tmM30, which is stored as "tm-m30". The order of the conditions
        // matters, since at(0) needs a string that is present and not empty.
        if (stored && !stored->isEmpty() && stored->at(0).isLower())
            QCOMPARE(printerModelStorageValue(model), *stored);
    }

    void profilesFillTheirColumns_data() {
        QTest::addColumn<PrinterModel>("model");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("priceWidth");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<int>("totalsLabelWidth");
        QTest::addColumn<int>("charsAt");
        QTest::newRow("tm-m30") << PrinterModel::tmM30 << 48 << 8 << 26 << 38 << 23;
        QTest::newRow("tm-m20ii") << PrinterModel::tmM20II << 42 << 7 << 22 << 33 << 20;
        QTest::newRow("tm-t88vii") << PrinterModel::tmT88VII << 42 << 7 << 22 << 33 << 20;
        QTest::newRow("generic") << PrinterModel::genericEscpos << 42 << 7 << 22 << 33 << 20;
    }
    void profilesFillTheirColumns() {
        QFETCH(PrinterModel, model);
        const PrinterProfile profile = PrinterProfile::fromModel(model);
        // QTEST compares with the named column of the current row, so these values need no QFETCH.
        QTEST(profile.columns, "columns");
        QTEST(profile.priceWidth, "priceWidth");
        QTEST(profile.nameWidth(), "nameWidth");
        QTEST(profile.totalsLabelWidth(), "totalsLabelWidth");
        QTEST(profile.charsAt(), "charsAt");
        // An item line is 4 columns for the quantity, the name, and two prices with a space before
        // each: 4 + 26 + 1 + 8 + 1 + 8 = 48, or 4 + 22 + 1 + 7 + 1 + 7 = 42. A longer line would
        // not fit the paper.
        QCOMPARE(4 + profile.nameWidth() + 1 + profile.priceWidth + 1 + profile.priceWidth, profile.columns);
        // A totals line leaves two columns besides label and price: 38 + 8 + 2 = 48 and 33 + 7 + 2
        // = 42.
        QCOMPARE(profile.totalsLabelWidth() + profile.priceWidth + 2, profile.columns);
    }

    void narrowProfilesKeepAUsableNameColumn() {
        // The sum used above would leave 20 - 4 - 1 - 8 - 1 - 8 = -2 columns for the name, so a
        // minimum of 8 applies, even though the line then exceeds the 20 columns. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE((PrinterProfile{20, 8}.nameWidth()), 8);
        QCOMPARE((PrinterProfile{2, 1}.charsAt()), 1);
        QCOMPARE((PrinterProfile{5, 1}.charsAt()), 1);
    }

    // One cart line becomes one printed line; only the total differs by what the caller prints.
    void theCallerNamesWhatTheTotalCounts_data() {
        QTest::addColumn<bool>("withSides");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("expected");
        // (12.50 + 2.00 + 0.50) × 3 = 45.00.
        QTest::newRow("receipt: sides belong to each unit") << true << qint64(3) << int(ReceiptLineTotal::withSides) << 45.0;
        // The sides are still listed on the item but add nothing to the total: 1 × 12.50.
        QTest::newRow("slip of one open unit: the product alone")
            << true << qint64(1) << int(ReceiptLineTotal::productOnly) << 12.5;
        QTest::newRow("no sides: both totals agree") << false << qint64(2) << int(ReceiptLineTotal::withSides) << 25.0;
    }
    void theCallerNamesWhatTheTotalCounts() {
        QFETCH(bool, withSides);
        QFETCH(qint64, units);
        QFETCH(int, total);
        QFETCH(double, expected);
        // The column carries the enum as an int, so it is cast back here.
        const ReceiptItem item = receiptItemOf(schnitzel(withSides), units, ReceiptLineTotal(total));
        QCOMPARE(item.totalPrice, expected);
        // The quantity is the number of units the caller asked for, not the 3 stored in the cart
        // line.
        QCOMPARE(item.quantity, units);
        // The unit price leaves out the sides even when the total includes them. In the first row
        // 3 × 12.50 is 37.50 while the total is 45.00, so a total must not be recalculated from
        // these two fields.
        QCOMPARE(item.unitPrice, 12.5);
        QCOMPARE(item.productName, QStringLiteral("Wiener Schnitzel"));
        QCOMPARE(item.notes, std::optional<QString>(QStringLiteral("ohne Zitrone")));
        QCOMPARE(item.taxRate, std::optional<double>(10));
        // A line without sides has no modifier list at all, not an empty one, so code that reads
        // it must check has_value() first.
        QCOMPARE(item.modifiers.has_value(), withSides);
        if (withSides) {
            QCOMPARE(item.modifiers->size(), 2);
            // The second entry is the second side of the cart line: the order is kept.
            QCOMPARE(item.modifiers->at(1).name, QStringLiteral("Preiselbeeren"));
            QCOMPARE(item.modifiers->at(1).price, 0.5); // per unit, as printed
        }
    }
};

} // namespace tst_receipt_text

// Supplies main() with a plain core application, so these text checks run without a display.
QTEST_GUILESS_MAIN(tst_receipt_text::TestReceiptText)
#include "tst_receipt_text.moc"
