#include "core/utils/json.h"

#include "core/utils/json_reader.h"

namespace JsonText {

Json parse(const QByteArray &text) {
    Json value = tryParse(text);
    if (value.is_discarded())
        throw JsonReadError(QStringLiteral("reply is not valid JSON"));
    return value;
}

Json tryParse(const QByteArray &text) {
    return Json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
}

QByteArray dump(const Json &value) {
    // Strings come from QString and are valid UTF-8; replace rather than throw just in case.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

} // namespace JsonText
