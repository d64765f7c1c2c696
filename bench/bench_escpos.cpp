// How long building a customer-receipt-sized ESC/POS job takes: 40 text lines in changing
// styles, a 384-pixel logo raster and a QR block, every line through the PC858 encoder.
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/printer_profile.h"
#include "core/services/printing/receipt_format.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

QImage logoImage() {
    QImage logo(384, 192, QImage::Format_Grayscale8);
    for (int y = 0; y < logo.height(); ++y) {
        uchar *row = logo.scanLine(y);
        for (int x = 0; x < logo.width(); ++x)
            row[x] = uchar((x * 7 + y * 3) % 256);
    }
    return logo;
}

QByteArray buildReceipt(const QImage &logo) {
    const PrinterProfile profile = PrinterProfile::fromModel(PrinterModel::tmM30);
    EscPosGenerator generator;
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
        const QString line = QStringLiteral("%1x").arg(2, -4) +
                             QStringLiteral("Käsespätzle mit Röstzwiebeln").left(profile.nameWidth() - 1) +
                             QStringLiteral("…") + QLatin1Char(' ') +
                             (QStringLiteral("€ ") + ReceiptFormat::formatPrice(unit)).rightJustified(profile.priceWidth) +
                             QLatin1Char(' ') +
                             (QStringLiteral("€ ") + ReceiptFormat::formatPrice(2 * unit)).rightJustified(profile.priceWidth);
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
    job += generator.qrCode(QStringLiteral("_R1-AT0_KASSE-1_2026-0815_2026-03-05T18:05:00_456,70_") +
                            QString(180, QLatin1Char('A')));
    job += generator.text(encodeTextWithEuro(QStringLiteral("Vielen Dank für Ihren Besuch!")),
                          {EscPosAlign::center, true});
    job += generator.cut();
    return job;
}

void BM_BuildCustomerReceiptJob(benchmark::State &state) {
    const QImage logo = logoImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceipt(logo));
}
BENCHMARK(BM_BuildCustomerReceiptJob);

void BM_EncodeLine(benchmark::State &state) {
    const QString line = QStringLiteral("2x  Käsespätzle mit Röstzwiebeln   € 12,90   € 25,80");
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeTextWithEuro(line));
}
BENCHMARK(BM_EncodeLine);

} // namespace

BENCHMARK_MAIN();
