#include "core/providers/staff_provider.h"

#include "core/network/api_client.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"

#include <QUrl>

StaffProvider::StaffProvider(ApiClient &client)
    : _cache([&client](const QString &branchId) { return load(client, branchId); }) {}

QString StaffProvider::staffPath(const QString &branchId) {
    // The key comes from the session, which took it from the backend: encoded all the same, so
    // that no odd character can reach another path.
    return QStringLiteral("/api/pos/staff/") +
           QString::fromLatin1(QUrl::toPercentEncoding(Ids::branchKey(branchId)));
}

QCoro::Task<StaffList> StaffProvider::load(ApiClient &client, QString branchId) {
    const HttpReply reply = co_await client.get(staffPath(branchId));
    const JsonReader reader(reply.data, QStringLiteral("staff"));
    StaffList staff;
    for (const Json &element : reader.requireArray(QStringLiteral("staff")))
        staff.append(StaffMember::fromJson(element));
    co_return staff;
}
