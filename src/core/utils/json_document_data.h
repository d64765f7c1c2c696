#pragma once

// The parser side of JsonDocument and JsonText, kept out of every other header (simdjson.h is
// large).
#include "core/utils/json.h"
#include "core/utils/json_reader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
// As the library was built (its CMake package asks every user for it).
#ifndef SIMDJSON_THREADS_ENABLED
#define SIMDJSON_THREADS_ENABLED 1
#endif
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace JsonSimd {

// Deepest nesting of lists and objects a text may have. Copying, writing and freeing a value
// recurse once per level, so a hostile body nested tens of thousands deep overflowed the stack
// long after parsing (the session restore crashed at every start). No body of ours comes near.
inline constexpr int maxDepth = 256;

// A text larger than this leaves the parsers at their small size again afterwards, so one huge
// body does not keep their buffers (a few times the text) for the whole run. Up to this size they
// are kept: fresh buffers of several megabytes cost more than the parse itself (every page is
// faulted in anew), and a catalogue of 20,000 products is 7 MB of text.
inline constexpr qsizetype keptParserCapacity = 16 << 20;

// The parser reads up to 64 bytes past the text; a QByteArray with that much room is parsed in
// place, any other is copied once.
inline bool hasParserPadding(const QByteArray &text) {
    static_assert(jsonParserPadding >= qsizetype(simdjson::SIMDJSON_PADDING));
    return text.capacity() - text.size() >= jsonParserPadding;
}

// Where the value starts: a byte order mark is no part of it.
inline qsizetype valueStart(const QByteArray &text) { return text.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

// The error for a text simdjson refused (not JSON, or nested deeper than maxDepth).
JsonReadError problemError(simdjson::error_code error);

} // namespace JsonSimd

// The compact form a JsonDocument keeps: one 64-bit slot per value and per object key, in
// document order, the key right before its value. The top four bits say what a slot holds:
// - a string or key: where its UTF-8 bytes start (bits 0-31) and how many there are (32-59),
//   in the body itself or, for the few written with escapes, in the document's side buffer;
// - a list or object: the slot just past its last member (0-31) and how many elements or members
//   it has (32-59; the largest value means "count them");
// - an integer within 60 bits, signed; any other number takes the next slot as well (its 64 bits);
// - null, true, false: nothing more.
// Strings are thus never copied, and a member's value is skipped in one step.
namespace JsonTape {

enum class Kind : quint8 {
    Null,
    True,
    False,
    SmallInteger, // the value in bits 0-59
    Integer,      // int64 in the next slot
    Unsigned,     // uint64 beyond the signed range, in the next slot
    Double,       // in the next slot
    String,       // in the body
    EscapedString,
    Array,
    Object,
};

inline constexpr int kindShift = 60;
inline constexpr int countShift = 32;
inline constexpr quint64 lowMask = 0xFFFFFFFFu;
inline constexpr quint64 countMask = (quint64(1) << (kindShift - countShift)) - 1;
inline constexpr qint64 smallIntegerMax = (qint64(1) << (kindShift - 1)) - 1;
inline constexpr qint64 smallIntegerMin = -(qint64(1) << (kindShift - 1));
inline constexpr quint64 smallIntegerMask = (quint64(1) << kindShift) - 1;

inline Kind kindOf(quint64 slot) { return Kind(slot >> kindShift); }
inline quint64 make(Kind kind, quint64 high, quint64 low) {
    return (quint64(kind) << kindShift) | (high << countShift) | low;
}
inline quint64 lowOf(quint64 slot) { return slot & lowMask; }
inline quint64 countOf(quint64 slot) { return (slot >> countShift) & countMask; }
inline qint64 smallIntegerOf(quint64 slot) { return qint64(slot << (64 - kindShift)) >> (64 - kindShift); }
inline bool takesTwoSlots(Kind kind) { return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Double; }

} // namespace JsonTape

// The QString of every distinct text a document was asked for, so a text the body repeats (a
// category id, a side id on every product, a group name) is converted and allocated once and
// then shared by every record that holds it. A catalogue names the same few ids thousands of
// times: this halves the allocations of reading it, and the records share the memory.
class Q_DECL_HIDDEN JsonStringCache {
public:
    // The text of `utf8` (valid UTF-8, as the parser checked it), shared with every earlier
    // request for the same bytes.
    QString get(std::string_view utf8);
    // Lets go of every text; the table stays for the next document unless `keepTable` is false.
    void clear(bool keepTable);

private:
    struct Place {
        quint32 hash = 0; // 0: free
        quint32 entry = 0;
    };
    struct Entry {
        std::string_view bytes; // in the document
        QString text;
    };
    void grow();

    // Open addressing over small places (a power of two of them), the texts in order of first
    // request beside it: a large body's texts are mostly new, and adding one then writes to the
    // end of the list instead of a random place in a table of several megabytes.
    std::vector<Place> _places;
    std::vector<Entry> _entries;
};

class Q_DECL_HIDDEN JsonDocumentData {
public:
    JsonDocumentData() = default;
    JsonDocumentData(const JsonDocumentData &) = delete;
    JsonDocumentData &operator=(const JsonDocumentData &) = delete;
    ~JsonDocumentData() { std::free(_slots); }

    // Parses `text` into this document (the rules of JsonText::parse); throws JsonReadError.
    void parse(const QByteArray &text);
    // Lets go of the body and the trees; the buffers stay for the next parse.
    void clear();
    // Whether the buffers are worth keeping for the next body (those of a huge one are not).
    bool buffersWorthKeeping() const { return _textSize <= JsonSimd::keptParserCapacity; }

    quint64 slot(std::size_t index) const {
        Q_ASSERT(!wasReleased(index)); // see releaseElements
        return _slots[index];
    }
    JsonTape::Kind kind(std::size_t index) const { return JsonTape::kindOf(slot(index)); }
    // The slot just past the value at `index`.
    std::size_t after(std::size_t index) const {
        const quint64 s = slot(index);
        const JsonTape::Kind k = JsonTape::kindOf(s);
        if (k == JsonTape::Kind::Array || k == JsonTape::Kind::Object)
            return std::size_t(JsonTape::lowOf(s));
        return index + (JsonTape::takesTwoSlots(k) ? 2 : 1);
    }
    std::string_view string(std::size_t index) const {
        const quint64 s = slot(index);
        const char *base =
            JsonTape::kindOf(s) == JsonTape::Kind::String ? _text.constData() + _valueStart : _escaped.data();
        return {base + JsonTape::lowOf(s), std::size_t(JsonTape::countOf(s))};
    }
    // Whether the string or key at `index` has a byte beyond ASCII. One written without escapes is
    // read from the body eight bytes at a time: the body has spare bytes past its end (see
    // hasParserPadding), and those past the string are masked off.
    bool beyondAscii(std::size_t index) const {
        return beyondAscii(string(index), JsonTape::kindOf(slot(index)) == JsonTape::Kind::String);
    }
    // The same for a string already looked up; `inBody`: written without escapes.
    static bool beyondAscii(std::string_view text, bool inBody) {
        constexpr quint64 highBits = 0x8080808080808080u;
        if (!inBody) {
            for (const char c : text) {
                if (uchar(c) > 0x7F)
                    return true;
            }
            return false;
        }
        quint64 allBits = 0;
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, text.data() + i, sizeof word);
            allBits |= word;
        }
        if (i < text.size()) {
            quint64 word;
            std::memcpy(&word, text.data() + i, sizeof word);
            static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the mask keeps the first bytes");
            allBits |= word & ~(~quint64(0) << (8 * (text.size() - i)));
        }
        return allBits & highBits;
    }
    // The string or key at `index` as QString (shared with every other request for that text).
    QString qstring(std::size_t index) const { return _strings.get(string(index)); }
    template <typename T> T payload(std::size_t index) const {
        Q_ASSERT(!wasReleased(index));
        T value;
        std::memcpy(&value, &_slots[index + 1], sizeof value);
        return value;
    }
    // The reader of the list at `list` promises never to look at its elements before the one at
    // `element` again: the memory of their slots may be given back. Only done for a thread's
    // first large body and for huge ones (see parse), whose slot pages were new for this body.
    void releaseElements(std::size_t list, std::size_t element) const;

    // The nlohmann copy of one value, built at its first request and kept with the document.
    const Json &treeAt(std::size_t index) const {
        std::unique_ptr<Json> &tree = _trees[index];
        if (!tree)
            tree = std::make_unique<Json>(treeOf(index));
        return *tree;
    }

private:
    Json treeOf(std::size_t index) const; // throws JsonReadError when an object has a key twice
    void reserveSlots(std::size_t count);
    void shrinkSlots();

    QByteArray _text; // the body the strings point into (shared, not copied)
    qsizetype _textSize = 0;
    qsizetype _valueStart = 0; // string offsets count from here (past a byte order mark)
    std::string _escaped; // strings written with escapes, unescaped
    quint64 *_slots = nullptr;
    std::size_t _slotCount = 0;
    std::size_t _slotCapacity = 0;
    bool wasReleased(std::size_t index) const;

    bool _givesSlotsBack = false;
    // The slots released per list, [first element, element read): for the debug check.
    mutable std::vector<std::pair<std::size_t, std::size_t>> _released;
    mutable quint64 *_slotsGivenBackUpTo = nullptr; // in the list last released from
    mutable std::unordered_map<std::size_t, std::unique_ptr<Json>> _trees;
    // Filled while the document is read: a document is read on one thread at a time.
    mutable JsonStringCache _strings;
};
