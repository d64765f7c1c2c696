#pragma once

#include "core/providers/map_data_provider.h"
#include "shared/widgets/screen_link.h"

#include <QCoroTask>
#include <QString>

// The table map as its pre-order list, its QR orders and its seat actions see it: the branch,
// the data of its last build, whether it is in use, and the few things a part asks of it. The
// parts reach it through a ScreenLink.
class TableMapView {
public:
    virtual ~TableMapView() = default;

    virtual QString branchId() const = 0;
    // The map data of the last build with data (none before).
    virtual const MapDataProvider::Value &mapData() const = 0;
    // Bound, and its page still on the stack in use: only then may a part change or show anything.
    virtual bool active() const = 0;
    // A choice of a part changed what the map shows: it builds again from the data it holds.
    virtual void rebuild() = 0;
    // A choice of staff kept in the view-state preferences; a failed write is not reported.
    virtual void writePreference(const QString &key, const QString &value) = 0;
    // Navigation through the map's page (dropped once the page has left the stack).
    virtual void goTo(const QString &location) = 0;
    // A part's task run as one of the map's own: it counts until it ends, and a failure it lets
    // escape is logged under the map's name.
    virtual void runPartTask(QCoro::Task<> task) = 0;
};

// The map while it is active, else null. A part is a child of its map, so while this finds the
// map the part is there too.
inline TableMapView *activeMap(const ScreenLink<TableMapView> &link) {
    TableMapView *map = link.ifExists();
    return map && map->active() ? map : nullptr;
}
