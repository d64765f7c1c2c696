#include "core/utils/json_reader.h"

#include <cmath>
#include <limits>

namespace {
const Json &emptyArray() {
    static const Json value = Json::array();
    return value;
}
} // namespace

QString jsonString(JsonValue value, const QString &context) {
    if (!value.is_string())
        throw JsonReadError(context + QStringLiteral(": expected a string"));
    return value.toQString();
}

JsonReader::JsonReader(JsonValue object, const QString &context)
    : _object(object), _members(object), _context(context) {
    if (!object.is_object())
        throw JsonReadError((context.isEmpty() ? QStringLiteral("value") : context) +
                            QStringLiteral(": expected an object"));
}

QString JsonReader::contextFor(const QString &key) const {
    return _context.isEmpty() ? key : _context + QLatin1Char('.') + key;
}

void JsonReader::fail(const QString &key, const QString &problem) const {
    throw JsonReadError(contextFor(key) + QStringLiteral(": ") + problem);
}

JsonValue JsonReader::find(const QString &key) const {
    bool duplicate = false;
    const JsonValue found = _members.find(key, &duplicate);
    if (duplicate)
        fail(key, QStringLiteral("named twice"));
    return found;
}

JsonValue JsonReader::value(const QString &key) const { return find(key); }

bool JsonReader::has(const QString &key) const { return !find(key).is_null(); }

JsonValue JsonReader::present(const QString &key) const {
    bool duplicate = false;
    const JsonValue v = _members.find(key, &duplicate);
    if (duplicate)
        fail(key, QStringLiteral("named twice"));
    if (v.isMissing())
        fail(key, QStringLiteral("missing"));
    if (v.is_null())
        fail(key, QStringLiteral("null"));
    return v;
}

QString JsonReader::stringOf(const QString &key, JsonValue v) const {
    if (!v.is_string())
        fail(key, QStringLiteral("expected a string"));
    return v.toQString();
}

qint64 JsonReader::intOf(const QString &key, JsonValue v) const {
    if (!v.is_number_integer())
        fail(key, QStringLiteral("expected an integer"));
    if (v.is_number_unsigned()) {
        const quint64 number = v.toUInt64();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            fail(key, QStringLiteral("integer out of range"));
        return qint64(number);
    }
    return v.toInt64();
}

qint64 JsonReader::truncatedIntOf(const QString &key, JsonValue v) const {
    if (v.is_number_integer())
        return intOf(key, v);
    if (!v.is_number())
        fail(key, QStringLiteral("expected a number"));
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
        fail(key, QStringLiteral("number out of range"));
    return static_cast<qint64>(std::trunc(d));
}

double JsonReader::doubleOf(const QString &key, JsonValue v) const {
    if (!v.is_number())
        fail(key, QStringLiteral("expected a number"));
    return v.toDouble();
}

bool JsonReader::boolOf(const QString &key, JsonValue v) const {
    if (!v.is_boolean())
        fail(key, QStringLiteral("expected a boolean"));
    return v.toBool();
}

QStringList JsonReader::stringListOf(const QString &key, JsonValue v) const {
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    QStringList out;
    out.reserve(qsizetype(v.size()));
    for (const JsonValue element : v) {
        if (!element.is_string())
            throw JsonReadError(contextFor(key) + QStringLiteral("[]: expected a string"));
        out.append(element.toQString());
    }
    return out;
}

QString JsonReader::requireString(const QString &key) const { return stringOf(key, present(key)); }

QString JsonReader::optionalString(const QString &key, const QString &fallback) const {
    const JsonValue v = find(key);
    return v.is_null() ? fallback : stringOf(key, v);
}

std::optional<QString> JsonReader::nullableString(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return std::nullopt;
    return stringOf(key, v);
}

qint64 JsonReader::requireInt(const QString &key) const { return intOf(key, present(key)); }

qint64 JsonReader::optionalInt(const QString &key, qint64 fallback) const {
    const JsonValue v = find(key);
    return v.is_null() ? fallback : intOf(key, v);
}

std::optional<qint64> JsonReader::nullableInt(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return std::nullopt;
    return intOf(key, v);
}

qint64 JsonReader::requireTruncatedInt(const QString &key) const { return truncatedIntOf(key, present(key)); }

qint64 JsonReader::optionalTruncatedInt(const QString &key, qint64 fallback) const {
    const JsonValue v = find(key);
    return v.is_null() ? fallback : truncatedIntOf(key, v);
}

double JsonReader::requireDouble(const QString &key) const { return doubleOf(key, present(key)); }

double JsonReader::optionalDouble(const QString &key, double fallback) const {
    const JsonValue v = find(key);
    return v.is_null() ? fallback : doubleOf(key, v);
}

std::optional<double> JsonReader::nullableDouble(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return std::nullopt;
    return doubleOf(key, v);
}

bool JsonReader::requireBool(const QString &key) const { return boolOf(key, present(key)); }

bool JsonReader::optionalBool(const QString &key, bool fallback) const {
    const JsonValue v = find(key);
    return v.is_null() ? fallback : boolOf(key, v);
}

JsonValue JsonReader::requireObject(const QString &key) const {
    const JsonValue v = present(key);
    if (!v.is_object())
        fail(key, QStringLiteral("expected an object"));
    return v;
}

JsonValue JsonReader::optionalObject(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return JsonValue();
    if (!v.is_object())
        fail(key, QStringLiteral("expected an object"));
    return v;
}

JsonValue JsonReader::requireArray(const QString &key) const {
    const JsonValue v = present(key);
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    return v;
}

JsonValue JsonReader::optionalArray(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return emptyArray();
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    return v;
}

QStringList JsonReader::requireStringList(const QString &key) const { return stringListOf(key, present(key)); }

std::optional<QStringList> JsonReader::nullableStringList(const QString &key) const {
    const JsonValue v = find(key);
    if (v.is_null())
        return std::nullopt;
    return stringListOf(key, v);
}
