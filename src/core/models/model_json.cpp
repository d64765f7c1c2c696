/*
 * Integer readers that narrow the reader's 64-bit numbers to int, plus small helpers for booleans
 * and string lists.
 */
#include "core/models/model_json.h"

#include <limits>

namespace ModelJson {

namespace {
int narrowed(const JsonReader &reader, const QString &key, qint64 number) {
    // Compared while still 64 bits wide, since the cast would lose the excess: 3000000000 is above
    // 2147483647 and is reported under its key.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        reader.fail(key, QStringLiteral("integer out of range"));
    return int(number);
}
} // namespace

int requireInt(const JsonReader &reader, const QString &key) {
    return narrowed(reader, key, reader.requireInt(key));
}

int optionalInt(const JsonReader &reader, const QString &key, int fallback) {
    // The fallback covers only a missing or null key; an out-of-range number still fails.
    return nullableInt(reader, key).value_or(fallback);
}

std::optional<int> nullableInt(const JsonReader &reader, const QString &key) {
    const std::optional<qint64> number = reader.nullableInt(key);
    if (!number)
        return std::nullopt;
    return narrowed(reader, key, *number);
}

std::optional<bool> nullableBool(const JsonReader &reader, const QString &key) { return reader.nullableBool(key); }

Json stringList(const QStringList &values) {
    Json out = Json::array();
    for (const QString &v : values)
        out.push_back(v.toStdString());
    return out;
}

} // namespace ModelJson
