// Demo backend: the business's card terminal settings. ZVT: state "zvtSettings", one entry per
// vendor, "default" for the plain request; no entry carries a password, the till uses its own
// default. Viva.com: state "vivaSettings". SumUp: state "sumUpSettings".
#include "demo_routes.h"
#include "fake_backend.h"

namespace {
const QString zvtKey = QStringLiteral("zvtSettings");
const QString vivaKey = QStringLiteral("vivaSettings");
const QString sumUpKey = QStringLiteral("sumUpSettings");

// The path is tied to a state key, not to a value: the lookup runs on every request, so settings
// changed after installation show up in the next reply. The key is captured by value because the
// parameter is gone by then, while the backend is captured by reference and has to outlive its
// routes.
void installSettingsRoute(FakeBackend &backend, const QString &path, const QString &key) {
    backend.route("GET", path, [&backend, key](const FakeRequest &) {
        const QJsonValue settings = backend.state().value(key);
        // A missing key and a value of another type both give 404. An empty object that was stored
        // still counts as settings and is returned as {}.
        if (!settings.isObject())
            return FakeResponse::error(404, QStringLiteral("Keine Einstellungen"));
        return FakeResponse::json(settings);
    });
}
} // namespace

void installZvtRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/zvt/settings"), [&backend](const FakeRequest &request) {
        QString vendor = request.query.queryItemValue(QStringLiteral("vendor"), QUrl::FullyDecoded);
        if (vendor.isEmpty())
            vendor = QStringLiteral("default");
        // An unknown vendor gets 404 and does not fall back to the "default" entry, which only
        // answers a request with a missing or empty vendor.
        const QJsonValue settings = backend.state().value(zvtKey).toObject().value(vendor);
        if (!settings.isObject())
            return FakeResponse::error(404, QStringLiteral("Keine ZVT-Einstellungen für diesen Anbieter"));
        return FakeResponse::json(settings);
    });
}

void installVivaAndSumUpRoutes(FakeBackend &backend) {
    installSettingsRoute(backend, QStringLiteral("/api/viva/settings"), vivaKey);
    installSettingsRoute(backend, QStringLiteral("/api/sumup/settings"), sumUpKey);
}

void setVivaSettings(FakeBackend &backend, const QJsonObject &settings) { backend.state().insert(vivaKey, settings); }

void setSumUpSettings(FakeBackend &backend, const QJsonObject &settings) { backend.state().insert(sumUpKey, settings); }

void setZvtSettings(FakeBackend &backend, const QString &vendor, const QJsonObject &settings) {
    // The object read here is a copy, so it has to be written back as a whole. The entries of the
    // other vendors survive that way.
    QJsonObject all = backend.state().value(zvtKey).toObject();
    all.insert(vendor, settings);
    backend.state().insert(zvtKey, all);
}

// Replaces only host and port and keeps the vendor's other fields. A vendor without an entry gets
// a new one that holds just these two.
void pointZvtSettingsAt(FakeBackend &backend, const QString &vendor, quint16 port) {
    QJsonObject settings = backend.state().value(zvtKey).toObject().value(vendor).toObject();
    settings.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    settings.insert(QStringLiteral("port"), int(port));
    setZvtSettings(backend, vendor, settings);
}
