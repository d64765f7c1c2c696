/*
 * Turns settings snapshots and sale results into the maps and texts that the payment tab shows.
 * The Viva.com and ZVT status enums are first folded into one local Status, from which the key,
 * chip text and chip colour are derived, so both kinds of terminal read alike. A card or row
 * without a snapshot is treated as unreachable and passes through the same steps as a loaded one.
 * Nothing is remembered between calls: the caller passes in the loading and sale flags, and the
 * functions can be called in whatever order suits it.
 */
#include "features/settings/payment_settings_view.h"

#include "core/utils/optional_text.h"

#include <QVariantList>

namespace PaymentSettingsView {

namespace {

const QString dash = QStringLiteral("—");
constexpr qsizetype errorPreviewLength = 160;

// The four states both kinds of terminal share.
enum class Status { unreachable, notConfigured, inactive, active };

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// state. The unreachable case breaks to the return at the end, which also catches a value outside
// the enum.
Status statusOf(VivaSettingsStatus status) {
    switch (status) {
    case VivaSettingsStatus::notConfigured:
        return Status::notConfigured;
    case VivaSettingsStatus::inactive:
        return Status::inactive;
    case VivaSettingsStatus::active:
        return Status::active;
    case VivaSettingsStatus::unreachable:
        break;
    }
    return Status::unreachable;
}

Status statusOf(ZvtSettingsStatus status) {
    switch (status) {
    case ZvtSettingsStatus::notConfigured:
        return Status::notConfigured;
    case ZvtSettingsStatus::inactive:
        return Status::inactive;
    case ZvtSettingsStatus::active:
        return Status::active;
    case ZvtSettingsStatus::unreachable:
        break;
    }
    return Status::unreachable;
}

// These keys are data for the view and are separate from the German chip texts: the unreachable
// state has the key "unreachable", while its chip reads "offline". Wording can change in chipText
// without touching the keys.
QString keyOf(Status status) {
    switch (status) {
    case Status::notConfigured:
        return QStringLiteral("notConfigured");
    case Status::inactive:
        return QStringLiteral("inactive");
    case Status::active:
        return QStringLiteral("active");
    case Status::unreachable:
        break;
    }
    return QStringLiteral("unreachable");
}

QString chipText(Status status) {
    switch (status) {
    case Status::notConfigured:
        return QStringLiteral("nicht konfiguriert");
    case Status::inactive:
        return QStringLiteral("inaktiv");
    case Status::active:
        return QStringLiteral("aktiv");
    case Status::unreachable:
        break;
    }
    return QStringLiteral("offline");
}

// Inactive is grey, not red, because the terminal answered and is merely switched off; red is left
// for the state in which no usable answer exists.
QColor chipColor(Status status) {
    switch (status) {
    case Status::notConfigured:
        return amber;
    case Status::inactive:
        return grey;
    case Status::active:
        return green;
    case Status::unreachable:
        break;
    }
    return red;
}

// Writes into the caller's map and replaces entries with the same keys. Both vivaCard and zvtRow
// go through here, so the three status entries of a view come from the same Status and cannot
// disagree.
void putStatus(QVariantMap &view, Status status) {
    view.insert(QStringLiteral("status"), keyOf(status));
    view.insert(QStringLiteral("chipText"), chipText(status));
    view.insert(QStringLiteral("chipColour"), chipColor(status));
}

QVariantMap row(const QString &label, const QString &value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// The message is dereferenced only after hasText has accepted it. Otherwise the status name stands
// in, so a cancelled sale without a message reads "cancelled".
QString messageOrStatus(const PaymentTerminalResult &result) {
    return hasText(result.message) ? *result.message : statusName(result.status);
}

} // namespace

QString errorPreview(const QString &error) {
    // The length is counted in UTF-16 units, not in visible characters. A text of 160 units comes
    // back unchanged; one of 161 becomes its first 160 plus the ellipsis.
    if (error.size() <= errorPreviewLength)
        return error;
    return error.left(errorPreviewLength) + QStringLiteral("…");
}

QVariantMap vivaCard(bool registered, bool supported, const std::optional<VivaSettingsSnapshot> &snapshot,
                     bool loading, bool saleRunning) {
    // Until the first answer (and without a provider) the card reads as unreachable.
    VivaSettingsSnapshot shown = snapshot.value_or(VivaSettingsSnapshot::unreachable(QString()));
    // A missing provider wins over a snapshot that is still held. The replacement has to happen
    // before the status is derived, because chip, rows, hint and buttons are all built from shown.
    if (!registered)
        shown = VivaSettingsSnapshot::unreachable(QStringLiteral("Provider not registered"));
    const Status status = statusOf(shown.status);
    // Settings can be absent, so they are checked before they are read; without them Tap to Pay
    // counts as off.
    const bool tapToPay = shown.settings && shown.settings->tapToPayEnabled;

    QVariantMap view;
    putStatus(view, status);
    // Without a provider the card never shows as loading, even if the caller's flag is set.
    view.insert(QStringLiteral("loading"), registered && loading);
    view.insert(QStringLiteral("unreachable"), status == Status::unreachable);
    // The shortened and the full error travel together, so the view can offer the whole text
    // without another call.
    view.insert(QStringLiteral("errorText"), errorPreview(shown.error));
    view.insert(QStringLiteral("errorFull"), shown.error);

    QString mode;
    QString terminal;
    if (shown.settings) {
        mode = shown.settings->mode;
        // The terminal's own id comes first and the source terminal id is only the fallback. With
        // an empty terminalId and a sourceTerminalId of "42" the row shows "42"; with neither it
        // shows the dash.
        if (hasText(shown.settings->terminalId))
            terminal = *shown.settings->terminalId;
        else if (hasText(shown.settings->sourceTerminalId))
            terminal = *shown.settings->sourceTerminalId;
    }
    // The three rows exist in every state, in this order. An empty mode reads as "production",
    // which also applies when there are no settings at all.
    view.insert(QStringLiteral("rows"),
                QVariantList{row(QStringLiteral("Modus"), mode.isEmpty() ? QStringLiteral("production") : mode),
                             row(QStringLiteral("Terminal"), terminal.isEmpty() ? dash : terminal),
                             row(QStringLiteral("Tap to Pay"),
                                 tapToPay ? QStringLiteral("aktiviert") : QStringLiteral("deaktiviert"))});

    // Amber with the info icon is the starting point; only an active terminal on a supported
    // device switches to green and the check mark. An unreachable card keeps the hint empty.
    QString hint;
    QColor hintColor = amber;
    QString hintIcon = QStringLiteral("info_outline");
    switch (status) {
    case Status::notConfigured:
        hint = QStringLiteral("Viva.com ist im Backoffice noch nicht eingerichtet (Einstellungen › Viva.com).");
        break;
    case Status::inactive:
        hint = QStringLiteral("Viva.com ist konfiguriert, aber im Backoffice deaktiviert.");
        break;
    case Status::active:
        // Missing support changes the hint alone: the chip keeps reading "aktiv", since it
        // describes the set-up in the back office and not this device.
        if (!supported) {
            hint = QStringLiteral("Viva.com ist auf diesem Gerät nicht verfügbar; Zahlungen mit Viva.com werden "
                                  "ohne Terminal gebucht.");
            break;
        }
        hint = QStringLiteral("Viva.com ist verbunden und einsatzbereit.");
        hintColor = green;
        hintIcon = QStringLiteral("check_circle");
        break;
    case Status::unreachable:
        break;
    }
    view.insert(QStringLiteral("hint"), hint);
    view.insert(QStringLiteral("hintColour"), hintColor);
    view.insert(QStringLiteral("hintIcon"), hintIcon);

    // A running sale blocks both test buttons. The entry "tapToPayEnabled" describes the button
    // and not the setting: with the setting on and a sale running it is false, while the "Tap to
    // Pay" row still reads "aktiviert".
    const bool active = registered && status == Status::active && !saleRunning;
    view.insert(QStringLiteral("testEnabled"), active);
    view.insert(QStringLiteral("tapToPayEnabled"), active && tapToPay);
    view.insert(QStringLiteral("testing"), saleRunning);
    return view;
}

QVariantMap zvtRow(const QString &id, const QString &displayName, const std::optional<ZvtSettingsSnapshot> &snapshot,
                   bool saleRunning) {
    const ZvtSettingsSnapshot shown = snapshot.value_or(ZvtSettingsSnapshot::unreachable(QString()));
    const Status status = statusOf(shown.status);
    // Three outcomes are kept apart: no settings leave the dash, settings with an empty host read
    // "nicht hinterlegt", and host "terminal" with port 5000 gives "terminal:5000".
    QString endpoint = dash;
    if (shown.settings) {
        endpoint = shown.settings->host.isEmpty()
                       ? QStringLiteral("nicht hinterlegt")
                       : shown.settings->host + QLatin1Char(':') + QString::number(shown.settings->port);
    }
    QVariantMap view{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), displayName},
                     {QStringLiteral("endpoint"), endpoint},
                     {QStringLiteral("testEnabled"), status == Status::active && !saleRunning},
                     {QStringLiteral("testing"), saleRunning}};
    // Adds the status key, chip text and chip colour that the initial list above leaves out.
    putStatus(view, status);
    return view;
}

// The names can reach the user, because messageOrStatus falls back to them when a result has no
// message. A value outside the enum reads as "failed".
QString statusName(PaymentTerminalStatus status) {
    switch (status) {
    case PaymentTerminalStatus::success:
        return QStringLiteral("success");
    case PaymentTerminalStatus::cancelled:
        return QStringLiteral("cancelled");
    case PaymentTerminalStatus::notConfigured:
        return QStringLiteral("notConfigured");
    case PaymentTerminalStatus::unsupported:
        return QStringLiteral("unsupported");
    case PaymentTerminalStatus::failed:
        break;
    }
    return QStringLiteral("failed");
}

// The time is passed in instead of being read here, which keeps the result dependent on the
// arguments alone. A nowMs of 5000 gives the order id "test-5000"; two requests with the same
// millisecond would share an id.
PaymentRequest testSaleRequest(qint64 nowMs, const QString &title, bool preferTapToPay) {
    return PaymentRequest(1.0, QStringLiteral("EUR"), QStringLiteral("test-") + QString::number(nowMs), title, {},
                          preferTapToPay);
}

SaleResultText vivaSaleResult(const PaymentTerminalResult &result) {
    // A success without a transaction code is still a success; the brackets then hold the dash.
    if (result.isSuccess())
        return {QStringLiteral("Zahlung erfolgreich (") + (hasText(result.transactionCode) ? *result.transactionCode : dash) +
                    QLatin1Char(')'),
                green};
    return {QStringLiteral("Zahlung fehlgeschlagen: ") + messageOrStatus(result), red};
}

SaleResultText zvtSaleResult(const QString &displayName, const PaymentTerminalResult &result) {
    // The terminal's name leads both texts, because several ZVT terminals can be tested and the
    // toast has to say which one answered.
    if (result.isSuccess())
        return {displayName + QStringLiteral(": erfolgreich"), green};
    return {displayName + QStringLiteral(": ") + messageOrStatus(result), red};
}

} // namespace PaymentSettingsView
