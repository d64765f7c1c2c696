#pragma once

#include "core/utils/json.h"
#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A reply that does not have the shape a model expects fails as a whole with this error. Its
// message is for the log ("CartItem.productName: missing"); what was wrong, and where, lets the
// screens say it in German (failure_reason.h).
class JsonReadError : public std::runtime_error {
public:
    enum class Problem {
        unreadable, // not JSON at all, or a key named twice in one object
        tooDeep,    // lists or objects nested deeper than the parsers take
        tooLarge,
        missing,    // a required key absent or null
        wrongValue, // a value of the wrong type or out of range
    };

    // `record` and `key`: the reader's context ("CartItem") and the key it read ("productName").
    explicit JsonReadError(const QString &message, Problem problem = Problem::wrongValue, QString record = {},
                           QString key = {})
        : std::runtime_error(message.toStdString()), _message(message), _problem(problem),
          _record(std::move(record)), _key(std::move(key)) {}
    QString message() const { return _message; }
    Problem problem() const { return _problem; }
    QString record() const { return _record; }
    QString key() const { return _key; }

private:
    QString _message;
    Problem _problem;
    QString _record;
    QString _key;
};

// Strict reading of one JSON object, shared by every model:
// - required keys must be present, not null and of the right type;
// - optional keys that are absent or null take their default, but a present value of the wrong
//   type fails the read;
// - an integer is told apart from a decimal ("2" is an integer, "2.0" is not);
// - a key the model asks for that the object names twice fails the read;
// - keys the model does not name are ignored.
// It reads an nlohmann value and a JsonDocument alike (both arrive as a JsonValue).
class JsonReader {
public:
    // Fails unless the value is an object. The reader refers to the value's source: keep it alive.
    explicit JsonReader(JsonValue object, const QString &context = {});

    JsonValue object() const { return _object; }
    bool has(const QString &key) const; // present and not null
    // The raw value of a key (null when absent).
    JsonValue value(const QString &key) const;

    QString requireString(const QString &key) const;
    QString optionalString(const QString &key, const QString &fallback = {}) const;
    std::optional<QString> nullableString(const QString &key) const;

    qint64 requireInt(const QString &key) const;
    qint64 optionalInt(const QString &key, qint64 fallback = 0) const;
    std::optional<qint64> nullableInt(const QString &key) const;

    // "integer (any JSON number, its fraction cut off)"
    qint64 requireTruncatedInt(const QString &key) const;
    qint64 optionalTruncatedInt(const QString &key, qint64 fallback = 0) const;

    // Any JSON number.
    double requireDouble(const QString &key) const;
    double optionalDouble(const QString &key, double fallback = 0.0) const;
    std::optional<double> nullableDouble(const QString &key) const;

    bool requireBool(const QString &key) const;
    bool optionalBool(const QString &key, bool fallback = false) const;
    std::optional<bool> nullableBool(const QString &key) const;

    JsonValue requireObject(const QString &key) const;
    // Absent or null gives nothing (a view that reads as null).
    JsonValue optionalObject(const QString &key) const;
    JsonValue requireArray(const QString &key) const;
    // Absent or null gives an empty array.
    JsonValue optionalArray(const QString &key) const;
    // Arrays whose elements must all be strings (id lists).
    QStringList requireStringList(const QString &key) const;
    std::optional<QStringList> nullableStringList(const QString &key) const;

    [[noreturn]] void fail(const QString &key, const QString &problem) const;
    QString contextFor(const QString &key) const;

private:
    JsonValue find(const QString &key) const;    // null view when absent
    JsonValue present(const QString &key) const; // throws when absent or null
    // Whether `read` of the value of `key` gave a value (false: null or absent); throws for a
    // value of another type ("expected <expected>") or out of range, and for a null or absent one
    // when `required`.
    bool accept(const QString &key, JsonValue v, JsonValue::Read read, bool required, const char *expected) const;
    [[noreturn]] void refuse(const QString &key, JsonValue v, JsonValue::Read read, const char *expected) const;
    // The read of an integer, or of any number with its fraction cut off; false: null or absent.
    bool truncatedInt(const QString &key, JsonValue v, bool required, qint64 &out) const;
    QStringList stringListOf(const QString &key, JsonValue v) const;

    JsonValue _object;
    JsonMembers _members;
    QString _context;
};

