#include "core/utils/json.h"

#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

namespace JsonSimd {

JsonReadError problemError(simdjson::error_code error) {
    if (error == simdjson::DEPTH_ERROR)
        return JsonReadError(QStringLiteral("reply is nested deeper than %1 levels").arg(maxDepth),
                             JsonReadError::Problem::tooDeep);
    return JsonReadError(QStringLiteral("reply is not valid JSON (%1)").arg(QLatin1String(simdjson::error_message(error))),
                         JsonReadError::Problem::unreadable);
}

} // namespace JsonSimd

namespace {

using JsonSimd::keptParserCapacity;
using JsonSimd::maxDepth;

// The root value's place on a document's tape (0 holds the root marker).
constexpr std::size_t rootIndex = 1;

simdjson::dom::parser &sharedParser() {
    // Everything runs on the UI thread; a parser per thread keeps tests with threads honest.
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        if (made.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, maxDepth) != simdjson::SUCCESS)
            throw std::bad_alloc();
        return made;
    }();
    return parser;
}

void shrinkParserAfter(qsizetype textSize) {
    if (textSize > keptParserCapacity)
        sharedParser() = simdjson::dom::parser();
}

// Parses `text` into `document`; throws JsonReadError when it is not JSON (or nested too deep).
void parseInto(simdjson::dom::document &document, const QByteArray &text) {
    simdjson::dom::parser &parser = sharedParser();
    if (parser.max_depth() != std::size_t(maxDepth)) { // a parser shrunk after a large text
        if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, maxDepth) != simdjson::SUCCESS)
            throw std::bad_alloc();
    }
    const qsizetype start = JsonSimd::valueStart(text);
    const simdjson::error_code error =
        parser.parse_into_document(document, text.constData() + start, std::size_t(text.size() - start),
                                   !JsonSimd::hasParserPadding(text))
            .error();
    shrinkParserAfter(text.size());
    if (error != simdjson::SUCCESS)
        throw JsonSimd::problemError(error);
}

// The nlohmann value of one tape element. Throws JsonReadError when an object has a key twice.
Json treeOf(const tape_ref &element) {
    switch (element.tape_ref_type()) {
    case tape_type::START_OBJECT: {
        Json out = Json::object();
        Json::object_t &members = out.get_ref<Json::object_t &>();
        members.reserve(element.scope_count());
        const std::size_t end = element.after_element() - 1;
        for (std::size_t i = element.json_index + 1; i < end;) {
            const tape_ref key(element.doc, i);
            const tape_ref value(element.doc, i + 1);
            const std::string_view name = key.get_string_view();
            if (!members.emplace(std::string(name), treeOf(value)).second)
                throw JsonReadError(QStringLiteral("reply names the key \"%1\" twice in one object")
                                        .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))),
                                    JsonReadError::Problem::unreadable);
            i = value.after_element();
        }
        return out;
    }
    case tape_type::START_ARRAY: {
        Json out = Json::array();
        Json::array_t &elements = out.get_ref<Json::array_t &>();
        elements.reserve(element.scope_count());
        const std::size_t end = element.after_element() - 1;
        for (std::size_t i = element.json_index + 1; i < end;) {
            const tape_ref value(element.doc, i);
            elements.push_back(treeOf(value));
            i = value.after_element();
        }
        return out;
    }
    case tape_type::STRING:
        return Json(std::string(element.get_string_view()));
    case tape_type::INT64: {
        // nlohmann keeps an integer without sign as unsigned; the tree stays as it always was.
        const int64_t number = element.next_tape_value<int64_t>();
        return number >= 0 ? Json(uint64_t(number)) : Json(number);
    }
    case tape_type::UINT64:
        return Json(element.next_tape_value<uint64_t>());
    case tape_type::DOUBLE:
        return Json(element.next_tape_value<double>());
    case tape_type::TRUE_VALUE:
        return Json(true);
    case tape_type::FALSE_VALUE:
        return Json(false);
    default:
        return Json();
    }
}

} // namespace

namespace JsonText {

Json parse(const QByteArray &text) {
    // The text is parsed into a compact form first (rules: JSON, at most 256 levels deep), then
    // copied into the tree, which refuses a key named twice in one object: which of the two a
    // record would get is not for the reader to guess.
    if (text.size() > keptParserCapacity) {
        simdjson::dom::document document; // freed with the call, not kept at this size
        parseInto(document, text);
        return treeOf(tape_ref(&document, rootIndex));
    }
    thread_local simdjson::dom::document document;
    parseInto(document, text);
    return treeOf(tape_ref(&document, rootIndex));
}

Json tryParse(const QByteArray &text) {
    try {
        return parse(text);
    } catch (const JsonReadError &) {
        return Json(Json::value_t::discarded);
    }
}

QByteArray dump(const Json &value) {
    // Strings come from QString and are valid UTF-8; replace rather than throw just in case.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

QString asText(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromUtf8(dump(value));
}

} // namespace JsonText
