#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

// The payments of this run whose outcome is still being checked, per seat: a checkout whose reply
// did not prove whether the backend booked it. The checkout keeps and settles them; the seat's
// order screen takes no edits meanwhile (its lines are not part of the payment, and a save could
// land before or after it) and reloads the seat once the check has settled. Owned by AppServices,
// so it outlives every screen. Seats are named as the routes name them; the branch and the seat
// id may come with or without their prefix.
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

    // The seat's key: the last segments of the branch and of the seat id.
    static QString keyOf(const QString &branch, const QString &seat);

    bool isUnsettled(const QString &branch, const QString &seat) const;
    void markUnsettled(const QString &branch, const QString &seat);
    void markSettled(const QString &branch, const QString &seat);

    // The checkout puts its check in place the first time it keeps a payment.
    void setCartGoneCheck(CartGoneCheck check) { _cartGoneCheck = std::move(check); }
    bool checkCartGone(const QString &branch, const QString &seat);

signals:
    // A seat's payment became unsettled or settled; `key` as `keyOf` makes it.
    void seatChanged(const QString &key);

private:
    QSet<QString> _unsettled;
    CartGoneCheck _cartGoneCheck;
};
