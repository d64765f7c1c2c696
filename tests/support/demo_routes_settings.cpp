// Demo backend: POS settings per branch, company settings, the header image and payment methods.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QJsonArray>

namespace {

// A dining room at night, out of focus: a warm gradient with soft lights, made at run time so
// that the repository carries no binary for it. Large enough to cover a landscape or portrait till.
QByteArray heroImagePng() {
    // A new QImage holds undefined pixels, so the gradient has to fill the whole square before the
    // lights are blended over it. The format has no transparency, which keeps the picture opaque.
    QImage image(1600, 1600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient room(0, 0, image.width(), image.height());
    room.setColorAt(0.0, QColor(92, 52, 28));
    room.setColorAt(0.55, QColor(58, 30, 20));
    room.setColorAt(1.0, QColor(24, 14, 12));
    painter.fillRect(image.rect(), room);
    quint32 seed = 20261214; // the same lights at every start
    // A small linear congruential generator: the unsigned product wraps at 32 bits, which is well
    // defined. The low eight bits are dropped because they repeat in short cycles. The result lies
    // between 0 and range - 1, so range must be above zero.
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(range));
    };
    for (int i = 0; i < 70; ++i) {
        const QPointF centre(next(image.width()), next(image.height()));
        // Radii run from 30 to 139 pixels.
        const qreal radius = 30 + next(110);
        QRadialGradient light(centre, radius);
        const QColor warm = QColor::fromHsv(20 + next(30), 120 + next(100), 255);
        // Both stops use the same colour and only the opacity falls, from 120 to 199 in the middle
        // down to 0 at the rim. This gives each light a soft edge instead of a visible disc.
        light.setColorAt(0.0, QColor(warm.red(), warm.green(), warm.blue(), 120 + next(80)));
        light.setColorAt(1.0, QColor(warm.red(), warm.green(), warm.blue(), 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawEllipse(centre, radius, radius);
    }
    // Painting has to be finished before the image is encoded below.
    painter.end();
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
        // A missing branchId is a faulty request (400), while a branch without settings is a 404
        // further down; no default settings are made up.
        if (branchId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("branchId fehlt"));
        for (const QJsonValue &settings : backend.state().value(QStringLiteral("posSettings")).toArray()) {
            // Both ids are reduced by demoIdKey, so they are compared in the same form. The first
            // matching entry wins.
            if (demoIdKey(settings[QStringLiteral("branchId")].toString()) == demoIdKey(branchId))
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
        // Drawn at the first request and kept for the life of the process; later requests get the
        // same bytes without painting again.
        static const QByteArray png = heroImagePng();
        return FakeResponse::bytes(png, "image/png");
    });

    backend.route("GET", QStringLiteral("/api/pos/payments"), [&backend](const FakeRequest &) {
        return FakeResponse::json(QJsonObject{
            {QStringLiteral("payments"), backend.state().value(QStringLiteral("paymentMethods"))}});
    });
}
