#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class UnsettledRequests;

// The seats whose payment is still being checked: a checkout whose reply did not prove whether the
// backend booked it, or one still on its way. A view of the record of unsettled requests
// (`UnsettledRequests`), where the checkout writes its payments and split parts, so a restarted
// till holds the same seats at once. The seat's order screen takes no edits meanwhile (its lines
// are not part of the payment, and a save could land before or after it) and reloads the seat
// once the check has settled. Owned by AppServices, so it outlives every screen. Seats are named
// as the routes name them; the branch and the seat id may come with or without their prefix.
class UnsettledPayments : public QObject {
    Q_OBJECT
public:
    // Starts the check of a seat whose cart the backend said is gone although this till still
    // held it: true when a payment of the seat is known (unsettled, or settled as not made
    // moments ago and booked late since) and its check runs.
    using CartGoneCheck = std::function<bool(const QString &branch, const QString &seat)>;

    // What staff read wherever such a seat would take a change.
    static inline const QString checkingText = QStringLiteral("Zahlung wird noch geprüft – bitte warten");

    using QObject::QObject;

    // The key of the seat's payment in the record ("checkout|mitte|t4").
    static QString recordKeyOf(const QString &branch, const QString &seat);

    // Start-up: the record the view reads.
    void follow(UnsettledRequests &record);

    bool isUnsettled(const QString &branch, const QString &seat) const;

    // The checkout puts its check in place the first time it keeps a payment.
    void setCartGoneCheck(CartGoneCheck check) { _cartGoneCheck = std::move(check); }
    bool checkCartGone(const QString &branch, const QString &seat);

private:
    QPointer<UnsettledRequests> _record;
    CartGoneCheck _cartGoneCheck;
};
