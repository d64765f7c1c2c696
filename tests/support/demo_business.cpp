// The demo backend's business: the fixtures the tests read, with the demo's own data laid over
// them, moved to the day and time the demo starts.
#include "demo_routes.h"
#include "fake_backend.h"

bool loadDemoBusiness(FakeBackend &backend, const QString &dataFolder, const QDateTime &now) {
    if (!backend.loadFixtures() || !backend.loadFixtures(dataFolder))
        return false;
    anchorDemoDates(backend, now.toLocalTime().date());
    signDemoInvoices(backend.state());
    anchorDemoPreOrders(backend, now);
    anchorDemoCarts(backend, now);
    return true;
}
