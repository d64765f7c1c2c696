/*
 * Maps a special seat's id to a kind, and the kind to a colour, an icon and an order route. The
 * dialog and the list share one word table but test different lengths of it, then pick from
 * separate looks. An id that matches no tested word still gets a look, the grey one.
 */
#include "features/table_map/special_bookings.h"

#include "core/routing/route_paths.h"
#include "core/utils/ids.h"

#include <array>

namespace SpecialBookings {
namespace {

struct Word {
    const char *text;
    Kind kind;
};

// In the order they are tested: an id naming two kinds takes the first.
constexpr std::array<Word, 7> words{{{"eigenverbrauch", Kind::eigenverbrauch},
                                     {"personal", Kind::personal},
                                     {"bruch", Kind::bruch},
                                     {"probe", Kind::probe},
                                     {"geschenk", Kind::geschenk},
                                     {"voucher", Kind::voucher},
                                     {"deposit", Kind::deposit}}};

// Tests the first wordsTested entries, which must not exceed the table's size since the index is
// unchecked. Matching is case-sensitive and finds the word anywhere in the id: "personal-bruch" is
// personal, because that entry comes before bruch.
Kind kindOf(const QString &seatId, qsizetype wordsTested) {
    for (qsizetype i = 0; i < wordsTested; ++i) {
        if (seatId.contains(QLatin1String(words[size_t(i)].text)))
            return words[size_t(i)].kind;
    }
    return Kind::other;
}

const QString blue = QStringLiteral("#2196F3");
const QString green = QStringLiteral("#4CAF50");
const QString orange = QStringLiteral("#FF9800");
const QString red = QStringLiteral("#F44336");
const QString purple = QStringLiteral("#9C27B0");
const QString pink = QStringLiteral("#E91E63");
const QString teal = QStringLiteral("#009688");
const QString amber = QStringLiteral("#FFC107");
const QString grey = QStringLiteral("#9E9E9E");

// Shared with the side drawer: its "Rechnungen" and "Benutzer wechseln" entries.
const QString invoicesIcon = QStringLiteral("receipt_long");
const QString switchUserIcon = QStringLiteral("group");
// The start screen's "Sonderbuchung" choice.
const QString specialBookingIcon = QStringLiteral("star");

} // namespace

// The counts tie both functions to the table's order. A word added at the end is seen by the
// dialog only once 7 is raised; one inserted before voucher pushes voucher out of the list's first
// six.
Kind dialogKind(const QString &seatId) { return kindOf(seatId, 7); }
Kind listKind(const QString &seatId) { return kindOf(seatId, 6); }

Look dialogLook(const QString &seatId) {
    switch (dialogKind(seatId)) {
    case Kind::eigenverbrauch:
        return {blue, invoicesIcon};
    case Kind::personal:
        return {green, switchUserIcon};
    case Kind::bruch:
        return {orange, QStringLiteral("broken_image")};
    case Kind::probe:
        return {purple, QStringLiteral("wine_bar")};
    case Kind::geschenk:
        return {pink, QStringLiteral("card_giftcard")};
    case Kind::voucher:
        return {teal, QStringLiteral("redeem")};
    case Kind::deposit:
        return {amber, QStringLiteral("recycling")};
    // Leaves the switch for the grey look below. Having no default lets the compiler warn when a
    // new kind is not handled.
    case Kind::other:
        break;
    }
    return {grey, specialBookingIcon};
}

Look listLook(const QString &seatId) {
    switch (listKind(seatId)) {
    case Kind::eigenverbrauch:
        return {blue, QStringLiteral("local_cafe")};
    case Kind::personal:
        return {green, switchUserIcon};
    case Kind::bruch:
        return {red, QStringLiteral("delete_sweep")};
    case Kind::probe:
        return {purple, QStringLiteral("local_bar")};
    case Kind::geschenk:
        return {orange, QStringLiteral("card_giftcard")};
    case Kind::voucher:
        return {teal, QStringLiteral("redeem")};
    // listKind() does not test the deposit word, so such an id arrives as other, unless an earlier
    // word matches; the case keeps the switch complete.
    case Kind::deposit:
    case Kind::other:
        break;
    }
    return {grey, QStringLiteral("bookmark")};
}

QString dialogRoute(const QString &branchId, const QString &seatId) {
    // Keeps only the last segment: "/seat/a/b" leads to "b", and an id without a slash is used
    // whole.
    return RoutePaths::order(branchId, seatId.section(QLatin1Char('/'), -1));
}

QString listRoute(const QString &branchId, const QString &seatId) {
    // Only the prefix goes: "/seat/a/b" leads to "a/b", where the dialog's route would use "b".
    return RoutePaths::order(branchId, Ids::withoutSeatPrefix(seatId));
}

} // namespace SpecialBookings
