#pragma once

#include "core/utils/json.h"
#include "core/utils/json_reader.h"
#include "core/utils/sparse_optional.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading and writing helpers shared by the backend records: narrower integers, optional
// booleans and lists of nested records, and the "write only when it has a value" rule.
namespace ModelJson {

int requireInt(const JsonReader &reader, const QString &key);
int optionalInt(const JsonReader &reader, const QString &key, int fallback);
std::optional<int> nullableInt(const JsonReader &reader, const QString &key);
std::optional<bool> nullableBool(const JsonReader &reader, const QString &key);

Json stringList(const QStringList &values);

// Reads every element of an array with the record's reader, in order.
template <typename T> QList<T> readList(JsonValue array) {
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    for (JsonValue element : array)
        out.append(T::fromJson(element));
    return out;
}

// readList for the main lists of a large body: each element is read once, in order, so the
// body's parse may give back the memory of the elements already read.
template <typename T> QList<T> readListOnce(JsonValue array) {
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    for (JsonValue element : array) {
        array.releaseElementsBefore(element);
        out.append(T::fromJson(element));
    }
    return out;
}

template <typename T> std::optional<QList<T>> nullableList(const JsonReader &reader, const QString &key) {
    if (!reader.has(key))
        return std::nullopt;
    return readList<T>(reader.requireArray(key));
}

template <typename T> Json writeList(const QList<T> &values) {
    Json out = Json::array();
    for (const T &value : values)
        out.push_back(value.toJson());
    return out;
}

inline Json value(const QString &text) { return toJson(text); }
inline Json value(const QStringList &list) { return stringList(list); }
inline Json value(double number) { return Json(number); }
inline Json value(int number) { return Json(number); }
inline Json value(bool flag) { return Json(flag); }
template <typename T> Json value(const QList<T> &records) { return writeList(records); }

// Writes the key only when the value is set.
template <typename T> void putIfSet(Json &object, const char *key, const std::optional<T> &field) {
    if (field)
        object[key] = value(*field);
}

template <typename T> void putIfSet(Json &object, const char *key, const SparseOptional<T> &field) {
    if (field)
        object[key] = value(*field);
}

// Writes the key always, a missing value as JSON null.
template <typename T> void putOrNull(Json &object, const char *key, const std::optional<T> &field) {
    object[key] = field ? value(*field) : Json(nullptr);
}

} // namespace ModelJson
