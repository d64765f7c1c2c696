#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// A branch the signed-in account may open.
struct UserBranch {
    QString id;
    QString name;

    static UserBranch fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserBranch &) const = default;
};

// The signed-in account of the business.
struct User {
    QString id;
    QString email;
    QString firstName;
    QString lastName;
    QString role;
    std::optional<QList<UserBranch>> branches; // absent or null: no list at all (not an empty one)

    static User fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const User &) const = default;
};
