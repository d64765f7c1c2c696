#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/models/order.h"
#include "core/services/unsettled_request.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

// A checkout settled as not made may still be booked late by a backend that held it, and staff
// may have booked the seat again meanwhile: the same units would then be invoiced twice. The
// checkout request carries no key by which the backend could know a repeat, so the till cannot
// stop it; it asks before booking again, and afterwards looks once in the order history for a late
// invoice of the first request. Pure rules and texts.
namespace CheckoutLateLanding {

// Units per product name.
using Lines = QMap<QString, qint64>;

// What the invoice of a checkout looks like.
struct Request {
    QString seat;         // the seat id; its last segment is compared
    qint64 totalCents = 0; // the booking's gross total
    QDateTime sentAt;
    Lines lines; // empty: not compared
};

// Whether `order` may be the invoice of `request`: same seat, same total, not cancelled, created
// since the request was sent (the backend dates its invoices to the second). An invoice without a
// readable date cannot be told from an older one: no. The lines are not compared here.
bool mayBeInvoiceOf(const Order &order, const Request &request);

// The lines a checkout booked: the seat's cart as it stood before it, whole, or only the paid
// units (split identifiers and counts) named by the lines of that cart they came from.
Lines requestLines(const Cart &before, const std::optional<QList<CheckoutSplitItem>> &paidUnits);
Lines invoiceLines(const Order &order);

// The invoices of `orders` that `first` may have made late: by its seat, total, time and lines,
// leaving out every invoice of `known` (the till got them itself).
QList<Order> lateInvoices(const QList<Order> &orders, const Request &first, const QSet<QString> &known);

// The question before a seat is booked again after its last booking was found not made, or could
// not be checked: first why it asks (`reason` and `since` of the record's entry: the time of the
// read that found it not booked, or of the end of its checks), then what staff check.
inline const QString bookAgainTitle = QStringLiteral("Zuerst prüfen");
// `specialBooking`: before a special seat's cart is sent again ("Absenden").
QString bookAgainQuestion(UnsettledRequest::AskReason reason, const QDateTime &since, bool specialBooking = false);
inline const QString bookAgainLabel = QStringLiteral("Geprüft, erneut buchen");
inline const QString cancelLabel = QStringLiteral("Abbrechen");
// "Geprüft, erneut buchen" answered after the seat's booking settled meanwhile: nothing is booked.
// `found`: it was found booked (`invoice` as staff read it, empty when unknown).
QString settledMeanwhileText(bool found, const QString &invoice);

// In the place of "noch nicht gebucht" once the seat's payment is booked again: `invoice` as staff
// read it ("RE-1002"), empty for a special booking; `lookAt`, when the till looks for a late
// landing of the first request, invalid when it does not.
QString bookedAgainText(const QString &invoice, const QTime &lookAt, bool specialBooking);

// One invoice named for staff: "RE-1002 um 12:01:05 Uhr: 1× Pils vom Fass 0,5 l (€4,80)".
QString invoiceLine(const Order &order);
// The first request booked late besides the invoice of the booking made again.
QString doubleBookingText(const std::optional<Order> &again, const QString &againNumber, const QList<Order> &late);
// The order history could not be read for the look.
QString lookFailedText(const QTime &firstSentAt);

} // namespace CheckoutLateLanding
