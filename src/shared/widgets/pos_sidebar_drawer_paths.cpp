/*
 * Builds the route strings behind the drawer's entries and tests whether a path belongs to an
 * entry.
 */
#include "shared/widgets/pos_sidebar_drawer_paths.h"

#include "core/utils/ids.h"

namespace DrawerPaths {

const QList<SpecialBooking> &specialBookings() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<SpecialBooking> bookings{
        {QStringLiteral("Eigenverbrauch"), QStringLiteral("eigenverbrauch")},
        {QStringLiteral("Personal"), QStringLiteral("personal")},
        {QStringLiteral("Bruch/Schwund"), QStringLiteral("bruch")},
        {QStringLiteral("Verkostung"), QStringLiteral("probe")},
        {QStringLiteral("Marketing"), QStringLiteral("geschenk")},
        {QStringLiteral("Pfandretoure"), QStringLiteral("deposit-return")},
    };
    return bookings;
}

QString orders(const QString &branchId) { return QStringLiteral("/orders/") + branchId; }
QString kitchenMonitor(const QString &branchId) { return QStringLiteral("/monitor/") + branchId; }
QString expenses(const QString &branchId) { return QStringLiteral("/expenses/") + branchId; }
QString shiftClosure(const QString &branchId) { return QStringLiteral("/shift-closure/") + Ids::branchKey(branchId); }
QString closing(const QString &branchId) { return QStringLiteral("/closing/") + branchId; }

// The key appears twice, as the branch and as the end of the seat id: key "b1" with kind "bruch"
// gives "/order/b1/special-bruch-b1".
QString specialBooking(const QString &branchId, const QString &kind) {
    const QString key = Ids::branchKey(branchId);
    return QStringLiteral("/order/") + key + QStringLiteral("/special-") + kind + QLatin1Char('-') + key;
}

// Every string contains the empty string, so without the first test an empty marker would match
// each path.
bool isMarked(const QString &currentPath, const QString &marker) {
    return !marker.isEmpty() && currentPath.contains(marker);
}

} // namespace DrawerPaths
