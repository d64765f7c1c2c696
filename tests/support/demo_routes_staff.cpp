#include "demo_routes.h"
#include "fake_backend.h"

#include <QJsonArray>

// GET /api/pos/staff/:branch: the staff of the branch with that key (state "staff", each entry
// naming its branch key), in fixture order. An unknown branch has no staff.
void installStaffRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/staff/:branch"), [&backend](const FakeRequest &request) {
        const QString branch = request.params.value(QStringLiteral("branch"));
        QJsonArray staff;
        for (const QJsonValue &entry : backend.state().value(QStringLiteral("staff")).toArray()) {
            QJsonObject member = entry.toObject();
            if (member.value(QStringLiteral("branch")).toString() != branch)
                continue;
            member.remove(QStringLiteral("branch"));
            staff.append(member);
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("staff"), staff}});
    });
}
