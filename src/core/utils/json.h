#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The JSON value of every backend body. nlohmann's ordered_json keeps two things QJsonDocument
// loses: the order of keys (request bodies are written in a fixed key order) and whether a
// number was written as an integer ("2") or a decimal ("2.0"), which strict reading tells apart.
using Json = nlohmann::ordered_json;

namespace JsonText {

// Parses any JSON value; throws JsonReadError when the text is not JSON.
Json parse(const QByteArray &text);
// Parses, giving a discarded value (is_discarded()) instead of throwing.
Json tryParse(const QByteArray &text);
// Compact UTF-8 text, keys in insertion order.
QByteArray dump(const Json &value);

// A value as text for a message or the console: a string as it is, anything else as its JSON
// ("rrn": 123 gives "123").
QString asText(const Json &value);

} // namespace JsonText

inline Json toJson(const QString &text) { return Json(text.toStdString()); }
// An optional text as JSON: null when absent.
inline Json toJson(const std::optional<QString> &text) { return text ? toJson(*text) : Json(nullptr); }

// Reading: every body is read through a JsonValue view (of a Json or of a JsonDocument).
#include "core/utils/json_value.h"
