/*
 * Converts the signed-in account and its branches between JSON and plain values. The branch list
 * is the only optional part, and both directions keep "no list" apart from "an empty list".
 */
#include "core/auth/models/user.h"

#include "core/utils/json_reader.h"

UserBranch UserBranch::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("UserBranch"));
    // Filled by position, so the order must match the members: both are QString, and a swap would
    // still compile.
    return {reader.requireString(QStringLiteral("id")), reader.requireString(QStringLiteral("name"))};
}

Json UserBranch::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    return json;
}

User User::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("User"));
    User user;
    user.id = reader.requireString(QStringLiteral("id"));
    user.email = reader.requireString(QStringLiteral("email"));
    user.firstName = reader.requireString(QStringLiteral("firstName"));
    user.lastName = reader.requireString(QStringLiteral("lastName"));
    user.role = reader.requireString(QStringLiteral("role"));
    // Without a list the member stays unset, while [] gives a list that is set but empty.
    // AuthState::needsBranchSelection asks for a choice in neither case.
    if (reader.has(QStringLiteral("branches"))) {
        QList<UserBranch> branches;
        // An entry that cannot be read fails the whole account; it is not skipped.
        for (const Json &branch : reader.requireArray(QStringLiteral("branches")))
            branches.append(UserBranch::fromJson(branch));
        user.branches = std::move(branches);
    }
    return user;
}

Json User::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["email"] = email.toStdString();
    json["firstName"] = firstName.toStdString();
    json["lastName"] = lastName.toStdString();
    json["role"] = role.toStdString();
    if (branches) {
        Json list = Json::array();
        for (const UserBranch &branch : *branches)
            list.push_back(branch.toJson());
        json["branches"] = std::move(list);
    } else {
        // Null rather than [], which would read back as an empty list and no longer equal this
        // user.
        json["branches"] = nullptr;
    }
    return json;
}
