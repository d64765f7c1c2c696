#include "core/utils/json.h"

#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

namespace {

// Deepest nesting of lists and objects a text may have. Copying, writing and freeing a value
// recurse once per level, so a hostile body nested tens of thousands deep overflowed the stack
// long after parsing (the session restore crashed at every start). No body of ours comes near.
constexpr int maxDepth = 256;

// A text larger than this leaves the shared parser at its small size again afterwards, so one
// huge body does not keep the parser's buffers (a few times the text) for the whole run. Up to
// this size they are kept: fresh buffers of several megabytes cost more than the parse itself
// (every page is faulted in anew), and a catalogue of 20,000 products is 7 MB of text.
constexpr qsizetype keptParserCapacity = 16 << 20;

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

QString problemText(simdjson::error_code error) {
    if (error == simdjson::DEPTH_ERROR)
        return QStringLiteral("reply is nested deeper than %1 levels").arg(maxDepth);
    return QStringLiteral("reply is not valid JSON (%1)").arg(QLatin1String(simdjson::error_message(error)));
}

// The parser reads up to 64 bytes past the text; a QByteArray with that much room is parsed in
// place, any other is copied once.
bool hasParserPadding(const QByteArray &text) {
    static_assert(jsonParserPadding >= qsizetype(simdjson::SIMDJSON_PADDING));
    return text.capacity() - text.size() >= jsonParserPadding;
}

} // namespace

namespace JsonSimd {

void parseInto(simdjson::dom::document &document, const QByteArray &text) {
    simdjson::dom::parser &parser = sharedParser();
    if (parser.max_depth() != std::size_t(maxDepth)) { // a parser shrunk after a large text
        if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, maxDepth) != simdjson::SUCCESS)
            throw std::bad_alloc();
    }
    qsizetype start = 0;
    if (text.startsWith("\xEF\xBB\xBF")) // a byte order mark is no part of the value
        start = 3;
    const simdjson::error_code error =
        parser.parse_into_document(document, text.constData() + start, std::size_t(text.size() - start),
                                   !hasParserPadding(text))
            .error();
    shrinkParserAfter(text.size());
    if (error != simdjson::SUCCESS)
        throw JsonReadError(problemText(error));
}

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
                                        .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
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

} // namespace JsonSimd

namespace JsonText {

Json parse(const QByteArray &text) {
    // The text is parsed into a compact form first (rules: JSON, at most 256 levels deep), then
    // copied into the tree, which refuses a key named twice in one object: which of the two a
    // record would get is not for the reader to guess.
    if (text.size() > keptParserCapacity) {
        simdjson::dom::document document; // freed with the call, not kept at this size
        JsonSimd::parseInto(document, text);
        return JsonSimd::treeOf(tape_ref(&document, JsonSimd::rootIndex));
    }
    thread_local simdjson::dom::document document;
    JsonSimd::parseInto(document, text);
    return JsonSimd::treeOf(tape_ref(&document, JsonSimd::rootIndex));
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
