#pragma once

#include "core/services/printing/receipt_item.h"
#include "core/utils/optional_text.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A voucher that paid part of a receipt's total. It is printed under the total as a payment,
// not as an item, so the items and VAT lines still add up to the total.
struct ReceiptVoucher {
    std::optional<QString> code;
    double amount = 0.0;
};

// Everything a customer receipt ("Beleg") shows, as the calling screen hands it over. Optional
// texts that are absent (or, where the layout says so, empty) leave their line out.
struct CustomerReceipt {
    std::optional<QString> address; // the branch's street address
    QString cityLine;               // postcode and town, already joined
    std::optional<QString> companyName; // absent: "KELVARION"
    std::optional<QString> phone;
    std::optional<QString> uid; // the business's VAT identification number
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString invoiceNumber;
    QList<ReceiptItem> items;
    QString paymentMethod;
    bool showTableName = true;
    QString staffName;
    QString tableName;
    QDateTime timestamp;

    std::optional<QString> companyWebsite;
    std::optional<QString> customerCity;
    std::optional<QString> customerCompany;
    std::optional<QString> customerName;
    std::optional<QString> customerStreet;
    std::optional<QString> customerVatNumber;
    // Network printers only: the company logo's address, or "dev" for the bundled logo.
    std::optional<QString> logoUrl;
    std::optional<QString> qrCodeData; // the signature of the receipt
    std::optional<QString> receiptFooterText; // absent: "Vielen Dank für Ihren Besuch!"

    std::optional<ReceiptVoucher> voucher;

    // The billing address is printed when a customer's name or company is given.
    bool hasCustomerBlock() const;
    // What the payment method paid: the total less a voucher, never below 0.
    double amountPaid() const;
    // "Gutschein ABC: " (or "Gutschein: " without a code); the amount follows.
    static QString voucherLabel(const ReceiptVoucher &voucher);
};

