#pragma once

#include <QList>
#include <QString>

// Where the entries of the kiosk side drawer lead, and which entry belongs to the screen shown.
// The back-office entries carry the branch id as the hosting screen got it; the shift closure and
// the special bookings carry the bare branch key.
namespace DrawerPaths {

struct SpecialBooking {
    QString text;
    QString kind; // the seat id's second "-"-separated part, or "deposit-return"
};

// The six sub-entries of "Sonderbuchungen", in order.
const QList<SpecialBooking> &specialBookings();

QString orders(const QString &branchId);
QString kitchenMonitor(const QString &branchId);
QString expenses(const QString &branchId);
QString shiftClosure(const QString &branchId);
QString closing(const QString &branchId);
QString specialBooking(const QString &branchId, const QString &kind);
inline const QString settings = QStringLiteral("/settings");
inline const QString adminPanel = QStringLiteral("/admin-webview");
inline const QString selectStaff = QStringLiteral("/select-staff");
inline const QString selectBranch = QStringLiteral("/select-branch");
inline const QString login = QStringLiteral("/login");

// The markers of the entries that can be marked ("/orders", "/expenses", "/shift-closure",
// "/closing", "/settings"). An entry is marked when the current path contains its marker
// anywhere: "/order/..." does not contain "/orders", so the order screen marks nothing.
bool isMarked(const QString &currentPath, const QString &marker);

} // namespace DrawerPaths
