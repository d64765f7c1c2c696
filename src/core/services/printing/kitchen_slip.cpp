/*
 * Builds a slip from top to bottom: printer setup, the header lines, one block per item between
 * two rules, then feed and cut. A single generator serves the whole job and its remembered style
 * carries from line to line, so each piece is appended as soon as it is generated.
 */
#include "core/services/printing/kitchen_slip.h"

#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_lines.h"

QString slipName(const QString &name) { return ReceiptLines::fitName(name, slipNameLimit); }

bool KitchenSlip::isCancellation() const {
    return title.toUpper().contains(QStringLiteral("STORNO"));
}

QByteArray buildKitchenSlipJob(const KitchenSlip &slip, const PrinterProfile &profile) {
    const EscPosStyle plain;
    const EscPosStyle bold{EscPosAlign::left, true};
    const EscPosStyle boldDouble{EscPosAlign::left, true, 2, 2};

    EscPosGenerator generator;
    // The reset comes first because ESC @ also puts the code table back to its default, which
    // would undo the PC858 selection.
    QByteArray job = generator.reset() + EscPosCommands::selectCodeTablePc858();
    auto line = [&](const QString &text, const EscPosStyle &style) {
        job += generator.text(encodeTextWithEuro(text), style);
    };

    if (slip.isCancellation())
        line(QStringLiteral("STORNO"), bold);
    if (slip.showTableName && !slip.tableName.isEmpty())
        line(QStringLiteral("Tisch: ") + slip.tableName, boldDouble);
    line(QStringLiteral("Mitarbeiter: ") + slip.staffName, plain);
    line(ReceiptFormat::formatDate(slip.time) + QLatin1Char(' ') + ReceiptFormat::formatTime(slip.time),
         plain);
    job += ReceiptFormat::hr(generator, profile);
    job += generator.feed(1);

    for (const ReceiptItem &item : slip.items) {
        line(QString::number(item.quantity) + QStringLiteral("x ") + slipName(item.productName), bold);
        if (item.notes && !item.notes->isEmpty())
            line(QStringLiteral("  → ") + *item.notes, plain);
        if (item.modifiers) {
            // Sides are listed once whatever the quantity: 2 units with one side print one "2x"
            // line and a single "+" line.
            for (const ReceiptSide &side : *item.modifiers)
                line(QStringLiteral("  + ") + slipName(side.name), plain);
        }
        job += generator.feed(1);
    }

    job += ReceiptFormat::hr(generator, profile);
    // Together with the five line feeds inside cut(), the paper moves eight lines past the rule
    // before it is cut.
    job += generator.feed(3);
    job += generator.cut();
    return job;
}
