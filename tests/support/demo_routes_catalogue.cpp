/*
 * Serves the catalogue object straight from the backend's state, read anew on each request.
 */
#include "demo_routes.h"

#include "fake_backend.h"

void installCatalogueRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/catalog"), [&backend](const FakeRequest &) {
        return FakeResponse::json(backend.state().value(QStringLiteral("catalog")).toObject());
    });
}
