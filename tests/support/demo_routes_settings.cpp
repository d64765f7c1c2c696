// Demo backend: POS settings per branch, company settings, the header image and payment methods.
#include "demo_routes.h"
#include "fake_backend.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace {

QString branchKeyOf(const QString &id) { return id.section(QLatin1Char('/'), -1); }

// A warm gradient, made at run time so that the repository carries no binary for it.
QByteArray heroImagePng() {
    QImage image(1200, 320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double t = double(x) / image.width();
            const double s = double(y) / image.height();
            line[x] = qRgb(int(120 + 90 * t), int(60 + 50 * (1 - s)), int(30 + 20 * s));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void installSettingsRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/settings"), [&backend](const FakeRequest &request) {
        const QString branchId = request.query.queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded);
        if (branchId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("branchId fehlt"));
        for (const QJsonValue &settings : backend.state().value(QStringLiteral("posSettings")).toArray()) {
            if (branchKeyOf(settings[QStringLiteral("branchId")].toString()) == branchKeyOf(branchId))
                return FakeResponse::json(settings);
        }
        return FakeResponse::error(404, QStringLiteral("Keine Einstellungen für diesen Standort"));
    });

    backend.route("GET", QStringLiteral("/api/pos/company-settings"), [&backend](const FakeRequest &) {
        return FakeResponse::json(backend.state().value(QStringLiteral("companySettings")));
    });

    backend.route("GET", QStringLiteral("/api/pos/hero-image"), [&backend](const FakeRequest &) {
        return FakeResponse::json(backend.state().value(QStringLiteral("heroImage")));
    });

    backend.route("GET", QStringLiteral("/api/pos/hero-image/image"), [](const FakeRequest &) {
        static const QByteArray png = heroImagePng();
        return FakeResponse::bytes(png, "image/png");
    });

    backend.route("GET", QStringLiteral("/api/pos/payments"), [&backend](const FakeRequest &) {
        return FakeResponse::json(QJsonObject{
            {QStringLiteral("payments"), backend.state().value(QStringLiteral("paymentMethods"))}});
    });
}
