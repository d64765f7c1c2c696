#include "demo_routes.h"
#include "fake_backend.h"

#include <QFile>

// The company logo of the receipts. Printers fetch it without the installation's token.
void installPrintingRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/company-logo"), [](const FakeRequest &) {
        QFile logo(QStringLiteral(":/assets/bon-logo.png"));
        if (!logo.open(QIODevice::ReadOnly))
            return FakeResponse::error(404, QStringLiteral("Kein Logo hinterlegt"));
        return FakeResponse::bytes(logo.readAll(), "image/png");
    });
    backend.allowWithoutToken(QStringLiteral("/api/pos/company-logo"));
}
