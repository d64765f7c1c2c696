/*
 * Builds the location strings that RouteTable::match takes apart again. Each function joins fixed
 * route text with ids and query values that have passed through segment, so the separators in the
 * result are the ones written here.
 */
#include "core/routing/route_paths.h"

#include <QUrl>

namespace RoutePaths {

// Percent-encoding yields pure ASCII, so the Latin-1 conversion loses nothing: "/seat/t1" becomes
// "%2Fseat%2Ft1".
QString segment(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

QString map(const QString &branchId) { return QStringLiteral("/map/") + segment(branchId); }

QString order(const QString &branchId, const QString &seatId, const std::optional<QString> &refresh) {
    QString location = QStringLiteral("/order/") + segment(branchId) + QLatin1Char('/') + segment(seatId);
    // A refresh that is present but empty still adds "?refresh=", which the route table treats as
    // given.
    if (refresh)
        location += QStringLiteral("?refresh=") + segment(*refresh);
    return location;
}

QString checkout(const QString &branchId, const QString &userId, const QString &sectionId,
                 const QString &seatId, bool split) {
    QString location = QStringLiteral("/checkout/") + segment(branchId) + QLatin1Char('/') + segment(userId) +
                       QLatin1Char('/') + segment(sectionId) + QLatin1Char('/') + segment(seatId);
    if (split)
        location += QStringLiteral("?split=true");
    return location;
}

QString checkoutQr(const QString &branchId, const QString &invoice, const QString &hash, double amount) {
    // The number is formatted without regard to the system locale: 12.5 becomes "12.50".
    return QStringLiteral("/checkout/qr?branchId=") + segment(branchId) + QStringLiteral("&invoice=") +
           segment(invoice) + QStringLiteral("&hash=") + segment(hash) + QStringLiteral("&amount=") +
           QString::number(amount, 'f', 2);
}

} // namespace RoutePaths
