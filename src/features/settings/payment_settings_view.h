#pragma once

#include "core/services/payment/payment_request.h"
#include "core/services/payment/payment_terminal_result.h"
#include "core/services/payment/viva/viva_settings.h"
#include "core/services/payment/zvt/zvt_settings.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <optional>

// What the payment tab shows, as pure functions of the terminals' settings snapshots and sale
// results. Only the texts the tab needs leave here: of a ZVT terminal its host and port, of
// Viva.com its mode, terminal and Tap to Pay switch; never a password or a merchant id.
namespace PaymentSettingsView {

// The colours of the chips, hints and result toasts.
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor amber{0xFF, 0xA0, 0x00};
inline const QColor grey{0x9E, 0x9E, 0x9E};
inline const QColor green{0x4C, 0xAF, 0x50};

// An error text as the banner shows it: up to 160 characters whole, a longer one cut to its
// first 160 characters and "…".
QString errorPreview(const QString &error);

// The Viva.com card. `snapshot` none: no load has finished yet (shown as unreachable without an
// error text). `supported`: whether Viva.com runs on this device at all; where it does not, the
// checkout books its methods by hand, and an active set-up says so instead of "einsatzbereit".
// Keys: "status" ("unreachable", "notConfigured", "inactive", "active"),
// "chipText", "chipColour", "loading", "unreachable", "errorText" (the preview), "errorFull",
// "rows" (list of {"label", "value"}: "Modus", "Terminal", "Tap to Pay"), "hint", "hintColour",
// "hintIcon", "testEnabled", "tapToPayEnabled".
QVariantMap vivaCard(bool registered, bool supported, const std::optional<VivaSettingsSnapshot> &snapshot,
                     bool loading, bool saleRunning);

// One ZVT row. `snapshot` none: its first load has not finished. Keys: "id", "name",
// "endpoint" ("—" without settings, "host:port", else "nicht hinterlegt"), "status",
// "chipText", "chipColour", "testEnabled", "testing".
QVariantMap zvtRow(const QString &id, const QString &displayName, const std::optional<ZvtSettingsSnapshot> &snapshot,
                   bool saleRunning);

// "success", "cancelled", "failed", "notConfigured", "unsupported".
QString statusName(PaymentTerminalStatus status);

// The test sale of 1.00 EUR: order id "test-<ms since epoch>", no line items.
PaymentRequest testSaleRequest(qint64 nowMs, const QString &title, bool preferTapToPay);

// What a finished test sale says and in which colour (green on success, else red).
struct SaleResultText {
    QString text;
    QColor color;
};
// Viva.com: "Zahlung erfolgreich (<code or —>)" / "Zahlung fehlgeschlagen: <message or status>".
SaleResultText vivaSaleResult(const PaymentTerminalResult &result);
// ZVT: "<name>: erfolgreich" / "<name>: <message or status>".
SaleResultText zvtSaleResult(const QString &displayName, const PaymentTerminalResult &result);

} // namespace PaymentSettingsView
