#include "core/utils/json.h"

#include "core/utils/json_reader.h"

namespace {

// Deepest nesting of lists and objects a text may have. Copying, writing and freeing a value
// recurse once per level, so a hostile body nested tens of thousands deep overflowed the stack
// long after parsing (the session restore crashed at every start). No body of ours comes near.
constexpr int maxDepth = 256;

// Counts brackets outside strings, before any value is built; whether the text is JSON at all
// is the parser's business.
bool nestedTooDeep(const QByteArray &text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

namespace JsonText {

Json parse(const QByteArray &text) {
    // Refused as a malformed body, before a value is built.
    if (nestedTooDeep(text))
        throw JsonReadError(QStringLiteral("reply is nested deeper than %1 levels").arg(maxDepth));
    Json value = tryParse(text);
    if (value.is_discarded())
        throw JsonReadError(QStringLiteral("reply is not valid JSON"));
    return value;
}

Json tryParse(const QByteArray &text) {
    if (nestedTooDeep(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
}

QByteArray dump(const Json &value) {
    // Strings come from QString and are valid UTF-8; replace rather than throw just in case.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

} // namespace JsonText
