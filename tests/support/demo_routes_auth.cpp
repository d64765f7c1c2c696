#include "demo_routes.h"
#include "fake_backend.h"

#include <QJsonArray>

namespace {

// The demo account whose user name and password match, or an empty object.
QJsonObject findAccount(const QJsonObject &state, const QString &username, const QString &password) {
    for (const QJsonValue &entry : state.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = entry.toObject();
        if (account.value(QStringLiteral("username")).toString() == username &&
            account.value(QStringLiteral("password")).toString() == password)
            return account;
    }
    return {};
}

QJsonObject findUser(const QJsonObject &state, const QString &userId) {
    for (const QJsonValue &entry : state.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject user = entry.toObject().value(QStringLiteral("user")).toObject();
        if (!userId.isEmpty() && user.value(QStringLiteral("id")).toString() == userId)
            return user;
    }
    return {};
}

} // namespace

// Sign-in of the demo accounts. Requests carry only the installation's token, so the backend
// remembers the account of the last successful login as this installation's session; "/me"
// answers it, or 401 when nobody has signed in since the backend started.
void installAuthRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/pos/login"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QJsonObject account = findAccount(backend.state(), body.value(QStringLiteral("username")).toString(),
                                                body.value(QStringLiteral("password")).toString());
        if (account.isEmpty())
            return FakeResponse::error(401, QStringLiteral("Invalid credentials"));
        const QJsonObject user = account.value(QStringLiteral("user")).toObject();
        backend.state().insert(QStringLiteral("sessionUserId"), user.value(QStringLiteral("id")));
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("user"), user}});
    });
    backend.route("GET", QStringLiteral("/api/pos/me"), [&backend](const FakeRequest &) {
        const QJsonObject user =
            findUser(backend.state(), backend.state().value(QStringLiteral("sessionUserId")).toString());
        if (user.isEmpty())
            return FakeResponse::error(401, QStringLiteral("Not signed in"));
        return FakeResponse::json(QJsonObject{{QStringLiteral("user"), user}});
    });
}
