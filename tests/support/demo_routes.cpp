/*
 * Assembles the demo backend on one FakeBackend: it answers the health check itself and passes the
 * backend to an install function for each area. They share that backend's state, so what a route
 * of one area stores is there for the routes of another.
 */
#include "demo_routes.h"

#include "fake_backend.h"

void installDemoRoutes(FakeBackend &backend) {
    // The reply is fixed and reads no state, so it shows only that the backend answers.
    backend.route("GET", QStringLiteral("/api/health"),
                  [](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"status", "ok"}}); });
    // Lets a client check for the backend before it has a token.
    backend.allowWithoutToken(QStringLiteral("/api/health"));
    backend.allowWithoutToken(QStringLiteral("/api"));
    installSettingsRoutes(backend);
    installCheckoutRoutes(backend);
    installCustomerRoutes(backend);
    installAuthRoutes(backend);
    installCatalogueRoutes(backend);
    installCartRoutes(backend);
    installSeatPresenceRoutes(backend);
    installBonierProtokollRoutes(backend);
    installPrintingRoutes(backend);
    installTimeTrackingRoutes(backend);
    installPrinterSelectionRoutes(backend);
    installStaffRoutes(backend);
    installPreOrderRoutes(backend);
    installPreOrderCartRoutes(backend);
    installMapRoutes(backend);
    installZvtRoutes(backend);
    installVivaAndSumUpRoutes(backend);
    installClosingRoutes(backend);
    installShiftClosureRoutes(backend);
    installExpenseRoutes(backend);
    installSpecialSaleRoutes(backend);
    installOrderHistoryRoutes(backend);
    installQrOrderDemoRoutes(backend);
    installReceiptPortalRoutes(backend);
}
