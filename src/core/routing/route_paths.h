#pragma once

#include <QString>
#include <optional>

// Locations of the app's routes, built from ids. Each id becomes one path segment: characters
// that would change the path ("/", "?", "#", "%", blanks, ...) are percent-encoded, so a prefixed
// id such as "/seat/t1" stays one argument; plain ids ("t1", "mitte") are left as they are.
namespace RoutePaths {

QString segment(const QString &id);

// "/map/<branchId>"
QString map(const QString &branchId);
// "/order/<branchId>/<seatId>", with "?refresh=<value>" for a fresh screen of the same seat.
QString order(const QString &branchId, const QString &seatId,
              const std::optional<QString> &refresh = std::nullopt);
// "/checkout/<branch>/<user>/<section>/<seat>", with "?split=true" for a parked split part.
QString checkout(const QString &branchId, const QString &userId, const QString &sectionId,
                 const QString &seatId, bool split = false);

// "/checkout/qr?branchId=&invoice=&hash=&amount=": every value percent-encoded, so a hash with "&",
// "+" or "%41" arrives as it was; the amount with two decimals and a decimal point.
QString checkoutQr(const QString &branchId, const QString &invoice, const QString &hash, double amount);

inline const QString selectStaff = QStringLiteral("/select-staff");

} // namespace RoutePaths
