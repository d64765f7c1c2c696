#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One location resolved to a route.
struct RouteMatch {
    QString name;       // "order", "map", ...
    QString path;       // the matched location: the path without query
    QString location;   // path and query as navigated to
    QVariantMap arguments;
    QString pageKey;    // equal keys mean the same page: its screen and state are kept
    QString screenUrl;  // the QML view built for the route
};

// Every location of the program, in match order, with the arguments each screen receives.
namespace RouteTable {

// The route's match, or none when no route fits the location's path.
std::optional<RouteMatch> match(const QString &location);

// Query values as the screens receive them.
bool parseSplit(const std::optional<QString> &value);  // exactly "true"
double parseAmount(const std::optional<QString> &value); // a finite decimal number, else 0

} // namespace RouteTable
