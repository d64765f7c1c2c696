/*
 * Pins down the bytes an EscPosGenerator writes for text, feeds, cuts, images and QR codes. A
 * generator remembers the style it last sent and writes just the differences, so the order of
 * calls within a test decides the expected bytes, and each test starts with its own generator. Two
 * job builders chain the commands into a kitchen slip and part of a receipt. The last test
 * compares those two jobs with stored files, the others compare with hex literals.
 */
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/printer_profile.h"
#include "core/services/printing/receipt_format.h"

#include "golden_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace tst_escpos_generator {

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the expected strings help the
// reader and add no bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

const EscPosStyle centredBoldDouble{EscPosAlign::center, true, 2, 2};

// Fixed jobs whose bytes are kept in golden/ and compared byte for byte.
QByteArray kitchenSlipJob() {
    EscPosGenerator generator;
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM20II);
    // The reset has to come first: ESC @ puts the printer back to its default code table, so a
    // table selected before it would be lost.
    QByteArray job = generator.reset() + EscPosCommands::selectCodeTablePc858();
    job += generator.text(encodeTextWithEuro(QStringLiteral("STORNO")), {EscPosAlign::left, true});
    job += generator.text(encodeTextWithEuro(QStringLiteral("Tisch: Terrasse 4")),
                          {EscPosAlign::left, false, 2, 2});
    job += generator.text(encodeTextWithEuro(QStringLiteral("Mitarbeiter: Jürgen")));
    job += generator.text(encodeTextWithEuro(QStringLiteral("05.03.2026 18:05")));
    job += ReceiptFormat::hr(generator, profile);
    job += generator.feed(1);
    job += generator.text(encodeTextWithEuro(QStringLiteral("2x Wiener Schnitzel")), {EscPosAlign::left, true});
    // The arrow has no place in the code page; encodeTextWithEuro turns it into ">", and that byte
    // is what the golden file holds.
    job += generator.text(encodeTextWithEuro(QStringLiteral("  → ohne Preiselbeeren")));
    job += generator.text(encodeTextWithEuro(QStringLiteral("  + Pommes frites")));
    job += generator.feed(1);
    job += ReceiptFormat::hr(generator, profile);
    job += generator.feed(3);
    // cut() writes five line feeds of its own, which come on top of the three fed above.
    job += generator.cut();
    return job;
}

QByteArray receiptFragmentJob() {
    EscPosGenerator generator;
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    // 20 pixels do not fill whole bytes, so each row takes three bytes with four padding bits. The
    // diagonal pattern shifts by one pixel per row: row 0 packs to 92 49 20 and row 1 to 24 92 40,
    // so swapped rows or reversed bits would show.
    QImage logo(20, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixelColor(x, y, (x + y) % 3 == 0 ? Qt::black : Qt::white);
    }
    QByteArray job = generator.reset() + EscPosCommands::selectCodeTablePc858();
    job += generator.image(logo);
    job += generator.feed(1);
    job += EscPosCommands::alignCenter();
    job += generator.text(encodeTextWithEuro(QStringLiteral("Gasthaus Zur Linde")), centredBoldDouble);
    // This raw command bypasses the generator, which still remembers centred, bold and double size
    // when hr() receives it.
    job += EscPosCommands::alignLeft();
    job += ReceiptFormat::hr(generator, profile);
    job += generator.text(encodeTextWithEuro(QStringLiteral("2x  Käsespätzle                 € 12,90   € 25,80")));
    // At width 2 each character takes two columns, so the line needs twice its length on the
    // paper.
    job += generator.text(encodeTextWithEuro(QStringLiteral("GESAMT:         € 25,80")), {EscPosAlign::left, true, 2, 2});
    job += generator.text(encodeTextWithEuro(QStringLiteral("RKSV Signatur:")), {EscPosAlign::center, true});
    job += generator.qrCode(QStringLiteral("_R1-AT0_KASSE-1_2026-0815_2026-03-05T18:05:00_25,80"));
    job += generator.text(encodeTextWithEuro(QStringLiteral("Vielen Dank für Ihren Besuch!")), {EscPosAlign::center, true});
    job += generator.cut();
    return job;
}

} // namespace

class TestEscPosGenerator : public QObject {
    Q_OBJECT
private slots:
    void textLineWritesOnlyTheStyleChanges() {
        EscPosGenerator generator;
        QCOMPARE(generator.reset(), hex("1B40"));
        // The byte after 1D 21 holds each size factor minus one in its own half: 2 and 2 give 11.
        QCOMPARE(generator.text("Hi", centredBoldDouble).toHex(' '),
                 hex("1B240000 1B6131 1B4501 1D2111 1C2E 4869 0A").toHex(' '));
        // Same style again: position, 1C 2E, text, LF only.
        QCOMPARE(generator.text("Hi", centredBoldDouble).toHex(' '), hex("1B240000 1C2E 4869 0A").toHex(' '));
        // Back to the default: every part changes back.
        QCOMPARE(generator.text("", {}).toHex(' '), hex("1B240000 1B6130 1B4500 1D2100 1C2E 0A").toHex(' '));
        // The third member goes into the high half of the size byte and the fourth into the low
        // half, so 1 and 2 give 01. Bold was already off, so no 1B 45 is sent.
        QCOMPARE(generator.text("x", {EscPosAlign::right, false, 1, 2}).toHex(' '),
                 hex("1B240000 1B6132 1D2101 1C2E 78 0A").toHex(' '));
        // Alignment stays right, so the size is the one change: 3 and 1 give 20.
        QCOMPARE(generator.text("x", {EscPosAlign::right, false, 3, 1}).toHex(' '),
                 hex("1B240000 1D2120 1C2E 78 0A").toHex(' '));
    }

    // The encoder puts a space where ESC and GS stood and keeps the characters after them, so "@"
    // and "V0" print as plain text and the length stays the same.
    void aControlCharacterInANameNeverReachesThePrinter() {
        EscPosGenerator generator;
        generator.reset();
        // ESC @ hidden in a product name would reset the printer halfway through the receipt.
        QCOMPARE(generator.text(encodeTextWithEuro(QStringLiteral("Cola\x1B@\x1DV0"))).toHex(' '),
                 hex("1B240000 1C2E 436F6C61 2040 205630 0A").toHex(' '));
    }

    void resetForgetsTheRememberedStyle() {
        EscPosGenerator generator;
        // The returned bytes are dropped on purpose; the call is made to fill the remembered style
        // that reset() must clear.
        generator.text("a", centredBoldDouble);
        generator.reset();
        QCOMPARE(generator.rememberedStyle(), EscPosStyle{});
        // After a reset the printer is left, normal, not bold: nothing to change for a plain line.
        QCOMPARE(generator.text("a").toHex(' '), hex("1B240000 1C2E 61 0A").toHex(' '));
    }

    void rawCommandsLeaveTheRememberedStyleAlone() {
        EscPosGenerator generator;
        generator.reset();
        QByteArray job = EscPosCommands::alignCenter();
        // The generator still believes "left": a centred line must send its alignment.
        job += generator.text("a", EscPosStyle::centered());
        // The raw command ends in 01 and the generator's own in ASCII "1" (31), so the bytes show
        // which of the two wrote each alignment.
        QCOMPARE(job.toHex(' '), hex("1B6101 1B240000 1B6131 1C2E 61 0A").toHex(' '));
    }

    // The feed count travels in one byte, so 0 to 255 are accepted. Anything outside gives an
    // empty array instead of a clamped or wrapped count: 256 would otherwise become 0.
    void feedAndCut() {
        EscPosGenerator generator;
        QCOMPARE(generator.feed(0), hex("1B6400"));
        QCOMPARE(generator.feed(3), hex("1B6403"));
        QCOMPARE(generator.feed(255), hex("1B64FF"));
        QVERIFY(generator.feed(256).isEmpty());
        QVERIFY(generator.feed(-1).isEmpty());
        QCOMPARE(generator.cut(), hex("0A0A0A0A0A 1D5630"));
    }

    void rasterImageIsCentredAndPaddedWithWhite() {
        EscPosGenerator generator;
        generator.reset();
        // Bold is switched on first so that the image has a style to undo; the expected bytes
        // contain 1B 45 00 for it.
        generator.text("bold", {EscPosAlign::left, true});
        // 10 x 2: black, white, dark grey (127), light grey (128), then black to the end; the
        // second row transparent black (alpha plays no part) and white.
        QImage image(10, 2, QImage::Format_ARGB32);
        image.fill(Qt::black);
        image.setPixel(1, 0, qRgb(255, 255, 255));
        image.setPixel(2, 0, qRgb(127, 127, 127));
        image.setPixel(3, 0, qRgb(128, 128, 128));
        // Setting alpha to 0 leaves the colour black, so these five pixels must print as dots.
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, 1, x < 5 ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255));
        // Row 0: 1 0 1 0 1 1 1 1 | 1 1 (pad 000000) = AF C0; row 1: 1 1 1 1 1 0 0 0 | 0 0 = F8 00
        QCOMPARE(generator.image(image).toHex(' '),
                 hex("1B6131 1B4500 1C2E 1D763000 0200 0200 AFC0 F800").toHex(' '));
        // The image changed the printer's style, so the generator has to remember the new one, or
        // the next text line would leave out a needed change.
        QCOMPARE(generator.rememberedStyle(), EscPosStyle::centered());
    }

    void qrCodeCarriesLatin1Data() {
        EscPosGenerator generator;
        generator.reset();
        const QString data = QStringLiteral("Grüße");
        // After 1D 28 6B comes a length, low byte first, that counts the three bytes 31 50 30 as
        // well as the data: 5 + 3 = 08 00. The umlauts are single Latin-1 bytes (FC, DF), not the
        // code page bytes that printed text uses (81, E1).
        QCOMPARE(generator.qrCode(data).toHex(' '),
                 hex("1B6131 1C2E 1D286B030031 4303 1D286B030031 4533 1D286B 0800 315030 4772FC DF65"
                     " 1D286B030031 5130").toHex(' '));

        // A refused code writes nothing, so the generator must not believe it changed the style.
        EscPosGenerator refusing;
        // Left and bold differs both from the default and from the centred style a QR code sets,
        // so the final check notices either a reset or an early update.
        refusing.text("a", {EscPosAlign::left, true});
        QVERIFY_THROWS_EXCEPTION(EscPosError, refusing.qrCode(QStringLiteral("Kaffee ☕")));
        // 70000 characters are more than the two length bytes can express, whose largest value is
        // 65535.
        QVERIFY_THROWS_EXCEPTION(EscPosError, refusing.qrCode(QString(70000, QLatin1Char('a'))));
        QCOMPARE(refusing.rememberedStyle(), (EscPosStyle{EscPosAlign::left, true}));
    }

    void fixedJobsMatchTheirGoldenBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("job");
        QTest::newRow("kitchen slip") << "kitchen_slip.bin" << kitchenSlipJob();
        QTest::newRow("receipt fragment") << "receipt_fragment.bin" << receiptFragmentJob();
    }
    void fixedJobsMatchTheirGoldenBytes() {
        QFETCH(QString, name);
        QFETCH(QByteArray, job);
        // Checked apart from the golden files, so a job without reset and code table fails even if
        // its stored file has the same mistake.
        QVERIFY(job.startsWith(hex("1B40 1B7413")));
        // An empty result means the bytes match; otherwise the text describes the difference and
        // becomes the failure message.
        const QString difference =
            compareWithGolden(goldenDirectory(QStringLiteral("tests/core/services/printing")), name, job);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

} // namespace tst_escpos_generator

// Runs without a GUI application, which is enough because QImage can be filled and read without
// one. The moc include below is needed since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_escpos_generator::TestEscPosGenerator)
#include "tst_escpos_generator.moc"
