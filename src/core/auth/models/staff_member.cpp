/*
 * Converts a till worker between JSON and a plain value, and derives the name and initials to
 * display from the two name parts. Reading takes four texts as required and the PIN as optional.
 */
#include "core/auth/models/staff_member.h"

#include "core/utils/json_reader.h"

namespace {
// The first character as people see it: a surrogate pair stays whole.
QString firstCharacter(const QString &text) {
    if (text.isEmpty())
        return {};
    // Takes two UTF-16 units for a pair and one otherwise. The size test covers a text that is a
    // lone high surrogate, which yields that single unit.
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}
} // namespace

StaffMember StaffMember::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("StaffMember"));
    StaffMember member;
    member.id = reader.requireString(QStringLiteral("id"));
    member.firstName = reader.requireString(QStringLiteral("firstName"));
    member.lastName = reader.requireString(QStringLiteral("lastName"));
    member.emailAddress = reader.requireString(QStringLiteral("emailAddress"));
    member.posPin = reader.nullableString(QStringLiteral("posPin"));
    return member;
}

Json StaffMember::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["firstName"] = firstName.toStdString();
    json["lastName"] = lastName.toStdString();
    json["emailAddress"] = emailAddress.toStdString();
    // The key is written either way, so a missing PIN appears as null and reads back as none.
    if (posPin)
        json["posPin"] = posPin->toStdString();
    else
        json["posPin"] = nullptr;
    return json;
}

// The blank is added even beside an empty part: "" and "Muster" give " Muster".
QString StaffMember::fullName() const { return firstName + QLatin1Char(' ') + lastName; }

// "Anna" and "Muster" give "AM"; with an empty first name the result is "M".
QString StaffMember::initials() const { return firstCharacter(firstName) + firstCharacter(lastName); }
