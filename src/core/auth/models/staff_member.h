#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A member of a branch's staff who works at the till. The POS PIN stays in C++: it is compared
// by the PIN dialogs and never shown, logged or stored.
struct StaffMember {
    QString id;
    QString firstName;
    QString lastName;
    QString emailAddress;
    std::optional<QString> posPin; // none when the member has no POS PIN

    static StaffMember fromJson(const Json &json);
    Json toJson() const;

    // First and last name joined by one blank, the parts as sent.
    QString fullName() const;
    // The first character of each name; an empty part adds nothing.
    QString initials() const;

    bool operator==(const StaffMember &) const = default;
};
