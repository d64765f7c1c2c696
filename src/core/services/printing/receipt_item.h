#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// A side or modifier printed under a receipt line. The price is printed as it is (not multiplied
// by the line's quantity); 0 prints no price.
struct ReceiptSide {
    QString name;
    double price = 0.0;
};

// One printed line, made by the caller and only read by the printer services. The caller fills
// totalPrice itself; the printers never recompute it.
struct ReceiptItem {
    QString productName;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double totalPrice = 0.0;
    std::optional<QString> notes;
    std::optional<QList<ReceiptSide>> modifiers;
    // Above 0 and at most 1: a fraction (0.1 is 10 %); above 1: a percentage. Absent, 0 or
    // negative: the line takes no part in the VAT breakdown.
    std::optional<double> taxRate;
};
