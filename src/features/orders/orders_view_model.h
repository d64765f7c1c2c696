#pragma once

#include "core/models/order.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// What the order history and its detail show, as plain maps for QML: every text, amount and
// colour tone is decided here; QML only lays them out. Money reads "€12.50", times
// "dd.MM.yyyy HH:mm" in local time.
namespace OrdersViewModel {

// Layout: wide from this many logical pixels on (the selected order as two cards in place of the
// list), narrow below (list and detail take turns).
inline constexpr double wideLayoutMinWidth = 900;
bool isWideLayout(double width);

QString money(double amount);
// The creation time in local time; the text as sent when it is no ISO 8601 date-time.
QString createdAtText(const Order &order);

// The status badge: "Storniert" (tone "canceled", red) before "Bezahlt" ("paid", green), else
// "Offen" ("open", orange).
QString statusText(const Order &order);
QString statusTone(const Order &order);

// One card of the list: {index, invoiceNumber, statusText, statusTone, place
// ("<section> - <seat>"), staffName, createdAt, total}.
QVariantMap card(const Order &order, int index);

// The corrections whose request runs now: their buttons are disabled, so no second one of the
// kind goes while the first can still land.
struct RunningCorrections {
    bool changePayment = false;
    bool cancel = false;
    bool restore = false;
};

// The action buttons in their order, those the order shows: {action, text, icon, style
// ("filled", "danger" or "outlined"), enabled}. Actions: "changePayment", "cancel", "restore",
// "printReceipt", "printInvoicePdf", "shareDigitalReceipt".
QVariantList actions(const Order &order, const RunningCorrections &running);

// The detail of one order: {invoiceNumber, createdAt, statusText, statusTone, infoRows
// [{label, value}], items [{quantity ("2×"), productName, notes, hasNotes, total}], sumRows
// [{label, value}] (from "Zwischensumme" to "Trinkgeld"), total, actions}.
QVariantMap detail(const Order &order, const RunningCorrections &running);

// The note above the list when orders of the reply could not be read: how many, and each by name
// with the reason ("RE-1050 (Order.sectionId: missing)"), the first five of them; empty when none.
QString unreadableNote(const QList<UnreadableOrder> &unreadable);

} // namespace OrdersViewModel
