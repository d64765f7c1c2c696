// Parsing a body into a JsonDocument's compact form (layout: json_document_data.h). The parser's
// first stage checks the text (UTF-8, control characters, closed strings) and lists where every
// structural character and every value starts; one pass over that list then checks the grammar
// and writes one slot per value and key. Nothing is copied but the few strings written with
// escapes, so the parse holds little beyond that list (4 bytes per entry) and the slots.
//
// The pass is ours rather than the parser's on-demand walk: that walk took three times as long as
// the parser's own tree-building pass, and the catalogue then read slower than QJsonDocument.
#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

// In a namespace of its own: the library is compiled several sources to a unit.
namespace jsonDocumentParse {

using simdjson::error_code;
using simdjson::SUCCESS;
using JsonTape::Kind;
namespace numberparsing = simdjson::SIMDJSON_BUILTIN_IMPLEMENTATION::numberparsing;

namespace {

// Texts from this size on count as large for keeping the first stage (below it, making the stage
// anew costs next to nothing).
constexpr std::size_t firstStageKeptFrom = 64 << 10;

// Only bodies within these limits fit the slots.
constexpr quint64 maxTextSize = JsonTape::lowMask;
constexpr quint64 maxStringSize = JsonTape::countMask;
constexpr quint64 countTooLarge = JsonTape::countMask; // "count them"

using Stage1 = simdjson::internal::dom_parser_implementation;

// The first stage and its list, one per thread, sized for the largest text so far (up to 16 MiB).
std::unique_ptr<Stage1> &sharedStage1() {
    thread_local std::unique_ptr<Stage1> stage1;
    return stage1;
}

// Whether this thread has parsed a large text before. The buffers a thread's first large body
// grows are given back as soon as they are done with (the first stage right after the parse, the
// slots behind a reader that walks the body once), so that a run's first large body (often its
// only one) peaks at little more than its records; from the second on, they stay for the next
// body, whose pages are then already there.
bool &largeTextParsedBefore() {
    thread_local bool parsed = false;
    return parsed;
}

// The first stage for a text of `length`; `grew` says whether it had to be made or enlarged.
Stage1 &stage1For(std::size_t length, bool &grew) {
    std::unique_ptr<Stage1> &stage1 = sharedStage1();
    grew = !stage1 || stage1->capacity() < length;
    if (!stage1) {
        if (simdjson::get_active_implementation()->create_dom_parser_implementation(length, JsonSimd::maxDepth,
                                                                                    stage1) != SUCCESS)
            throw std::bad_alloc();
    } else if (stage1->capacity() < length) {
        if (stage1->set_capacity(length) != SUCCESS)
            throw std::bad_alloc();
    }
    return *stage1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Why a parse failed, beyond the parser's own errors.
enum class Problem { None, Parser, TooLarge };

// Takes a number from the parser's number reader (copies of it write to the same place).
struct NumberOut {
    Kind *kind;
    quint64 *bits;
    void append_s64(int64_t value) { store(Kind::Integer, value); }
    void append_u64(uint64_t value) { store(Kind::Unsigned, value); }
    void append_double(double value) { store(Kind::Double, value); }
    void skip_double() { *kind = Kind::Double; }
    template <typename T> void store(Kind k, T value) {
        *kind = k;
        std::memcpy(bits, &value, sizeof value);
    }
};

// Writes the slots in one pass over the first stage's list (`structural_indexes`, public in
// simdjson 3.0.1 but documented there as kept for benchmarks: check it on a simdjson upgrade).
// Errors travel as return codes: the pass is the hot path of every large body, and a failed body
// is answered by one exception.
class TapeWriter {
public:
    TapeWriter(quint64 *slotBuffer, std::size_t capacity, const char *text, std::size_t length,
               const Stage1 &stage1, std::string &escaped)
        : _slots(slotBuffer), _capacity(capacity), _text(text), _length(length),
          _positions(stage1.structural_indexes.get()), _count(stage1.n_structural_indexes), _stage1(stage1),
          _escaped(escaped) {}

    error_code run() {
        // The pass works on a copy of the writer that no call it makes can see, so the compiler
        // keeps its fields in registers: the writer's own were read from memory again after
        // every call (the unescaping, the number reader), at each value.
        TapeWriter local = *this;
        const error_code error = local.pass();
        _used = local._used;
        _tooLarge = local._tooLarge;
        return error;
    }

    std::size_t slotCount() const { return _used; }
    Problem problem() const { return _tooLarge ? Problem::TooLarge : Problem::Parser; }

private:
    [[gnu::always_inline]] error_code pass() {
        struct Open {
            std::size_t slot;
            quint64 count;
            bool object;
        };
        Open open[JsonSimd::maxDepth + 1];
        int depth = 0;
        std::size_t i = 0; // the next entry of the list

    value:
        if (i >= _count)
            return simdjson::INCOMPLETE_ARRAY_OR_OBJECT;
        {
            const std::size_t at = i++;
            const char c = _text[_positions[at]];
            if (c == '{' || c == '[') {
                if (++depth > JsonSimd::maxDepth)
                    return simdjson::DEPTH_ERROR;
                const bool object = c == '{';
                open[depth] = {_used, 0, object};
                if (!push(0))
                    return simdjson::CAPACITY;
                if (i < _count && _text[_positions[i]] == (object ? '}' : ']')) {
                    ++i;
                    goto close;
                }
                if (object)
                    goto key;
                open[depth].count = 1;
                goto value;
            }
            if (const error_code error = scalar(at))
                return error;
        }

    afterValue:
        if (depth == 0) {
            if (i != _count)
                return simdjson::TRAILING_CONTENT;
            return SUCCESS;
        }
        if (i >= _count)
            return simdjson::INCOMPLETE_ARRAY_OR_OBJECT;
        {
            const char c = _text[_positions[i++]];
            if (c == ',') {
                if (open[depth].object)
                    goto key;
                ++open[depth].count;
                goto value;
            }
            if (c != (open[depth].object ? '}' : ']'))
                return simdjson::TAPE_ERROR;
        }

    close: {
        const Open &closed = open[depth--];
        _slots[closed.slot] = JsonTape::make(closed.object ? Kind::Object : Kind::Array,
                                             std::min(closed.count, countTooLarge), _used);
        goto afterValue;
    }

    key:
        if (i + 1 >= _count || _text[_positions[i]] != '"' || _text[_positions[i + 1]] != ':')
            return simdjson::TAPE_ERROR;
        if (const error_code error = string(i))
            return error;
        ++open[depth].count;
        i += 2;
        goto value;
    }

    // Where the value or key at entry `at` ends: before the blanks ahead of the next entry.
    [[gnu::always_inline]] const char *tokenEnd(std::size_t at) const {
        const char *end = _text + (at + 1 < _count ? _positions[at + 1] : _length);
        while (isBlank(end[-1]))
            --end;
        return end;
    }

    [[gnu::always_inline]] error_code scalar(std::size_t at) {
        const char *start = _text + _positions[at];
        switch (*start) {
        case '"':
            return string(at);
        case 't':
            return atom(at, "true", Kind::True);
        case 'f':
            return atom(at, "false", Kind::False);
        case 'n':
            return atom(at, "null", Kind::Null);
        default:
            return number(at);
        }
    }

    [[gnu::always_inline]] error_code atom(std::size_t at, std::string_view word, Kind kind) {
        const char *start = _text + _positions[at];
        if (std::string_view(start, std::size_t(tokenEnd(at) - start)) != word)
            return simdjson::T_ATOM_ERROR;
        return push(JsonTape::make(kind, 0, 0)) ? SUCCESS : simdjson::CAPACITY;
    }

    error_code number(std::size_t at) {
        const uint8_t *start = reinterpret_cast<const uint8_t *>(_text + _positions[at]);
        Kind kind = Kind::Null;
        quint64 bits = 0;
        NumberOut out{&kind, &bits};
        if (at + 1 < _count) {
            if (const error_code error = numberparsing::parse_number(start, out))
                return error;
        } else {
            // The reader needs a blank or bracket after the number: a body that is one number ends
            // in the spare bytes, so that number is read from a copy.
            const std::size_t length = std::size_t(reinterpret_cast<const uint8_t *>(tokenEnd(at)) - start);
            if (length > 1024)
                return simdjson::NUMBER_ERROR;
            uint8_t copy[1024 + simdjson::SIMDJSON_PADDING];
            std::memcpy(copy, start, length);
            std::memset(copy + length, ' ', simdjson::SIMDJSON_PADDING);
            if (const error_code error = numberparsing::parse_number(copy, out))
                return error;
        }
        if (kind == Kind::Integer) {
            qint64 value;
            std::memcpy(&value, &bits, sizeof value);
            if (value >= JsonTape::smallIntegerMin && value <= JsonTape::smallIntegerMax)
                return push(JsonTape::make(Kind::SmallInteger, 0, 0) | (bits & JsonTape::smallIntegerMask))
                           ? SUCCESS
                           : simdjson::CAPACITY;
        }
        return push(JsonTape::make(kind, 0, 0)) && push(bits) ? SUCCESS : simdjson::CAPACITY;
    }

    // A string or key: in place when written without escapes (the first stage checked its UTF-8
    // and control characters), else unescaped (and its escapes checked) into the side buffer.
    [[gnu::always_inline]] error_code string(std::size_t at) {
        const char *quote = _text + _positions[at];
        if (*quote != '"')
            return simdjson::STRING_ERROR;
        const char *start = quote + 1;
        const char *end = tokenEnd(at) - 1; // the closing quote
        if (end < start || *end != '"')
            return simdjson::STRING_ERROR;
        const std::size_t length = std::size_t(end - start);
        if (length > maxStringSize) {
            _tooLarge = true;
            return simdjson::CAPACITY;
        }
        if (!hasEscape(start, end)) {
            const quint64 offset = quint64(start - _text);
            return push(JsonTape::make(Kind::String, length, offset)) ? SUCCESS : simdjson::CAPACITY;
        }
        const std::size_t offset = _escaped.size();
        if (offset + length > maxTextSize) {
            _tooLarge = true;
            return simdjson::CAPACITY;
        }
        _escaped.resize(offset + length + simdjson::SIMDJSON_PADDING);
        uint8_t *destination = reinterpret_cast<uint8_t *>(_escaped.data() + offset);
        const uint8_t *written = _stage1.parse_string(reinterpret_cast<const uint8_t *>(start), destination);
        if (!written)
            return simdjson::STRING_ERROR;
        const std::size_t unescaped = std::size_t(written - destination);
        _escaped.resize(offset + unescaped);
        return push(JsonTape::make(Kind::EscapedString, unescaped, offset)) ? SUCCESS : simdjson::CAPACITY;
    }

    // Eight bytes at a time (a byte equal to the backslash leaves a zero byte in `x`), the last
    // few too: the text has spare bytes after it, and those past the string are masked off. No
    // loop of unforeseeable length per string, and no call: strings are mostly short.
    [[gnu::always_inline]] static bool hasEscape(const char *from, const char *to) {
        constexpr quint64 ones = 0x0101010101010101u;
        constexpr quint64 highBits = 0x8080808080808080u;
        constexpr quint64 backslashes = ones * quint64('\\');
        for (; to - from >= 8; from += 8) {
            quint64 word;
            std::memcpy(&word, from, sizeof word);
            const quint64 x = word ^ backslashes;
            if ((x - ones) & ~x & highBits)
                return true;
        }
        if (from == to)
            return false;
        quint64 word;
        std::memcpy(&word, from, sizeof word);
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the mask keeps the first bytes");
        const quint64 beyond = ~quint64(0) << (8 * (to - from)); // bytes past the string: never zero
        const quint64 x = (word ^ backslashes) | beyond;
        return (x - ones) & ~x & highBits;
    }

    // The slots were reserved for the largest count a text of this size can need; the check
    // only guards that reckoning.
    [[gnu::always_inline]] bool push(quint64 slot) {
        if (_used == _capacity)
            return false;
        _slots[_used++] = slot;
        return true;
    }

    quint64 *_slots;
    std::size_t _capacity;
    const char *_text; // where the value starts; string offsets count from here
    std::size_t _length;
    const uint32_t *_positions;
    std::size_t _count;
    const Stage1 &_stage1;
    std::string &_escaped;
    std::size_t _used = 0;
    bool _tooLarge = false;
};

} // namespace
} // namespace jsonDocumentParse

void JsonDocumentData::parse(const QByteArray &text) {
    using namespace jsonDocumentParse;
    clear();
    // The strings stay in the body: share it, or copy it once when it lacks the parser's room.
    if (JsonSimd::hasParserPadding(text)) {
        _text = text;
    } else {
        _text.reserve(text.size() + jsonParserPadding);
        _text.append(text);
    }
    _textSize = text.size();
    if (quint64(_text.size()) > maxTextSize)
        throw JsonReadError(QStringLiteral("reply is too large"), JsonReadError::Problem::tooLarge);
    const qsizetype start = JsonSimd::valueStart(_text);
    _valueStart = start;
    const char *value = _text.constData() + start;
    const std::size_t length = std::size_t(_text.size() - start);
    // Every slot stands for at least one byte of text (a number taking two slots for two), so
    // this many always do; untouched, the reserve costs no memory.
    reserveSlots(length + 1);

    bool grew = false;
    Stage1 &stage1 = stage1For(std::max<std::size_t>(length, 1), grew);
    error_code error = stage1.stage1(reinterpret_cast<const uint8_t *>(value), length, simdjson::stage1_mode::regular);
    Problem problem = error ? Problem::Parser : Problem::None;
    if (!error) {
        TapeWriter writer(_slots, _slotCapacity, value, length, stage1, _escaped);
        error = writer.run();
        if (error)
            problem = writer.problem();
        else
            _slotCount = writer.slotCount();
    }
    // A small text's buffers are cheap to keep and to make again: only a large first growth is
    // given back.
    const bool firstLargeText = length >= firstStageKeptFrom && !std::exchange(largeTextParsedBefore(), true);
    if (!buffersWorthKeeping() || (grew && firstLargeText))
        sharedStage1().reset();
    _givesSlotsBack = !buffersWorthKeeping() || firstLargeText;
    if (problem != Problem::None) {
        clear();
        if (problem == Problem::TooLarge)
            throw JsonReadError(QStringLiteral("reply is too large"), JsonReadError::Problem::tooLarge);
        throw JsonSimd::problemError(error);
    }
    // The reserve stays for the next body of much the same size (pages kept, nothing faulted in
    // anew), except after a huge one.
    if (!buffersWorthKeeping())
        shrinkSlots();
}

void JsonDocumentData::clear() {
    _strings.clear(buffersWorthKeeping()); // before the bytes its entries point to
    _text.clear();
    _escaped.clear();
    _slotCount = 0;
    _trees.clear();
    _givesSlotsBack = false;
    _released.clear();
    _slotsGivenBackUpTo = nullptr;
}

bool JsonDocumentData::wasReleased(std::size_t index) const {
    for (const auto &[from, to] : _released) {
        if (index >= from && index < to)
            return true;
    }
    return false;
}

void JsonDocumentData::releaseElements(std::size_t list, std::size_t element) const {
    Q_ASSERT(kind(list) == JsonTape::Kind::Array && element > list && element < JsonTape::lowOf(slot(list)));
    const std::size_t first = list + 1;
    const bool sameList = !_released.empty() && _released.back().first == first;
    if (!sameList) {
        _released.emplace_back(first, element);
        _slotsGivenBackUpTo = nullptr;
    } else {
        _released.back().second = element;
    }
#ifdef __linux__
    if (!_givesSlotsBack)
        return;
    // Whole pages only, and a run of them at a time: each call is a system call.
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    constexpr std::uintptr_t batch = 16 << 10;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(_slots);
    const std::uintptr_t from = _slotsGivenBackUpTo
                                    ? reinterpret_cast<std::uintptr_t>(_slotsGivenBackUpTo)
                                    : (start + first * sizeof(quint64) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t to = (start + element * sizeof(quint64)) & ~(pageSize - 1);
    if (to < from + batch)
        return;
    // The pages read as zeros if touched again, which the reader promised not to do; the next body
    // written into them faults them in anew. Only pages wholly inside the elements read go.
    if (madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED) == 0)
        _slotsGivenBackUpTo = reinterpret_cast<quint64 *>(to);
#endif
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
    using JsonTape::Kind;
    const quint64 s = slot(index);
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
                                        .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))),
                                    JsonReadError::Problem::unreadable);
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
