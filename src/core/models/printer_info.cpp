/*
 * Converts a printer from and to JSON. Id, name and address must be present; a missing model or
 * port takes the default given here, which repeats the struct's own initial value, so the two
 * places have to change together.
 */
#include "core/models/printer_info.h"

#include "core/utils/json_reader.h"

PrinterInfo PrinterInfo::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("PrinterInfo"));
    PrinterInfo p;
    p.id = r.requireString(QStringLiteral("id"));
    p.name = r.requireString(QStringLiteral("name"));
    p.ipAddress = r.requireString(QStringLiteral("ipAddress"));
    p.model = r.optionalString(QStringLiteral("model"), QStringLiteral("tm-m30"));
    // Some backends write the port as 9100.0; the fraction carries no meaning.
    p.port = static_cast<int>(r.optionalTruncatedInt(QStringLiteral("port"), 9100));
    return p;
}

Json PrinterInfo::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["ipAddress"] = ipAddress.toStdString();
    j["model"] = model.toStdString();
    j["port"] = port;
    return j;
}
