// How long building a customer-receipt-sized ESC/POS job takes: 40 text lines in changing
// styles, a 384-pixel logo raster and a QR block, every line through the PC858 encoder.
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/customer_receipt_layout.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/logo_raster.h"
#include "core/services/printing/printer_profile.h"
#include "core/services/printing/receipt_format.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Fills a 384 by 192 grey image with a wrapping slope, so that turning it into dots meets dark,
// middle and light pixels. QImage leaves new pixels unset, so the loops have to write every one.
QImage logoImage() {
    QImage logo(384, 192, QImage::Format_Grayscale8);
    for (int y = 0; y < logo.height(); ++y) {
        uchar *row = logo.scanLine(y);
        // The grey wraps at 256: at x = 40, y = 0 it is 280 % 256 = 24. Each row is shifted by 3
        // against the one above.
        for (int x = 0; x < logo.width(); ++x)
            row[x] = uchar((x * 7 + y * 3) % 256);
    }
    return logo;
}

// Appends every part to one byte array in the order the printer works through it. The 40 text
// lines are 3 in the heading, 30 items, 3 sums and 4 closing lines; the two rules come on top.
QByteArray buildReceipt(const QImage &logo) {
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    EscPosGenerator generator;
    // The code table has to follow the reset, because an ESC/POS reset puts the printer's settings
    // back to their defaults. The umlauts and euro signs encoded below need PC858 in force.
    QByteArray job = generator.reset() + EscPosCommands::selectCodeTablePc858();
    job += generator.image(logo);
    job += generator.feed(1);
    job += EscPosCommands::alignCenter();
    job += generator.text(encodeTextWithEuro(QStringLiteral("Gasthaus Zur Linde")),
                          {EscPosAlign::center, true, 2, 2});
    job += generator.text(encodeTextWithEuro(QStringLiteral("Hauptstraße 12")), EscPosStyle::centered());
    job += generator.text(encodeTextWithEuro(QStringLiteral("1010 Wien")), EscPosStyle::centered());
    job += EscPosCommands::alignLeft();
    job += ReceiptFormat::hr(generator, profile);
    for (int i = 0; i < 30; ++i) {
        const double unit = 4.5 + i;
        // The name is cut one column short of its width to leave room for the ellipsis.
        // rightJustified pads a short price but does not cut a long one, so a price wider than
        // priceWidth would lengthen the line.
        const QString line = QStringLiteral("%1x").arg(2, -4) +
                             QStringLiteral("Käsespätzle mit Röstzwiebeln").left(profile.nameWidth() - 1) +
                             QStringLiteral("…") + QLatin1Char(' ') +
                             (QStringLiteral("€ ") + ReceiptFormat::formatPrice(unit)).rightJustified(profile.priceWidth) +
                             QLatin1Char(' ') +
                             (QStringLiteral("€ ") + ReceiptFormat::formatPrice(2 * unit)).rightJustified(profile.priceWidth);
        // Items 0, 5, 10 and so on up to 25 set the second style field, six of the 30, so the
        // style switches back and forth through the list.
        job += generator.text(encodeTextWithEuro(line), {EscPosAlign::left, i % 5 == 0});
    }
    job += ReceiptFormat::hr(generator, profile);
    for (const QString &label : {QStringLiteral("Zwischensumme:"), QStringLiteral("MwSt 10%:"),
                                 QStringLiteral("MwSt 20%:")})
        job += generator.text(encodeTextWithEuro(label.leftJustified(profile.totalsLabelWidth()) +
                                                 QStringLiteral("€ 123,40").rightJustified(profile.priceWidth + 2)));
    job += generator.text(encodeTextWithEuro(QStringLiteral("GESAMT:         € 456,70")),
                          {EscPosAlign::left, true, 2, 2});
    job += generator.text(encodeTextWithEuro(QStringLiteral("Zahlungsart: Karte")), EscPosStyle::centered());
    job += generator.text(encodeTextWithEuro(QStringLiteral("RKSV Signatur:")), {EscPosAlign::center, true});
    // The 180 filler letters bring the 53-character head to 233 characters, so the QR block
    // carries a long payload.
    job += generator.qrCode(QStringLiteral("_R1-AT0_KASSE-1_2026-0815_2026-03-05T18:05:00_456,70_") +
                            QString(180, QLatin1Char('A')));
    job += generator.text(encodeTextWithEuro(QStringLiteral("Vielen Dank für Ihren Besuch!")),
                          {EscPosAlign::center, true});
    job += generator.cut();
    return job;
}

// The image is made once outside the timed loop, but buildReceipt hands it to generator.image on
// every pass, so that work counts in the figure.
void BM_BuildCustomerReceiptJob(benchmark::State &state) {
    const QImage logo = logoImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceipt(logo));
}
BENCHMARK(BM_BuildCustomerReceiptJob);

// The customer receipt job as the network printer's layout builds it: without a logo, with the
// logo turned into dots for this receipt (what every receipt paid before the logo cache), and with
// the cached dots of the run.
CustomerReceipt fridayReceipt() {
    CustomerReceipt receipt;
    receipt.address = QStringLiteral("Lindenstraße 12");
    receipt.cityLine = QStringLiteral("5020 Salzburg");
    receipt.companyName = QStringLiteral("Gasthaus Zur Linde");
    receipt.phone = QStringLiteral("+43 662 123456");
    receipt.uid = QStringLiteral("ATU12345678");
    // Quantities run 1, 2, 3 four times over, 24 portions in all, so the subtotal comes to 24 *
    // 18.9 = 453.6.
    for (int i = 0; i < 12; ++i) {
        ReceiptItem line;
        line.productName = QStringLiteral("Wiener Schnitzel vom Kalb mit Erdäpfelsalat");
        line.quantity = 1 + i % 3;
        line.unitPrice = 18.9;
        line.totalPrice = line.unitPrice * double(line.quantity);
        line.taxRate = i % 2 ? 10.0 : 20.0;
        if (i % 4 == 0)
            line.modifiers = QList<ReceiptSide>{{QStringLiteral("Preiselbeeren"), 0.5}};
        receipt.items.append(line);
        receipt.subtotal += line.totalPrice;
    }
    receipt.total = receipt.subtotal;
    // A fixed figure, like the QR text below: neither is worked out from the lines, so changing
    // the items leaves both as they are.
    receipt.tax = 31.2;
    receipt.invoiceNumber = QStringLiteral("2026-000815");
    receipt.paymentMethod = QStringLiteral("Karte");
    receipt.showTableName = true;
    receipt.staffName = QStringLiteral("Jürgen");
    receipt.tableName = QStringLiteral("Stüberl 3");
    receipt.timestamp = QDateTime(QDate(2026, 3, 6), QTime(21, 47));
    receipt.qrCodeData = QStringLiteral("_R1-AT1_KASSE-01_2026-000815_2026-03-06T21:47:00_68,00");
    return receipt;
}

// The baseline: receipt and profile are ready before the loop, so taking this time from the two
// logo benchmarks below leaves what the logo adds.
void BM_CustomerReceiptJobWithoutLogo(benchmark::State &state) {
    const CustomerReceipt receipt = fridayReceipt();
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCustomerReceiptJob(receipt, profile, ReceiptPrinterKind::network));
}
BENCHMARK(BM_CustomerReceiptJobWithoutLogo)->Unit(benchmark::kMicrosecond);

void BM_CustomerReceiptJobLogoRasterisedEachTime(benchmark::State &state) {
    const CustomerReceipt receipt = fridayReceipt();
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    const QImage logo = logoImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCustomerReceiptJob(receipt, profile, ReceiptPrinterKind::network, logo));
}
BENCHMARK(BM_CustomerReceiptJobLogoRasterisedEachTime)->Unit(benchmark::kMicrosecond);

void BM_CustomerReceiptJobCachedLogo(benchmark::State &state) {
    const CustomerReceipt receipt = fridayReceipt();
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    // Rasterised once, before timing starts. Moving this call into the loop would bring back the
    // cost this benchmark is meant to leave out.
    const LogoRaster logo = rasterizeLogo(logoImage());
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCustomerReceiptJob(receipt, profile, ReceiptPrinterKind::network, logo));
}
BENCHMARK(BM_CustomerReceiptJobCachedLogo)->Unit(benchmark::kMicrosecond);

// Times the encoder alone on one line with umlauts and euro signs, which lie outside ASCII. With
// no unit set, it reports in nanoseconds.
void BM_EncodeLine(benchmark::State &state) {
    const QString line = QStringLiteral("2x  Käsespätzle mit Röstzwiebeln   € 12,90   € 25,80");
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeTextWithEuro(line));
}
BENCHMARK(BM_EncodeLine);

} // namespace

BENCHMARK_MAIN();
