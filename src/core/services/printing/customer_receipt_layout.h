#pragma once

#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/logo_raster.h"
#include "core/services/printing/printer_profile.h"

#include <QByteArray>
#include <QImage>

// The two ESC/POS printers differ in a few points of the same receipt: the printer installed in
// Windows prints amounts with a decimal point, never a logo, a total line of columns / 2
// characters, and does not log a QR code it cannot produce.
enum class ReceiptPrinterKind { network, windows };

// The complete ESC/POS job of a customer receipt (preamble to cut). `logo`, when not null, is
// printed centred above the company name (network printers only).
QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const QImage &logo = {});
// The same with the logo already rasterised (the network printer's cached logo).
QByteArray buildCustomerReceiptJob(const CustomerReceipt &receipt, const PrinterProfile &profile,
                                   ReceiptPrinterKind kind, const LogoRaster &logo);
