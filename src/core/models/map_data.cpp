/*
 * Assembles the map data from one JSON object by handing each part to its own record type, and
 * writes it back under the same keys.
 */
#include "core/models/map_data.h"

#include "core/models/model_json.h"

using namespace ModelJson;

MapData MapData::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("MapData"));
    MapData data;
    data.branch = Branch::fromJson(r.requireObject(QStringLiteral("branch")));
    data.sections = readList<Section>(r.requireArray(QStringLiteral("sections")));
    // The bulk of the body.
    data.seats = readListOnce<Seat>(r.requireArray(QStringLiteral("seats")));
    data.carts = readListOnce<Cart>(r.requireArray(QStringLiteral("carts")));
    // Staff and floor plan lines may be missing from the reply; the four parts above must be
    // present.
    data.staff = readList<Staff>(r.optionalArray(QStringLiteral("staff")));
    data.floorPlanLines = readList<FloorPlanLine>(r.optionalArray(QStringLiteral("floorPlanLines")));
    return data;
}

MapData MapData::fromBody(const QByteArray &body) {
    MapData data = fromJson(JsonDocument::parse(body).root());
    // Called only to build the index, hence the unused result. It is made from data.carts, so it
    // must come after the read.
    data.seatCarts();
    return data;
}

Json MapData::toJson() const {
    Json out = Json::object();
    out["branch"] = branch.toJson();
    out["sections"] = value(sections);
    out["seats"] = value(seats);
    out["carts"] = value(carts);
    out["staff"] = value(staff);
    out["floorPlanLines"] = value(floorPlanLines);
    return out;
}
