/*
 * Converts a section from and to JSON. No key is required on reading, yet one of the wrong type
 * still fails the section. toJson writes the five plain fields in every case, but the room group,
 * its name and the color only when they are set.
 */
#include "core/models/section.h"

#include "core/models/model_json.h"

using namespace ModelJson;

Section Section::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Section"));
    Section section;
    section.id = r.optionalString(QStringLiteral("id"));
    section.name = r.optionalString(QStringLiteral("name"));
    section.shortcut = r.optionalString(QStringLiteral("shortcut"));
    section.branch = r.optionalString(QStringLiteral("branch"));
    // A section sent without this key counts as active, so it takes an explicit false to make it
    // inactive.
    section.active = r.optionalBool(QStringLiteral("active"), true);
    section.roomGroup = r.nullableString(QStringLiteral("roomGroup"));
    section.roomGroupName = r.nullableString(QStringLiteral("roomGroupName"));
    section.color = r.nullableString(QStringLiteral("color"));
    return section;
}

Json Section::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["shortcut"] = value(shortcut);
    out["branch"] = value(branch);
    out["active"] = value(active);
    putIfSet(out, "roomGroup", roomGroup);
    putIfSet(out, "roomGroupName", roomGroupName);
    putIfSet(out, "color", color);
    return out;
}
