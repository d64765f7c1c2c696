#pragma once

#include "core/models/closing_data.h"
#include "core/models/turnover_history_entry.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

// What the day closing screen shows, as plain maps for QML: every text, amount and tone is
// decided here, QML only lays it out. Tones: "" (normal), "positive" (green), "negative" (red),
// "special" (deep purple), "revenue" (green), "count" (blue), "average" (orange).
namespace ClosingViewModel {

// The day panel with data: {open, statusText, kpis [{label, value, tone}],
// chips [{text, negative}], sections (the report's "Gutscheine" and "Kassen-Soll" whenever
// vouchers were sold or redeemed, else none), buttonText}.
QVariantMap dayPanel(const ClosingData &data);

// One history card: {id, period, finalized, statusText, revenue, orders, canceled (empty when
// none), staffName, automated, canOpen}.
QVariantMap historyCard(const TurnoverHistoryEntry &entry, const QDateTime &now);

// The report of one closing: {title, revenue, heroStats [{label, value}], stornoText (empty when
// none), sections [{heading, kind ("plain" or "cashTarget"), note, rows}]}. A row is either
// {divider: true} or {label, detail, value, tone, bold, icon, avatarText, avatarTone}.
QVariantMap report(const ClosingData &data, const QDateTime &selectedDate);

} // namespace ClosingViewModel
