#include "core/models/pos_settings.h"

#include "core/utils/json_reader.h"

namespace {

// A printer that is there must parse: one without its address fails the whole settings instead of
// passing as no printer.
std::optional<PrinterInfo> optionalPrinter(const JsonReader &r, const QString &key) {
    if (!r.has(key))
        return std::nullopt;
    return PrinterInfo::fromJson(r.value(key));
}

Json nullablePrinter(const std::optional<PrinterInfo> &printer) {
    return printer ? printer->toJson() : Json(nullptr);
}

} // namespace

POSSettings POSSettings::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("POSSettings"));
    POSSettings s;
    s.id = r.nullableString(QStringLiteral("id"));
    s.branchId = r.requireString(QStringLiteral("branchId"));
    s.monitorEnabled = r.requireBool(QStringLiteral("monitorEnabled"));
    s.orderOutputMode = r.nullableString(QStringLiteral("orderOutputMode"));
    s.kitchenPrinter = optionalPrinter(r, QStringLiteral("kitchenPrinter"));
    s.barPrinter = optionalPrinter(r, QStringLiteral("barPrinter"));
    return s;
}

POSSettings POSSettings::fallback(const QString &branchId) {
    POSSettings s;
    s.branchId = branchId;
    // With the mode left unset this switch decides, so effective gives "monitor-only" and neither
    // slip road prints.
    s.monitorEnabled = true;
    s.isFallback = true;
    return s;
}

Json POSSettings::toJson() const {
    Json j = Json::object();
    j["id"] = ::toJson(id);
    j["branchId"] = branchId.toStdString();
    j["monitorEnabled"] = monitorEnabled;
    j["orderOutputMode"] = ::toJson(orderOutputMode);
    j["kitchenPrinter"] = nullablePrinter(kitchenPrinter);
    j["barPrinter"] = nullablePrinter(barPrinter);
    return j;
}
