#include "app/unsettled_roads.h"

#include "core/app_services.h"
#include "core/services/unsettled_requests.h"
#include "shared/cart/table_move_check.h"

void startUnsettledRoads(AppServices &services) {
    UnsettledRequests &record = services.unsettledRequests();
    record.load();
    // Whole-table moves ("Umbuchen") of the order screen and the table map.
    TableMoveCheck::startRoad(services);
}
