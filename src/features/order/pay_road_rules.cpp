/*
 * Turns the sign-in state, the seat and the cart lines into what the ways of paying need: the
 * segments of the checkout route, and the type and request body of a special booking. The
 * functions keep no state and work from their arguments. The result of signedInUserId feeds
 * checkoutSegments, and that of specialBookingType fits the type of specialBookingBody.
 */
#include "features/order/pay_road_rules.h"

#include "core/models/catalogue_data.h"
#include "core/utils/ids.h"

namespace PayRoadRules {

namespace {
const QString kiosk = QStringLiteral("kiosk");

// "/seat/12" and "12" both give "12"; a trailing slash gives an empty string, which orKiosk turns
// into "kiosk".
QString lastSegment(const QString &id) { return id.section(QLatin1Char('/'), -1); }
QString orKiosk(const QString &key) { return key.isEmpty() ? kiosk : key; }
} // namespace

// Loading and signed out both give nullopt, but a failed sign-in state is thrown, so callers must
// be ready to catch.
std::optional<QString> signedInUserId(const AsyncValue<AuthState> &auth) {
    if (auth.isLoading)
        return std::nullopt;
    if (auth.hasError())
        std::rethrow_exception(auth.error);
    if (!auth.hasData() || !auth.data->user)
        return std::nullopt;
    return auth.data->user->id;
}

CheckoutSegments checkoutSegments(const std::optional<QString> &userId, bool isKioskMode,
                                  const std::optional<Seat> &seat, const QString &seatId) {
    CheckoutSegments segments;
    segments.user = userId ? lastSegment(*userId) : QStringLiteral("unknown");
    if (isKioskMode)
        segments.section = kiosk;
    else
        segments.section = orKiosk(seat ? lastSegment(seat->section) : QStringLiteral("unknown"));
    segments.seat = seatId == kiosk ? kiosk : orKiosk(lastSegment(seatId));
    return segments;
}

// With or without the seat prefix, "special-bruch-3" gives "bruch"; a kind outside the list gives
// nullopt.
std::optional<QString> specialBookingType(const QString &seatId) {
    static const QStringList kinds{QStringLiteral("eigenverbrauch"), QStringLiteral("personal"),
                                   QStringLiteral("bruch"),          QStringLiteral("probe"),
                                   QStringLiteral("geschenk"),       QStringLiteral("deposit")};
    QString rest = seatId;
    if (rest.startsWith(Ids::seatPrefix))
        rest = rest.mid(Ids::seatPrefix.size());
    if (!rest.startsWith(QStringLiteral("special-")))
        return std::nullopt;
    const QStringList parts = rest.split(QLatin1Char('-'));
    if (parts.size() < 2 || !kinds.contains(parts[1]))
        return std::nullopt;
    return parts[1];
}

Json specialBookingBody(const std::optional<QString> &type, const QList<LocalCartItem> &lines,
                        const QString &branchId, const StaffIdentity &staff, const CatalogueData *catalogue) {
    Json items = Json::array();
    for (const LocalCartItem &line : lines) {
        // Without a catalogue, or for a product it lacks, the line is still booked, with the
        // default tax.
        const Product *product = catalogue ? catalogue->productById(line.productId) : nullptr;
        Json item = Json::object();
        item["productId"] = line.productId.toStdString();
        item["productName"] = line.productName.toStdString();
        item["quantity"] = line.quantity;
        item["price"] = line.price;
        item["tax"] = product ? product->tax : specialBookingDefaultTax;
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["type"] = toJson(type);
    body["items"] = std::move(items);
    body["branchId"] = (QStringLiteral("/branch/") + branchId).toStdString();
    body["staffId"] = (QStringLiteral("/staff/") + staff.id).toStdString();
    body["staffName"] = staff.name.toStdString();
    body["notes"] = "";
    return body;
}

} // namespace PayRoadRules
