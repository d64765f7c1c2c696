/*
 * Reads typed fields out of one JSON object and turns a mismatch into a JsonReadError that names
 * the context and the key. A scalar read looks its key up through find, lets the JsonValue
 * classify and convert itself in one step, and hands the outcome to accept, which returns or
 * throws by way of refuse. Objects and lists are checked by type and returned as views, while
 * string lists are copied out. The reader holds views itself, so the source of the object must
 * outlive it.
 */
#include "core/utils/json_reader.h"

#include <cmath>
#include <limits>

namespace {
// A JsonValue only refers to its array, so the one given for an absent key needs storage that
// outlives the call.
const Json &emptyArray() {
    static const Json value = Json::array();
    return value;
}
} // namespace

JsonReader::JsonReader(JsonValue object, const QString &context)
    : _object(object), _members(object), _context(context) {
    // _members is built before this check, which works because JsonMembers takes a value that is
    // not an object and simply lists nothing.
    if (!object.is_object())
        throw JsonReadError((context.isEmpty() ? QStringLiteral("value") : context) +
                            QStringLiteral(": expected an object"));
}

// Context "CartItem" and key "productName" give "CartItem.productName"; without a context the key
// stands alone.
QString JsonReader::contextFor(const QString &key) const {
    return _context.isEmpty() ? key : _context + QLatin1Char('.') + key;
}

void JsonReader::fail(const QString &key, const QString &problem) const {
    // The kind of error follows from the exact text: only "missing" and "null" count as a missing
    // key. Rewording them in present or refuse would turn those errors into wrongValue.
    const bool absent = problem == QLatin1String("missing") || problem == QLatin1String("null");
    throw JsonReadError(contextFor(key) + QStringLiteral(": ") + problem,
                        absent ? JsonReadError::Problem::missing : JsonReadError::Problem::wrongValue, _context, key);
}

// Inline, as the typed reads below are each little more than a lookup and its check. Most keys a
// model asks for are absent: the optional reads answer those before reading the value.
Q_ALWAYS_INLINE JsonValue JsonReader::find(const QString &key) const {
    bool duplicate = false;
    const JsonValue found = _members.find(key, &duplicate);
    // Checked in the lookup itself, so even has, value and the optional reads throw for a key
    // named twice.
    if (duplicate)
        fail(key, QStringLiteral("named twice"));
    return found;
}

JsonValue JsonReader::value(const QString &key) const { return find(key); }

bool JsonReader::has(const QString &key) const {
    const JsonValue v = find(key);
    return !v.isMissing() && !v.is_null();
}

// Keeps absent and null apart in the message, though both end up as Problem::missing.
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

void JsonReader::refuse(const QString &key, JsonValue v, JsonValue::Read read, const char *expected) const {
    switch (read) {
    case JsonValue::Read::null:
        // Read::null covers an absent key as well as a null one, so the view itself is asked which
        // it was.
        fail(key, v.isMissing() ? QStringLiteral("missing") : QStringLiteral("null"));
    case JsonValue::Read::outOfRange:
        fail(key, QStringLiteral("integer out of range"));
    case JsonValue::Read::value:
    case JsonValue::Read::otherType:
        break;
    }
    fail(key, QStringLiteral("expected ") + QLatin1String(expected));
}

Q_ALWAYS_INLINE bool JsonReader::accept(const QString &key, JsonValue v, JsonValue::Read read, bool required,
                                        const char *expected) const {
    if (read == JsonValue::Read::value)
        return true;
    if (read == JsonValue::Read::null && !required)
        return false;
    // refuse never returns, so no result is needed after it.
    refuse(key, v, read, expected);
}

// An integer is taken as it is, without a detour through double, so large ones keep every digit.
// Only a decimal goes on to the second read: 2.9 gives 2 and -2.9 gives -2.
bool JsonReader::truncatedInt(const QString &key, JsonValue v, bool required, qint64 &out) const {
    const JsonValue::Read integer = v.readInteger(out);
    if (integer != JsonValue::Read::otherType)
        return accept(key, v, integer, required, "an integer");
    double d = 0;
    // The result can be ignored: null or absent was answered by the integer read above, so this
    // either succeeds or throws.
    accept(key, v, v.readNumber(d), required, "a number");
    // Must come before the cast, since converting a double beyond the range of qint64 is
    // undefined. The limit also lies below 2^53, up to which a double holds every whole number
    // exactly.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
        fail(key, QStringLiteral("number out of range"));
    out = static_cast<qint64>(std::trunc(d));
    return true;
}

QStringList JsonReader::stringListOf(const QString &key, JsonValue v) const {
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    QStringList out;
    out.reserve(qsizetype(v.size()));
    for (const JsonValue element : v) {
        // One element of another type, null included, fails the whole list; the message marks the
        // element with "[]", as in "CartItem.ids[]".
        if (!element.is_string())
            throw JsonReadError(contextFor(key) + QStringLiteral("[]: expected a string"));
        out.append(element.toQString());
    }
    return out;
}

QString JsonReader::requireString(const QString &key) const {
    QString out;
    const JsonValue v = find(key);
    accept(key, v, v.readString(out), true, "a string");
    return out;
}

QString JsonReader::optionalString(const QString &key, const QString &fallback) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return fallback;
    QString out;
    // A null takes the fallback here as an absent key did above; an empty string is a value and is
    // returned as such.
    return accept(key, v, v.readString(out), false, "a string") ? out : fallback;
}

std::optional<QString> JsonReader::nullableString(const QString &key) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return std::nullopt;
    QString out;
    if (!accept(key, v, v.readString(out), false, "a string"))
        return std::nullopt;
    // An empty string in the object arrives here and stays distinct from nullopt.
    return out;
}

qint64 JsonReader::requireInt(const QString &key) const {
    qint64 out = 0;
    const JsonValue v = find(key);
    accept(key, v, v.readInteger(out), true, "an integer");
    return out;
}

qint64 JsonReader::optionalInt(const QString &key, qint64 fallback) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return fallback;
    qint64 out = 0;
    return accept(key, v, v.readInteger(out), false, "an integer") ? out : fallback;
}

std::optional<qint64> JsonReader::nullableInt(const QString &key) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return std::nullopt;
    qint64 out = 0;
    if (!accept(key, v, v.readInteger(out), false, "an integer"))
        return std::nullopt;
    return out;
}

qint64 JsonReader::requireTruncatedInt(const QString &key) const {
    qint64 out = 0;
    // With required set, a null or absent value throws, so the returned flag is always true here.
    truncatedInt(key, find(key), true, out);
    return out;
}

qint64 JsonReader::optionalTruncatedInt(const QString &key, qint64 fallback) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return fallback;
    qint64 out = 0;
    return truncatedInt(key, v, false, out) ? out : fallback;
}

// Integers are accepted too and widened; beyond 2^53 the result may be rounded.
double JsonReader::requireDouble(const QString &key) const {
    double out = 0;
    const JsonValue v = find(key);
    accept(key, v, v.readNumber(out), true, "a number");
    return out;
}

double JsonReader::optionalDouble(const QString &key, double fallback) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return fallback;
    double out = 0;
    return accept(key, v, v.readNumber(out), false, "a number") ? out : fallback;
}

std::optional<double> JsonReader::nullableDouble(const QString &key) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return std::nullopt;
    double out = 0;
    if (!accept(key, v, v.readNumber(out), false, "a number"))
        return std::nullopt;
    return out;
}

bool JsonReader::requireBool(const QString &key) const {
    bool out = false;
    const JsonValue v = find(key);
    accept(key, v, v.readBool(out), true, "a boolean");
    return out;
}

bool JsonReader::optionalBool(const QString &key, bool fallback) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return fallback;
    bool out = false;
    return accept(key, v, v.readBool(out), false, "a boolean") ? out : fallback;
}

std::optional<bool> JsonReader::nullableBool(const QString &key) const {
    const JsonValue v = find(key);
    if (v.isMissing())
        return std::nullopt;
    bool out = false;
    if (!accept(key, v, v.readBool(out), false, "a boolean"))
        return std::nullopt;
    return out;
}

JsonValue JsonReader::requireObject(const QString &key) const {
    const JsonValue v = present(key);
    if (!v.is_object())
        fail(key, QStringLiteral("expected an object"));
    return v;
}

// An explicit null gives the same empty view as an absent key, so a caller cannot tell the two
// apart.
JsonValue JsonReader::optionalObject(const QString &key) const {
    const JsonValue v = find(key);
    if (v.isMissing() || v.is_null())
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
    // The shared empty array lets callers loop over the result without a check of their own.
    if (v.isMissing() || v.is_null())
        return emptyArray();
    if (!v.is_array())
        fail(key, QStringLiteral("expected a list"));
    return v;
}

QStringList JsonReader::requireStringList(const QString &key) const { return stringListOf(key, present(key)); }

std::optional<QStringList> JsonReader::nullableStringList(const QString &key) const {
    const JsonValue v = find(key);
    // Nothing and an empty list stay distinct: null gives nullopt, [] gives a list without
    // elements.
    if (v.isMissing() || v.is_null())
        return std::nullopt;
    return stringListOf(key, v);
}
