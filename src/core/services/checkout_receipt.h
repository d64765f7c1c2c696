#pragma once

#include "core/models/cart.h"
#include "core/models/company_settings.h"
#include "core/services/invoice_receipt.h"
#include "core/services/printing/printer_model.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The customer receipt of a booked checkout, read from the backend's checkout reply; the
// screen's copies fill what the reply leaves out.
namespace CheckoutReceipt {

// What the screen knew when it booked: copies, so the receipt never needs the screen.
struct ScreenValues {
    std::optional<Cart> cart;
    std::optional<QString> voucherCode;
    double voucherDiscount = 0;
    std::optional<QString> paymentMethodName;
    bool isKioskMode = false;
};

struct Job : InvoiceReceiptJob {
    // The model of the reply's printer for the Windows printer; none: the station's own.
    std::optional<PrinterModel> usbModel;
};

// The whole receipt. `now` dates a reply without "createdAt"; `serverAddress` is the base of the
// logo address. Throws JsonReadError for a value of the wrong type (a numeric "invoiceNumber")
// or a "createdAt" that does not parse.
Job build(const Json &reply, const ScreenValues &screen, const QDateTime &now, const QString &serverAddress);

// The receipt of a booking whose reply was lost, once its invoice is found: the receipt the reply
// would have printed, by the same build. The stored invoice (GET "/api/pos/order/<id>") gives
// number, sums, time, signature, header, customer and printer as the reply would have. The lines
// are those the booking was made from (`screen.cart`), with their VAT rates, which a stored
// invoice's lines need not carry; only without them are the invoice's own lines read. Website
// and footer come from `company`: only the lost reply carried them.
Job buildFound(const Json &storedInvoice, const ScreenValues &screen, const std::optional<CompanySettings> &company,
               const QDateTime &now, const QString &serverAddress);

// "Bar €10,00 + Karte €15,50" for a split payment, else the chosen method or "Unbekannt".
QString paymentText(const Json &reply, const std::optional<QString> &methodName);

} // namespace CheckoutReceipt
