#include "app/unsettled_roads.h"

#include "core/app_services.h"
#include "core/services/unsettled_requests.h"

void startUnsettledRoads(AppServices &services) {
    UnsettledRequests &record = services.unsettledRequests();
    record.load();
}
