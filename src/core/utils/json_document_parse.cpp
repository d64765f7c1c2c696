// Parsing a body into a JsonDocument's compact form: the parser's on-demand walk over the text,
// writing one slot per value and key (layout: json_document_data.h). Nothing is copied but the
// few strings written with escapes, so the parse holds little beyond the parser's index of the
// text's structure and the slots.
#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

#include <new>

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;
using JsonTape::Kind;

namespace {

// Only bodies parsed with one of these limits fit the slots.
constexpr quint64 maxTextSize = JsonTape::lowMask;
constexpr quint64 maxStringSize = JsonTape::countMask;
constexpr quint64 countTooLarge = JsonTape::countMask; // "count them"

ondemand::parser &sharedParser() {
    // Everything runs on the UI thread; a parser per thread keeps tests with threads honest.
    thread_local ondemand::parser parser;
    return parser;
}

// Why a parse failed, beyond the parser's own errors.
enum class Problem { None, Parser, TooLarge };

} // namespace

// Writes the slots in one walk. Errors travel as return codes: the walk is the hot path of every
// large body, and a failed body is answered by one exception at the end.
class JsonTapeWriter {
public:
    JsonTapeWriter(JsonDocumentData &document, ondemand::parser &parser)
        : _document(document), _parser(parser), _slots(document._slots), _capacity(document._slotCapacity) {}

    error_code root(ondemand::document &root) {
        bool scalar = false;
        if (const error_code error = root.is_scalar().get(scalar))
            return error;
        if (scalar) {
            ondemand::json_type type;
            if (const error_code error = root.type().get(type))
                return error;
            std::string_view token;
            if (const error_code error = root.raw_json_token().get(token))
                return error;
            if (const error_code error = this->scalar(root, type, token))
                return error;
        } else {
            ondemand::value value;
            if (const error_code error = root.get_value().get(value))
                return error;
            if (const error_code error = this->value(value, 0))
                return error;
        }
        // Anything left after the value (a second value, a stray bracket) fails the body.
        if (root.current_location().error() == SUCCESS)
            return simdjson::TRAILING_CONTENT;
        _document._slotCount = _used;
        return SUCCESS;
    }

    Problem problem() const { return _tooLarge ? Problem::TooLarge : Problem::Parser; }

private:
    error_code value(ondemand::value &value, int depth) {
        ondemand::json_type type;
        if (const error_code error = value.type().get(type))
            return error;
        switch (type) {
        case ondemand::json_type::object: {
            ondemand::object object;
            if (const error_code error = value.get_object().get(object))
                return error;
            return members(object, depth + 1);
        }
        case ondemand::json_type::array: {
            ondemand::array array;
            if (const error_code error = value.get_array().get(array))
                return error;
            return elements(array, depth + 1);
        }
        default:
            return scalar(value, type, value.raw_json_token());
        }
    }

    error_code members(ondemand::object &object, int depth) {
        if (depth > JsonSimd::maxDepth)
            return simdjson::DEPTH_ERROR;
        const std::size_t at = _used;
        if (!push(0))
            return simdjson::CAPACITY;
        quint64 count = 0;
        for (auto result : object) {
            ondemand::field field;
            if (const error_code error = std::move(result).get(field))
                return error;
            ondemand::value &value = field.value();
            if (const error_code error = key(field.key(), value.raw_json_token().data()))
                return error;
            if (const error_code error = this->value(value, depth))
                return error;
            ++count;
        }
        _slots[at] = JsonTape::make(Kind::Object, std::min(count, countTooLarge), _used);
        return SUCCESS;
    }

    error_code elements(ondemand::array &array, int depth) {
        if (depth > JsonSimd::maxDepth)
            return simdjson::DEPTH_ERROR;
        const std::size_t at = _used;
        if (!push(0))
            return simdjson::CAPACITY;
        quint64 count = 0;
        for (auto result : array) {
            ondemand::value element;
            if (const error_code error = std::move(result).get(element))
                return error;
            if (const error_code error = value(element, depth))
                return error;
            ++count;
        }
        _slots[at] = JsonTape::make(Kind::Array, std::min(count, countTooLarge), _used);
        return SUCCESS;
    }

    // `token` is where the value starts in the text (up to the next comma, bracket or end).
    template <typename Source> error_code scalar(Source &source, ondemand::json_type type, std::string_view token) {
        switch (type) {
        case ondemand::json_type::string: {
            ondemand::raw_json_string raw;
            if (const error_code error = source.get_raw_json_string().get(raw))
                return error;
            // The closing quote is the token's last one (whitespace may follow it).
            std::size_t end = token.size();
            while (end > 1 && token[end - 1] != '"')
                --end;
            return string(raw, token.data() + end - 1);
        }
        case ondemand::json_type::number: {
            ondemand::number number;
            if (const error_code error = source.get_number().get(number))
                return error;
            switch (number.get_number_type()) {
            case ondemand::number_type::signed_integer:
                return integer(number.get_int64()) ? SUCCESS : simdjson::CAPACITY;
            case ondemand::number_type::unsigned_integer:
                return withPayload(Kind::Unsigned, number.get_uint64()) ? SUCCESS : simdjson::CAPACITY;
            default:
                return withPayload(Kind::Double, number.get_double()) ? SUCCESS : simdjson::CAPACITY;
            }
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            if (const error_code error = source.get_bool().get(flag))
                return error;
            return push(JsonTape::make(flag ? Kind::True : Kind::False, 0, 0)) ? SUCCESS : simdjson::CAPACITY;
        }
        case ondemand::json_type::null: {
            bool null = false;
            if (const error_code error = source.is_null().get(null))
                return error;
            if (!null)
                return simdjson::N_ATOM_ERROR;
            return push(JsonTape::make(Kind::Null, 0, 0)) ? SUCCESS : simdjson::CAPACITY;
        }
        default:
            return simdjson::TAPE_ERROR;
        }
    }

    // A key ends with the last quote before the colon ahead of its value.
    error_code key(ondemand::raw_json_string raw, const char *valueStart) {
        const char *end = valueStart - 1;
        while (*end != ':')
            --end;
        --end;
        while (*end != '"')
            --end;
        return string(raw, end);
    }

    // A string from just after its opening quote to its closing quote: in place when written
    // without escapes (the text's UTF-8 and control characters were checked as the parser indexed
    // it), else unescaped (and its escapes checked) into the side buffer.
    error_code string(ondemand::raw_json_string raw, const char *closingQuote) {
        const char *start = raw.raw();
        const std::size_t length = std::size_t(closingQuote - start);
        if (length > maxStringSize) {
            _tooLarge = true;
            return simdjson::CAPACITY;
        }
        if (!std::memchr(start, '\\', length)) {
            const quint64 offset = quint64(start - _document._text.constData());
            return push(JsonTape::make(Kind::String, length, offset)) ? SUCCESS : simdjson::CAPACITY;
        }
        std::string &escaped = _document._escaped;
        const std::size_t offset = escaped.size();
        if (offset + length > maxTextSize) {
            _tooLarge = true;
            return simdjson::CAPACITY;
        }
        escaped.resize(offset + length + simdjson::SIMDJSON_PADDING);
        uint8_t *destination = reinterpret_cast<uint8_t *>(escaped.data() + offset);
        std::string_view unescaped;
        if (const error_code error = _parser.unescape(raw, destination).get(unescaped))
            return error;
        escaped.resize(offset + unescaped.size());
        return push(JsonTape::make(Kind::EscapedString, unescaped.size(), offset)) ? SUCCESS : simdjson::CAPACITY;
    }

    bool integer(int64_t value) {
        if (value >= JsonTape::smallIntegerMin && value <= JsonTape::smallIntegerMax)
            return push(JsonTape::make(Kind::SmallInteger, 0, 0) | (quint64(value) & ~(quint64(0xF) << JsonTape::kindShift)));
        return withPayload(Kind::Integer, value);
    }

    template <typename T> bool withPayload(Kind kind, T value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return push(JsonTape::make(kind, 0, 0)) && push(bits);
    }

    // The slots were reserved for the largest count a text of this size can need; the check
    // only guards that reckoning.
    bool push(quint64 slot) {
        if (_used == _capacity)
            return false;
        _slots[_used++] = slot;
        return true;
    }

    JsonDocumentData &_document;
    ondemand::parser &_parser;
    quint64 *_slots;
    std::size_t _capacity;
    std::size_t _used = 0;
    bool _tooLarge = false;
};

void JsonDocumentData::parse(const QByteArray &text) {
    clear();
    // The strings stay in the body: share it, or copy it once when it lacks the parser's room.
    if (JsonSimd::hasParserPadding(text)) {
        _text = text;
    } else {
        _text.reserve(text.size() + jsonParserPadding);
        _text.append(text);
    }
    const qsizetype start = JsonSimd::valueStart(_text);
    const std::size_t length = std::size_t(_text.size() - start);
    if (quint64(_text.size()) > maxTextSize)
        throw JsonReadError(QStringLiteral("reply is too large"));
    // Every slot stands for at least one byte of text (a number taking two slots for two), so
    // this many always do; untouched, the reserve costs no memory.
    reserveSlots(length + 1);

    ondemand::parser &parser = sharedParser();
    ondemand::document root;
    error_code error =
        parser.iterate(_text.constData() + start, length, std::size_t(_text.capacity() - start)).get(root);
    Problem problem = error ? Problem::Parser : Problem::None;
    if (!error) {
        JsonTapeWriter writer(*this, parser);
        error = writer.root(root);
        if (error)
            problem = writer.problem();
    }
    _textSize = text.size();
    if (!buffersWorthKeeping())
        parser = ondemand::parser();
    if (problem != Problem::None) {
        clear();
        if (problem == Problem::TooLarge)
            throw JsonReadError(QStringLiteral("reply is too large"));
        throw JsonReadError(JsonSimd::problemText(error));
    }
    // The reserve stays for the next body of much the same size (pages kept, nothing faulted in
    // anew), except after a huge one.
    if (!buffersWorthKeeping())
        shrinkSlots();
}

void JsonDocumentData::clear() {
    _text.clear();
    _escaped.clear();
    _slotCount = 0;
    _trees.clear();
}

void JsonDocumentData::reserveSlots(std::size_t count) {
    if (count <= _slotCapacity)
        return;
    void *grown = std::realloc(_slots, count * sizeof(quint64));
    if (!grown)
        throw std::bad_alloc();
    _slots = static_cast<quint64 *>(grown);
    _slotCapacity = count;
}

void JsonDocumentData::shrinkSlots() {
    // Gives back the part of the reserve the text did not need (in place, no copy, for a buffer
    // this large).
    if (_slotCount == _slotCapacity)
        return;
    const std::size_t count = std::max<std::size_t>(_slotCount, 1);
    if (void *shrunk = std::realloc(_slots, count * sizeof(quint64))) {
        _slots = static_cast<quint64 *>(shrunk);
        _slotCapacity = count;
    }
}

Json JsonDocumentData::treeOf(std::size_t index) const {
    const quint64 s = _slots[index];
    switch (JsonTape::kindOf(s)) {
    case Kind::Object: {
        Json out = Json::object();
        Json::object_t &members = out.get_ref<Json::object_t &>();
        members.reserve(JsonTape::countOf(s));
        const std::size_t end = JsonTape::lowOf(s);
        for (std::size_t i = index + 1; i < end; i = after(i + 1)) {
            const std::string_view name = string(i);
            if (!members.emplace(std::string(name), treeOf(i + 1)).second)
                throw JsonReadError(QStringLiteral("reply names the key \"%1\" twice in one object")
                                        .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
        }
        return out;
    }
    case Kind::Array: {
        Json out = Json::array();
        Json::array_t &elements = out.get_ref<Json::array_t &>();
        elements.reserve(JsonTape::countOf(s));
        const std::size_t end = JsonTape::lowOf(s);
        for (std::size_t i = index + 1; i < end; i = after(i))
            elements.push_back(treeOf(i));
        return out;
    }
    case Kind::String:
    case Kind::EscapedString:
        return Json(std::string(string(index)));
    case Kind::SmallInteger: {
        // nlohmann keeps an integer without sign as unsigned; the tree stays as it always was.
        const qint64 number = JsonTape::smallIntegerOf(s);
        return number >= 0 ? Json(quint64(number)) : Json(number);
    }
    case Kind::Integer: {
        const qint64 number = payload<qint64>(index);
        return number >= 0 ? Json(quint64(number)) : Json(number);
    }
    case Kind::Unsigned:
        return Json(payload<quint64>(index));
    case Kind::Double:
        return Json(payload<double>(index));
    case Kind::True:
        return Json(true);
    case Kind::False:
        return Json(false);
    case Kind::Null:
        break;
    }
    return Json();
}
