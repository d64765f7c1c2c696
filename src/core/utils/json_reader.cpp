#include "core/utils/json_reader.h"

#include <cmath>

namespace {
const Json &nullJson() {
    static const Json value;
    return value;
}
const Json &emptyArray() {
    static const Json value = Json::array();
    return value;
}
} // namespace

QString jsonString(const Json &value, const QString &context) {
    if (!value.is_string())
        throw JsonReadError(context + QStringLiteral(": expected a string"));
    return QString::fromStdString(value.get_ref<const std::string &>());
}

JsonReader::JsonReader(const Json &object, const QString &context) : _object(object), _context(context) {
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

const Json &JsonReader::value(const QString &key) const {
    const auto it = _object.find(key.toStdString());
    return it == _object.end() ? nullJson() : *it;
}

bool JsonReader::has(const QString &key) const { return !value(key).is_null(); }

const Json &JsonReader::present(const QString &key) const {
    const auto it = _object.find(key.toStdString());
    if (it == _object.end())
        fail(key, QStringLiteral("missing"));
    if (it->is_null())
        fail(key, QStringLiteral("null"));
    return *it;
}

QString JsonReader::requireString(const QString &key) const {
    const Json &v = present(key);
    if (!v.is_string())
        fail(key, QStringLiteral("expected a string"));
    return QString::fromStdString(v.get_ref<const std::string &>());
}

QString JsonReader::optionalString(const QString &key, const QString &fallback) const {
    return nullableString(key).value_or(fallback);
}

std::optional<QString> JsonReader::nullableString(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return requireString(key);
}

qint64 JsonReader::requireInt(const QString &key) const {
    const Json &v = present(key);
    if (v.is_number_unsigned()) {
        if (v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            fail(key, QStringLiteral("integer out of range"));
        return qint64(v.get<quint64>());
    }
    if (!v.is_number_integer())
        fail(key, QStringLiteral("expected an integer"));
    return v.get<qint64>();
}

qint64 JsonReader::optionalInt(const QString &key, qint64 fallback) const {
    return nullableInt(key).value_or(fallback);
}

std::optional<qint64> JsonReader::nullableInt(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return requireInt(key);
}

qint64 JsonReader::requireTruncatedInt(const QString &key) const {
    const Json &v = present(key);
    if (v.is_number_integer())
        return requireInt(key);
    if (!v.is_number())
        fail(key, QStringLiteral("expected a number"));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
        fail(key, QStringLiteral("number out of range"));
    return static_cast<qint64>(std::trunc(d));
}

qint64 JsonReader::optionalTruncatedInt(const QString &key, qint64 fallback) const {
    if (!has(key))
        return fallback;
    return requireTruncatedInt(key);
}

double JsonReader::requireDouble(const QString &key) const {
    const Json &v = present(key);
    if (!v.is_number())
        fail(key, QStringLiteral("expected a number"));
    return v.get<double>();
}

double JsonReader::optionalDouble(const QString &key, double fallback) const {
    return nullableDouble(key).value_or(fallback);
}

std::optional<double> JsonReader::nullableDouble(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return requireDouble(key);
}

bool JsonReader::requireBool(const QString &key) const {
    const Json &v = present(key);
    if (!v.is_boolean())
        fail(key, QStringLiteral("expected a boolean"));
    return v.get<bool>();
}

bool JsonReader::optionalBool(const QString &key, bool fallback) const {
    if (!has(key))
        return fallback;
    return requireBool(key);
}

const Json &JsonReader::requireObject(const QString &key) const {
    const Json &v = present(key);
    if (!v.is_object())
        fail(key, QStringLiteral("expected an object"));
    return v;
}

const Json &JsonReader::requireArray(const QString &key) const {
    const Json &v = present(key);
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    return v;
}

const Json &JsonReader::optionalArray(const QString &key) const {
    if (!has(key))
        return emptyArray();
    return requireArray(key);
}

QStringList JsonReader::requireStringList(const QString &key) const {
    QStringList out;
    for (const Json &element : requireArray(key))
        out.append(jsonString(element, contextFor(key) + QStringLiteral("[]")));
    return out;
}

std::optional<QStringList> JsonReader::nullableStringList(const QString &key) const {
    if (!has(key))
        return std::nullopt;
    return requireStringList(key);
}
