/*
 * Builds the demo receipt for test prints from one fixed set of lines. demoTotals() derives the
 * sums from lines(), and receipt() puts both together with fixed business data and the given time,
 * so printed lines and sums cannot drift apart when a line is edited.
 */
#include "features/settings/demo_receipt.h"

namespace DemoReceipt {

const QList<ReceiptItem> &lines() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const QList<ReceiptItem> demoLines = [] {
        ReceiptItem schnitzel;
        schnitzel.productName = QStringLiteral("Wiener Schnitzel");
        schnitzel.quantity = 1;
        schnitzel.unitPrice = 18.90;
        schnitzel.totalPrice = 18.90;
        schnitzel.notes = QStringLiteral("mit Petersilkartoffeln");
        schnitzel.taxRate = 10;
        ReceiptItem fries;
        fries.productName = QStringLiteral("Pommes Frites");
        fries.quantity = 2;
        fries.unitPrice = 4.50;
        fries.totalPrice = 9.00; // the side is not in the line total
        // The price is per portion: with a quantity of 2, demoTotals() adds 2 × 0.50 to the 9.00
        // and reaches 10.00.
        fries.modifiers = QList<ReceiptSide>{{QStringLiteral("Ketchup"), 0.50}};
        fries.taxRate = 10;
        ReceiptItem beer;
        beer.productName = QStringLiteral("Bier 0,5l");
        beer.quantity = 2;
        beer.unitPrice = 4.20;
        beer.totalPrice = 8.40;
        beer.taxRate = 20;
        return QList<ReceiptItem>{schnitzel, fries, beer};
    }();
    return demoLines;
}

Totals demoTotals() {
    Totals totals;
    for (const ReceiptItem &line : lines()) {
        double gross = line.totalPrice;
        for (const ReceiptSide &side : line.modifiers.value_or(QList<ReceiptSide>{}))
            gross += side.price * double(line.quantity);
        // A line without a rate counts as 10 percent.
        const double rate = line.taxRate.value_or(10.0);
        // Prices include VAT, so the tax is taken out of the gross: 8.40 at 20 percent holds 8.40
        // × 0.2 / 1.2 = 1.40. Over the three lines the total is 37.30 and the tax about 4.03.
        totals.tax += gross * (rate / 100.0) / (1.0 + rate / 100.0);
        totals.total += gross;
    }
    // The subtotal is gross as well; adding the tax to it would count the VAT twice.
    totals.subtotal = totals.total;
    return totals;
}

CustomerReceipt receipt(const QDateTime &now) {
    const Totals totals = demoTotals();
    CustomerReceipt receipt;
    receipt.address = QStringLiteral("Test-Straße 1");
    receipt.cityLine = QStringLiteral("1010 Wien");
    receipt.companyName = QStringLiteral("KELVARION POS");
    // Placeholders that cannot be mistaken for a real business's numbers.
    receipt.phone = QStringLiteral("+43 000 0000000");
    receipt.uid = QStringLiteral("ATU00000000");
    receipt.subtotal = totals.subtotal;
    receipt.tax = totals.tax;
    receipt.total = totals.total;
    receipt.invoiceNumber = QStringLiteral("0000-TEST");
    receipt.items = lines();
    receipt.paymentMethod = QStringLiteral("Bar");
    receipt.showTableName = true;
    receipt.staffName = QStringLiteral("KELVARION");
    receipt.tableName = QStringLiteral("Testdruck");
    receipt.timestamp = now;
    receipt.receiptFooterText = QStringLiteral("Dies ist ein Testdruck — keine gültige Rechnung.");
    return receipt;
}

} // namespace DemoReceipt
