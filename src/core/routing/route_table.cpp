/*
 * Resolves a location text to the screen that shows it. The text is first split into a raw path,
 * decoded segments and a query; then the patterns are tried from top to bottom and the first fit
 * wins. The chosen route's own functions turn path parameters and query into screen arguments and,
 * for some routes, a page key. The table is built once and never changes, so a result depends on
 * the location text alone.
 */
#include "core/routing/route_table.h"

#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <functional>

namespace {

struct Location {
    QString path;
    QStringList segments; // percent-decoded
    QUrlQuery query;

    // Keeps a missing key (no value) apart from a key with an empty value (an empty string). Full
    // decoding turns "%26" back into "&", which undoes the encoding done by RoutePaths::segment.
    std::optional<QString> queryValue(const QString &key) const {
        if (!query.hasQueryItem(key))
            return std::nullopt;
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
    QString queryText(const QString &key) const { return queryValue(key).value_or(QString()); }
};

using Params = QHash<QString, QString>;
using ArgumentBuilder = std::function<QVariantMap(const Params &, const Location &)>;

struct Route {
    QString name;
    QString pattern;
    QString screen; // path of the view under the module
    ArgumentBuilder arguments;
    // May be an empty function, and may also return no value; in both cases match falls back to
    // the path as the key.
    std::function<std::optional<QString>(const Params &, const Location &)> pageKey;
};

QVariantMap noArguments(const Params &, const Location &) { return {}; }

// The names are captured by copy because the returned function lives on in the static table after
// this call has ended. A name that the pattern does not define gives an empty string, not an
// error, so names here and in the pattern must agree.
ArgumentBuilder pathArguments(const QStringList &names) {
    return [names](const Params &params, const Location &) {
        QVariantMap map;
        for (const QString &name : names)
            map.insert(name, params.value(name));
        return map;
    };
}

// Filled on the first call and shared from then on. "checkout" and "checkout-qr" begin with the
// same segment but have five and two segments, so neither can catch the other's locations. A new
// pattern with the same number of segments as an existing one needs a check for overlap, since the
// earlier entry wins.
const QList<Route> &routes() {
    static const QList<Route> table = {
        {"server-setup", "/server-setup", "features/server_setup/ServerSetupScreen.qml", noArguments, {}},
        {"login", "/login", "features/login/LoginScreen.qml", noArguments, {}},
        {"select-branch", "/select-branch", "features/branch_selection/BranchSelectionScreen.qml", noArguments, {}},
        {"select-staff", "/select-staff", "features/staff_selection/StaffSelectionScreen.qml", noArguments, {}},
        {"admin-webview", "/admin-webview", "features/admin/AdminWebViewScreen.qml", noArguments, {}},
        {"map", "/map/:branchId", "features/table_map/TableMapScreen.qml", pathArguments({"branchId"}), {}},
        {"order", "/order/:branchId/:seatId", "features/order/OrderScreen.qml",
         pathArguments({"branchId", "seatId"}),
         // A new refresh value makes a fresh order screen even for the same seat.
         [](const Params &params, const Location &location) -> std::optional<QString> {
             const auto refresh = location.queryValue("refresh");
             if (!refresh)
                 return std::nullopt;
             // Branch "mitte", seat "t1" and refresh "5" give "order_mitte_t1_5". Without a
             // refresh value the key is the path, so going back to the same seat keeps its page.
             return "order_" + params.value("branchId") + "_" + params.value("seatId") + "_" + *refresh;
         }},
        {"checkout", "/checkout/:branch/:user/:section/:seat", "features/checkout/CheckoutScreen.qml",
         [](const Params &params, const Location &location) {
             // User and section must be in the path for the pattern to fit, but they are not
             // handed to the screen.
             return QVariantMap{{"branch", params.value("branch")},
                                {"seat", params.value("seat")},
                                {"split", RouteTable::parseSplit(location.queryValue("split"))}};
         },
         {}},
        {"checkout-qr", "/checkout/qr", "features/checkout/CheckoutQrScreen.qml",
         [](const Params &, const Location &location) {
             // Missing query values do not stop the match: the texts arrive empty and the amount
             // as 0.
             return QVariantMap{{"branchId", location.queryText("branchId")},
                                {"invoice", location.queryText("invoice")},
                                {"hash", location.queryText("hash")},
                                {"amount", RouteTable::parseAmount(location.queryValue("amount"))}};
         },
         {}},
        {"orders", "/orders/:branchId", "features/orders/OrdersScreen.qml", pathArguments({"branchId"}), {}},
        {"closing", "/closing/:branchId", "features/closing/ClosingScreen.qml", pathArguments({"branchId"}), {}},
        {"shift-closure", "/shift-closure/:branchId", "features/shift_closure/ShiftClosureScreen.qml",
         pathArguments({"branchId"}), {}},
        {"expenses", "/expenses/:branchId", "features/expenses/ExpensesScreen.qml", pathArguments({"branchId"}), {}},
        {"monitor", "/monitor/:branchId", "features/kitchen_monitor/KitchenMonitorScreen.qml",
         pathArguments({"branchId"}), {}},
        {"settings", "/settings", "features/settings/UnifiedSettingsScreen.qml", noArguments, {}},
    };
    return table;
}

// No value means the pattern does not fit; an empty map means it fits and has no placeholders.
// "/order/:branchId/:seatId" against the segments "mitte" and "/seat/t1" after "order" gives
// branchId "mitte" and seatId "/seat/t1". Fixed parts must be equal, including case.
std::optional<Params> matchPattern(const QString &pattern, const QStringList &segments) {
    const QStringList parts = pattern.split('/', Qt::SkipEmptyParts);
    if (parts.size() != segments.size())
        return std::nullopt;
    Params params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].startsWith(':')) {
            if (segments[i].isEmpty())
                return std::nullopt;
            params.insert(parts[i].mid(1), segments[i]);
        } else if (parts[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return params;
}

Location parseLocation(const QString &text) {
    Location location;
    // The query is cut off first, so a "/" inside a query value never counts as a path separator.
    const qsizetype queryStart = text.indexOf('?');
    const QString rawPath = queryStart < 0 ? text : text.left(queryStart);
    if (queryStart >= 0)
        location.query = QUrlQuery(text.mid(queryStart + 1));
    location.path = rawPath.isEmpty() ? QStringLiteral("/") : rawPath;
    // Segments are split before decoding, so an encoded "/" stays inside its segment.
    const QStringList rawSegments = rawPath.split('/', Qt::SkipEmptyParts);
    for (const QString &segment : rawSegments)
        location.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    // The size check leaves out "/" itself, which keeps zero segments and so fits no pattern in
    // the table.
    if (rawPath.endsWith('/') && rawPath.size() > 1)
        location.segments.append(QString()); // "/map/" has an empty last segment and matches nothing
    return location;
}

} // namespace

namespace RouteTable {

std::optional<RouteMatch> match(const QString &locationText) {
    const Location location = parseLocation(locationText);
    // Splitting drops empty parts, so "map/mitte" would otherwise fit just like "/map/mitte".
    if (!location.path.startsWith('/'))
        return std::nullopt;
    for (const Route &route : routes()) {
        const std::optional<Params> params = matchPattern(route.pattern, location.segments);
        if (!params)
            continue;
        RouteMatch match;
        match.name = route.name;
        match.path = location.path;
        match.location = locationText;
        match.arguments = route.arguments(*params, location);
        // Calling an empty std::function throws, so routes without a key function are sorted out
        // here.
        const std::optional<QString> key = route.pageKey ? route.pageKey(*params, location) : std::nullopt;
        // The path is still encoded and has no query, so locations that differ only in the query
        // are one page unless the route builds its own key.
        match.pageKey = key.value_or(location.path);
        match.screenUrl = QStringLiteral("qrc:/Kelvarion/Pos/") + route.screen;
        return match;
    }
    return std::nullopt;
}

// A missing value compares unequal to any text, so it gives false, as do "True" and "1".
bool parseSplit(const std::optional<QString> &value) { return value == QStringLiteral("true"); }

double parseAmount(const std::optional<QString> &value) {
    if (!value)
        return 0;
    bool ok = false;
    // Parsing follows the C locale: "12.50" gives 12.5, while "12,50" fails and ends as 0.
    const double amount = value->trimmed().toDouble(&ok);
    // "nan" or "inf" would poison every sum the payment screen makes.
    return ok && std::isfinite(amount) ? amount : 0;
}

} // namespace RouteTable
