/*
 * Reads the per-payment, per-tax, per-staff and per-category lines of a closing. Each fromJson
 * passes its accepted key names, in order of preference, to readString, readCount or readAmount;
 * these let firstPresent pick one key and then read it strictly.
 */
#include "core/models/closing_summaries.h"

#include "core/utils/json_reader.h"

#include <optional>

namespace {

// Stands in for a payment method, staff member or category that comes without a name.
const QString unknownName = QStringLiteral("Unbekannt");

// The first of the keys that is present and not null decides; the later ones are not looked at.
std::optional<QString> firstPresent(const JsonReader &reader, std::initializer_list<const char *> keys) {
    // With "orderCount" null and "count" 3 the result is "count", so 3 is read. With "orderCount"
    // as text the read fails, even if "count" holds a good number.
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        if (reader.has(name))
            return name;
    }
    return std::nullopt;
}

QString readString(const JsonReader &reader, std::initializer_list<const char *> keys) {
    const auto key = firstPresent(reader, keys);
    // The key is known to hold a value here, so requireString can fail only on its type.
    return key ? reader.requireString(*key) : unknownName;
}

qint64 readCount(const JsonReader &reader, std::initializer_list<const char *> keys) {
    const auto key = firstPresent(reader, keys);
    return key ? reader.requireInt(*key) : 0;
}

double readAmount(const JsonReader &reader, std::initializer_list<const char *> keys) {
    const auto key = firstPresent(reader, keys);
    return key ? reader.requireDouble(*key) : 0.0;
}

} // namespace

ClosingPaymentSummary ClosingPaymentSummary::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("ClosingPaymentSummary"));
    // Filled by position, so the order must match the struct's members.
    return {readString(reader, {"paymentMethodName", "paymentMethod"}),
            readCount(reader, {"orderCount", "count"}),
            readAmount(reader, {"totalAmount", "amount"})};
}

ClosingTaxSummary ClosingTaxSummary::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("ClosingTaxSummary"));
    return {readAmount(reader, {"rate"}), readAmount(reader, {"amount"})};
}

ClosingStaffSummary ClosingStaffSummary::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("ClosingStaffSummary"));
    return {readString(reader, {"staffName"}), readCount(reader, {"orderCount"}),
            readAmount(reader, {"totalRevenue"})};
}

ClosingCategorySummary ClosingCategorySummary::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("ClosingCategorySummary"));
    return {readString(reader, {"categoryName"}), readCount(reader, {"totalQuantity"}),
            readAmount(reader, {"totalRevenue"})};
}
