/*
 * Converts a branch record from and to JSON. Reading needs only id and name, and the other fields
 * fall back to defaults. Writing puts out every field, so a record read with keys missing is
 * written back with the defaults filled in.
 */
#include "core/models/branch.h"

#include "core/models/model_json.h"

using namespace ModelJson;

Branch Branch::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Branch"));
    Branch branch;
    branch.id = r.requireString(QStringLiteral("id"));
    branch.name = r.requireString(QStringLiteral("name"));
    branch.address = r.optionalString(QStringLiteral("address"));
    branch.zip = r.optionalString(QStringLiteral("zip"));
    branch.city = r.optionalString(QStringLiteral("city"));
    // A missing flag reads as false: a record of just id and name is neither default, storage nor
    // kiosk.
    branch.isDefault = r.optionalBool(QStringLiteral("isDefault"), false);
    branch.isStorage = r.optionalBool(QStringLiteral("isStorage"), false);
    branch.isKioskMode = r.optionalBool(QStringLiteral("isKioskMode"), false);
    return branch;
}

// The keys must match those in fromJson, or a written branch would not read back equal.
Json Branch::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["address"] = value(address);
    out["zip"] = value(zip);
    out["city"] = value(city);
    out["isDefault"] = value(isDefault);
    out["isStorage"] = value(isStorage);
    out["isKioskMode"] = value(isKioskMode);
    return out;
}
