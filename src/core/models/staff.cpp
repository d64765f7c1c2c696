/*
 * Reads and writes staff members as JSON and derives their initials for display.
 */
#include "core/models/staff.h"

#include "core/models/model_json.h"

using namespace ModelJson;

QString Staff::initials() const {
    // Trimming comes first so that a leading blank is not taken as the letter: " anna" and "Berg"
    // give "AB", an empty first name and "Berg" give "B".
    const QString result = (firstName.trimmed().left(1) + lastName.trimmed().left(1)).toUpper();
    return result.isEmpty() ? QStringLiteral("?") : result;
}

Staff Staff::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Staff"));
    Staff staff;
    staff.id = r.requireString(QStringLiteral("id"));
    staff.firstName = r.optionalString(QStringLiteral("firstName"));
    staff.lastName = r.optionalString(QStringLiteral("lastName"));
    return staff;
}

Json Staff::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["firstName"] = value(firstName);
    out["lastName"] = value(lastName);
    return out;
}
