#pragma once

#include <QString>

// The special-booking seats of a branch (own consumption, staff meals, breakage, tastings, gifts,
// voucher sales, deposit returns): each seat's kind is told by a word inside its id, the first
// match of the table winning. The selection dialog and the list in the "Sonderbuchungen" tab
// use two tables of their own: the list knows no deposit returns and colours breakage and gifts
// differently.
namespace SpecialBookings {

enum class Kind { eigenverbrauch, personal, bruch, probe, geschenk, voucher, deposit, other };

struct Look {
    QString color; // "#RRGGBB"
    QString icon;   // a Material icon name
    bool operator==(const Look &) const = default;
};

// The kind by the dialog's table (seven words) and by the list's (the first six).
Kind dialogKind(const QString &seatId);
Kind listKind(const QString &seatId);

Look dialogLook(const QString &seatId);
Look listLook(const QString &seatId);

// Where a dialog tile leads: order entry for the text after the seat id's last "/".
QString dialogRoute(const QString &branchId, const QString &seatId);
// Where a list card leads: order entry for the seat id with one leading "/seat/" taken off (the
// rest, slashes and all, is one path segment).
QString listRoute(const QString &branchId, const QString &seatId);

} // namespace SpecialBookings
