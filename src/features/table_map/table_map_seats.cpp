/*
 * Turns the branch's cached map data into a flat seat list. When the screen starts, it subscribes
 * to the provider, requests a read and fills the list from what the cache already holds. Later
 * changes for this branch's key run the same rebuild, which replaces both seats and error text
 * before signalling.
 */
#include "features/table_map/table_map_seats.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/models/map_data.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/utils/detached.h"

QString TableMapSeats::branchId() const {
    return page() ? page()->argument(QStringLiteral("branchId")).toString() : QString();
}

void TableMapSeats::start() {
    MapDataProvider &provider = services().mapDataProvider();
    connect(provider.notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        if (key == branchId())
            update();
    });
    // Provider and branch id are parameters, not captures, because the coroutine frame outlives
    // the temporary lambda. A failed read is swallowed here; update() takes its error text from
    // the cached value.
    runDetached(
        [](MapDataProvider &provider, QString branchId) -> QCoro::Task<> {
            try {
                co_await provider.read(branchId);
            } catch (...) {
            }
        }(provider, branchId()),
        QStringLiteral("TableMap"));
    update();
}

void TableMapSeats::update() {
    const AsyncValue<MapDataProvider::Value> value = services().mapDataProvider().peek(branchId());
    _seats.clear();
    if (value.data && *value.data) {
        // The route gets the part of the id after the last slash: "a/b/7" gives "7", and an id
        // without a slash stays whole.
        for (const Seat &seat : (*value.data)->seats)
            _seats.append(QVariantMap{{QStringLiteral("name"), seat.name},
                                      {QStringLiteral("location"),
                                       RoutePaths::order(branchId(), seat.id.section(QLatin1Char('/'), -1))}});
    }
    _errorText = value.hasError() ? caughtErrorText(value.error) : QString();
    emit changed();
}
