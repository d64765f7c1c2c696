/*
 * Joins the zip and city fields of a JSON branch record into one line, treating a missing, null or
 * blank field as absent.
 */
#include "core/services/printing/receipt_city_line.h"

namespace {

QString textOf(const Json &record, const char *key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).trimmed();
    // Other JSON types are taken as their JSON text, so the number 1010 becomes "1010".
    return QString::fromUtf8(JsonText::dump(*it)).trimmed();
}

} // namespace

QString buildCityLine(const Json &branch) {
    if (!branch.is_object())
        return {};
    const QString zip = textOf(branch, "zip");
    const QString city = textOf(branch, "city");
    if (zip.isEmpty())
        return city;
    if (city.isEmpty())
        return zip;
    return zip + QLatin1Char(' ') + city;
}
