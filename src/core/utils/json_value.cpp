/*
 * Implements a read-only view of a JSON value that lies either in an nlohmann tree or on the tape
 * of a parsed document. Accessors first settle which of the two they have; a view of neither reads
 * as null. On the tape a container's slot holds the index just past its end, its contents follow
 * it, and after() steps over one whole value. The to and get conversions throw on a wrong type,
 * while the read functions report it. The rest speeds this up: a key list per object, a cache of
 * repeated strings, and parse buffers that pass from one document to the next. Views point into
 * their document and must not outlive it.
 */
#include "core/utils/json_value.h"

#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>


namespace {

// tree() returns a reference, so a view of nothing needs a null that lives on.
const Json &nullTree() {
    static const Json value;
    return value;
}

// A view does not know the key it was found under, so the message says only "value"; JsonReader
// avoids this path for scalars by using the read functions.
[[noreturn]] void wrongType(const char *expected) {
    throw JsonReadError(QStringLiteral("value: expected ") + QLatin1String(expected));
}

} // namespace

// Converts the key to UTF-8 only when the lengths leave a match beyond ASCII possible. "größe" has
// 5 UTF-16 units and 7 bytes, which lies between 5 and 15, so it reaches the conversion.
bool jsonKeyEquals(std::string_view utf8Key, const QString &key) {
    // A UTF-8 key is never shorter than its UTF-16 form; equally long only when all ASCII.
    if (utf8Key.size() == std::size_t(key.size())) {
        const QChar *chars = key.constData();
        for (std::size_t i = 0; i < utf8Key.size(); ++i) {
            // The second test is needed because a byte such as 0xE9 equals the code unit of "é" as
            // a number but is not its UTF-8 form.
            if (char16_t(uchar(utf8Key[i])) != chars[i].unicode() || uchar(utf8Key[i]) > 0x7F)
                return false;
        }
        return true;
    }
    // Longer only when the key has characters beyond ASCII (at most three bytes each).
    if (utf8Key.size() < std::size_t(key.size()) || utf8Key.size() > 3 * std::size_t(key.size()))
        return false;
    // An ASCII key takes exactly one byte per character, so a longer name cannot match it and the
    // conversion is spared.
    bool ascii = true;
    for (const QChar c : key)
        ascii = ascii && c.unicode() <= 0x7F;
    if (ascii)
        return false;
    const QByteArray utf8 = key.toUtf8();
    return utf8Key == std::string_view(utf8.constData(), std::size_t(utf8.size()));
}

// Needs a view of a document, as _document is used without a check.
char JsonValue::tapeType() const { return char(_document->kind(_index)); }

namespace {
// Takes in the null check, so a view of nothing answers false to every kind.
bool documentValueIs(const JsonDocumentData *document, std::size_t index, JsonTape::Kind kind) {
    return document && document->kind(index) == kind;
}
} // namespace

bool JsonValue::is_null() const {
    if (_tree)
        return _tree->is_null();
    return !_document || _document->kind(_index) == JsonTape::Kind::Null;
}

bool JsonValue::is_object() const { return _tree ? _tree->is_object() : documentValueIs(_document, _index, JsonTape::Kind::Object); }
bool JsonValue::is_array() const { return _tree ? _tree->is_array() : documentValueIs(_document, _index, JsonTape::Kind::Array); }

bool JsonValue::is_string() const {
    if (_tree)
        return _tree->is_string();
    // The tape has two kinds for strings; a test for just one of them would miss the others.
    return documentValueIs(_document, _index, JsonTape::Kind::String) || documentValueIs(_document, _index, JsonTape::Kind::EscapedString);
}

bool JsonValue::is_boolean() const {
    if (_tree)
        return _tree->is_boolean();
    return documentValueIs(_document, _index, JsonTape::Kind::True) || documentValueIs(_document, _index, JsonTape::Kind::False);
}

bool JsonValue::is_number() const {
    if (_tree)
        return _tree->is_number();
    return is_number_integer() || documentValueIs(_document, _index, JsonTape::Kind::Double);
}

bool JsonValue::is_number_integer() const {
    if (_tree)
        return _tree->is_number_integer();
    if (!_document)
        return false;
    const JsonTape::Kind kind = _document->kind(_index);
    return kind == JsonTape::Kind::SmallInteger || kind == JsonTape::Kind::Integer || kind == JsonTape::Kind::Unsigned;
}

bool JsonValue::is_number_unsigned() const {
    // As nlohmann has it: an integer without sign.
    if (_tree)
        return _tree->is_number_unsigned();
    if (!_document)
        return false;
    switch (_document->kind(_index)) {
    case JsonTape::Kind::SmallInteger:
        return JsonTape::smallIntegerOf(_document->slot(_index)) >= 0;
    // Decided by value, not by kind: 5 counts as unsigned, -5 does not.
    case JsonTape::Kind::Integer:
        return _document->payload<qint64>(_index) >= 0;
    case JsonTape::Kind::Unsigned:
        return true;
    default:
        return false;
    }
}

bool JsonValue::is_number_float() const {
    if (_tree)
        return _tree->is_number_float();
    return documentValueIs(_document, _index, JsonTape::Kind::Double);
}

// Follows nlohmann: null has size 0, any other scalar, a string included, has size 1.
std::size_t JsonValue::size() const {
    if (_tree)
        return _tree->size();
    if (!_document)
        return 0;
    const JsonTape::Kind kind = _document->kind(_index);
    if (kind == JsonTape::Kind::Null)
        return 0;
    if (kind != JsonTape::Kind::Array && kind != JsonTape::Kind::Object)
        return 1;
    const quint64 slot = _document->slot(_index);
    const std::size_t count = JsonTape::countOf(slot);
    // The count field stops at countMask, so that value means "this many or more" and the members
    // have to be walked.
    if (count < JsonTape::countMask) // larger counts are not kept
        return count;
    std::size_t counted = 0;
    const std::size_t end = JsonTape::lowOf(slot);
    // A member is a key followed by its value. The key is stepped over by one and the value by
    // after(), which passes nested containers whole, so {"a":1,"b":[2,3]} counts 2.
    for (std::size_t i = _index + 1; i < end; ++counted) {
        if (kind == JsonTape::Kind::Object)
            ++i; // the key
        i = _document->after(i);
    }
    return counted;
}

std::string_view JsonValue::stringView() const {
    if (_tree) {
        if (!_tree->is_string())
            wrongType("a string");
        return _tree->get_ref<const std::string &>();
    }
    if (!is_string())
        wrongType("a string");
    return _document->string(_index);
}

QString JsonValue::toQString() const {
    if (_document) {
        if (!is_string())
            wrongType("a string");
        return _document->qstring(_index);
    }
    // Also reached by a view of nothing, for which stringView throws.
    const std::string_view text = stringView();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool JsonValue::toBool() const {
    if (_tree) {
        if (!_tree->is_boolean())
            wrongType("a boolean");
        return _tree->get<bool>();
    }
    if (!is_boolean())
        wrongType("a boolean");
    return _document->kind(_index) == JsonTape::Kind::True;
}

// Unlike readInteger this throws, for null as well as for other types. A decimal is refused even
// when whole, such as 2.0.
qint64 JsonValue::toInt64() const {
    if (_tree) {
        // Asked first because is_number_integer is true for unsigned numbers too, and get<qint64>
        // would convert one that is too large without complaint.
        if (_tree->is_number_unsigned()) {
            if (_tree->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
                wrongType("an integer in range");
            return qint64(_tree->get<quint64>());
        }
        if (!_tree->is_number_integer())
            wrongType("an integer");
        return _tree->get<qint64>();
    }
    // A view of nothing is treated as null and so ends in the default branch.
    const JsonTape::Kind kind = _document ? _document->kind(_index) : JsonTape::Kind::Null;
    switch (kind) {
    case JsonTape::Kind::SmallInteger:
        return JsonTape::smallIntegerOf(_document->slot(_index));
    case JsonTape::Kind::Integer:
        return _document->payload<qint64>(_index);
    case JsonTape::Kind::Unsigned:
        wrongType("an integer in range");
    default:
        wrongType("an integer");
    }
}

quint64 JsonValue::toUInt64() const {
    if (_tree) {
        if (_tree->is_number_unsigned())
            return _tree->get<quint64>();
        if (!_tree->is_number_integer() || _tree->get<qint64>() < 0)
            wrongType("an unsigned integer");
        return quint64(_tree->get<qint64>());
    }
    // Taken directly, since toInt64 refuses this kind as out of its range; the other integers go
    // through toInt64 and need only the check of their sign.
    if (documentValueIs(_document, _index, JsonTape::Kind::Unsigned))
        return _document->payload<quint64>(_index);
    const qint64 value = toInt64();
    if (value < 0)
        wrongType("an unsigned integer");
    return quint64(value);
}

double JsonValue::toDouble() const {
    if (_tree) {
        if (!_tree->is_number())
            wrongType("a number");
        return _tree->get<double>();
    }
    // Every integer kind is widened to double, so values beyond 2^53 may lose their last digits.
    const JsonTape::Kind kind = _document ? _document->kind(_index) : JsonTape::Kind::Null;
    switch (kind) {
    case JsonTape::Kind::Double:
        return _document->payload<double>(_index);
    case JsonTape::Kind::SmallInteger:
        return double(JsonTape::smallIntegerOf(_document->slot(_index)));
    case JsonTape::Kind::Integer:
        return double(_document->payload<qint64>(_index));
    case JsonTape::Kind::Unsigned:
        return double(_document->payload<quint64>(_index));
    default:
        wrongType("a number");
    }
}

// Looks at the kind once for both the check and the conversion. As in the other read functions,
// out is written only when Read::value is returned, so callers must look at the result first.
JsonValue::Read JsonValue::readString(QString &out) const {
    if (_document) {
        switch (_document->kind(_index)) {
        case JsonTape::Kind::String:
        case JsonTape::Kind::EscapedString:
            out = _document->qstring(_index);
            return Read::value;
        case JsonTape::Kind::Null:
            return Read::null;
        default:
            return Read::otherType;
        }
    }
    // No document here, so this covers a null in the tree and a view of nothing; past it _tree is
    // set.
    if (is_null())
        return Read::null;
    if (!_tree->is_string())
        return Read::otherType;
    const std::string &text = _tree->get_ref<const std::string &>();
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return Read::value;
}

JsonValue::Read JsonValue::readBool(bool &out) const {
    if (is_null())
        return Read::null;
    if (!is_boolean())
        return Read::otherType;
    // toBool cannot throw here, as the type was checked just above.
    out = toBool();
    return Read::value;
}

// Keeps a decimal (otherType) apart from an integer too large for qint64 (outOfRange).
// JsonReader::truncatedInt relies on this: it goes on to readNumber for the first and fails for
// the second.
JsonValue::Read JsonValue::readInteger(qint64 &out) const {
    if (_document) {
        switch (_document->kind(_index)) {
        case JsonTape::Kind::SmallInteger:
            out = JsonTape::smallIntegerOf(_document->slot(_index));
            return Read::value;
        case JsonTape::Kind::Integer:
            out = _document->payload<qint64>(_index);
            return Read::value;
        case JsonTape::Kind::Unsigned: // beyond the signed range
            return Read::outOfRange;
        case JsonTape::Kind::Null:
            return Read::null;
        default:
            return Read::otherType;
        }
    }
    if (is_null())
        return Read::null;
    // Before the general integer test, which is true for unsigned numbers as well and would skip
    // the range check.
    if (_tree->is_number_unsigned()) {
        if (_tree->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return Read::outOfRange;
        out = qint64(_tree->get<quint64>());
        return Read::value;
    }
    if (!_tree->is_number_integer())
        return Read::otherType;
    out = _tree->get<qint64>();
    return Read::value;
}

// Never gives outOfRange: an integer too large for qint64 still converts, if need be rounded.
JsonValue::Read JsonValue::readNumber(double &out) const {
    if (_document) {
        switch (_document->kind(_index)) {
        case JsonTape::Kind::Double:
            out = _document->payload<double>(_index);
            return Read::value;
        case JsonTape::Kind::SmallInteger:
            out = double(JsonTape::smallIntegerOf(_document->slot(_index)));
            return Read::value;
        case JsonTape::Kind::Integer:
            out = double(_document->payload<qint64>(_index));
            return Read::value;
        case JsonTape::Kind::Unsigned:
            out = double(_document->payload<quint64>(_index));
            return Read::value;
        case JsonTape::Kind::Null:
            return Read::null;
        default:
            return Read::otherType;
        }
    }
    if (is_null())
        return Read::null;
    if (!_tree->is_number())
        return Read::otherType;
    out = _tree->get<double>();
    return Read::value;
}

template <> std::string JsonValue::get<std::string>() const { return std::string(stringView()); }
template <> QString JsonValue::get<QString>() const { return toQString(); }
template <> bool JsonValue::get<bool>() const { return toBool(); }
template <> double JsonValue::get<double>() const { return toDouble(); }
template <> qint64 JsonValue::get<qint64>() const { return toInt64(); }
template <> quint64 JsonValue::get<quint64>() const { return toUInt64(); }
// Narrowed only after a check: 3000000000 fits a qint64 but is above the largest 32-bit int of
// 2147483647, so it throws there instead of wrapping.
template <> int JsonValue::get<int>() const {
    const qint64 value = toInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        wrongType("an integer in range");
    return int(value);
}

// Scans the members in order. The first match is the one returned, and on the tape the scan goes
// on after it to notice a second: {"a":1,"a":2} gives 1 with *duplicate set. A value that is not
// an object gives a missing view and no duplicate.
JsonValue JsonValue::member(const QString &key, bool *duplicate) const {
    JsonValue found;
    bool twice = false;
    if (_tree) {
        if (_tree->is_object()) {
            // An nlohmann object holds each key once.
            for (const auto &[name, value] : _tree->get_ref<const Json::object_t &>()) {
                if (jsonKeyEquals(name, key)) {
                    found = JsonValue(value);
                    break;
                }
            }
        }
    } else if (documentValueIs(_document, _index, JsonTape::Kind::Object)) {
        const std::size_t end = JsonTape::lowOf(_document->slot(_index));
        // i stands on a key and its value lies at i + 1, so stepping over that value leads to the
        // next key.
        for (std::size_t i = _index + 1; i < end; i = _document->after(i + 1)) {
            if (jsonKeyEquals(_document->string(i), key)) {
                if (found._document)
                    twice = true;
                else
                    found = JsonValue(_document, i + 1);
            }
        }
    }
    if (duplicate)
        *duplicate = twice;
    return found;
}

// Lists the keys once, so that the many lookups a model makes in one object need not walk the tape
// each time. A tree, a value that is not an object or one with too many keys returns early and
// stays unlisted.
JsonMembers::JsonMembers(JsonValue object) : _object(object) {
    const JsonDocumentData *document = object._document;
    if (!documentValueIs(document, object._index, JsonTape::Kind::Object))
        return;
    const quint64 slot = document->slot(object._index);
    // Must come before the loop, which writes to arrays indexed by key position. The duplicate
    // mask has one bit per position in 32 bits, so maxListed may not exceed 32.
    if (JsonTape::countOf(slot) > quint64(maxListed))
        return;
    const std::size_t end = JsonTape::lowOf(slot);
    // In locals until the end: written to the members at every key, they were read back each time.
    quint64 signatures = 0;
    quint32 duplicates = 0;
    bool namesAscii = true;
    int count = 0;
    for (std::size_t i = object._index + 1; i < end; i = document->after(i + 1), ++count) {
        const quint64 keySlot = document->slot(i);
        const std::string_view name = document->string(i);
        // An empty name has no first or last byte to read, so it gets a signature of its own from
        // zeros.
        const quint64 bit = name.empty() ? signature(0, 0, 0)
                                         : signature(name.size(), uchar(name.front()), uchar(name.back()));
        // Equal names have equal signatures, so a bit not yet set proves the name is new and
        // spares the comparisons. A bit already set proves nothing, as different names may share
        // it.
        if (signatures & bit) {
            // Another key with this bit came before: the only place a twin can be.
            for (int earlier = 0; earlier < count; ++earlier) {
                if (std::string_view(_nameData[earlier], _nameSizes[earlier]) == name)
                    duplicates |= (quint32(1) << earlier) | (quint32(1) << count);
            }
        }
        signatures |= bit;
        namesAscii = namesAscii &&
                     !JsonDocumentData::beyondAscii(name, JsonTape::kindOf(keySlot) == JsonTape::Kind::String);
        // A pointer to the name's bytes, not a copy: the list is valid only as long as they are.
        _nameData[count] = name.data();
        _nameSizes[count] = quint32(name.size());
        _keySlots[count] = quint32(i);
    }
    _signatures = signatures;
    _duplicates = duplicates;
    _namesAscii = namesAscii;
    _count = quint8(count);
    // Set last, once all the fields it vouches for are filled.
    _listed = true;
}

JsonValue JsonMembers::findBeyondAscii(const QString &key, bool *duplicate) const {
    // An ASCII key is answered as absent without any comparison, so the caller must have ruled out
    // an ASCII match before.
    if (!QtPrivate::isAscii(QStringView(key))) {
        for (int i = 0; i < _count; ++i) {
            if (jsonKeyEquals(std::string_view(_nameData[i], _nameSizes[i]), key))
                return found(i, duplicate);
        }
    }
    if (duplicate)
        *duplicate = false;
    return {};
}

void JsonValue::releaseElementsBefore(JsonValue element) const {
    // Indices mean something only within one tape, so views of a tree or of two different
    // documents do nothing here.
    if (_document && element._document == _document)
        _document->releaseElements(_index, element._index);
}

const Json &JsonValue::tree() const {
    if (_tree)
        return *_tree;
    if (!_document)
        return nullTree();
    return _document->treeAt(_index);
}

// Only arrays have elements to walk. For an object, a scalar or null both begin and end return a
// default iterator, so a loop over them does nothing.
JsonValue::Iterator JsonValue::begin() const {
    Iterator it;
    if (_tree) {
        // front() of an empty array is undefined, so an empty one keeps the default iterator, here
        // and in end().
        if (_tree->is_array() && !_tree->empty())
            it._tree = &_tree->front();
    } else if (documentValueIs(_document, _index, JsonTape::Kind::Array)) {
        it._document = _document;
        // The first element lies right after the array's own slot.
        it._index = _index + 1;
    }
    return it;
}

JsonValue::Iterator JsonValue::end() const {
    Iterator it;
    if (_tree) {
        if (_tree->is_array() && !_tree->empty())
            it._tree = &_tree->back() + 1; // the elements of an nlohmann array are one vector
    } else if (documentValueIs(_document, _index, JsonTape::Kind::Array)) {
        it._document = _document;
        it._index = JsonTape::lowOf(_document->slot(_index));
    }
    return it;
}

JsonValue JsonValue::Iterator::operator*() const {
    if (_tree)
        return JsonValue(*_tree);
    return JsonValue(_document, _index);
}

// Elements on the tape differ in length, so the step goes through after(), which skips a nested
// list or object whole.
JsonValue::Iterator &JsonValue::Iterator::operator++() {
    if (_tree)
        ++_tree;
    else
        _index = _document->after(_index);
    return *this;
}

namespace {

struct TextScan {
    quint32 hash;
    bool ascii;
};

// A hash of the bytes, and whether they are all ASCII, eight bytes at a time.
TextScan scanText(std::string_view text) {
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15u;
    const char *bytes = text.data();
    const std::size_t size = text.size();
    // The size goes into the hash because the last word is padded with zeros: "a" and "a" followed
    // by a zero byte give the same word and differ only in length.
    quint64 hash = quint64(size) * multiplier;
    quint64 allBits = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, as the text may start at any address.
        std::memcpy(&word, bytes + i, sizeof word);
        allBits |= word;
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    // The remaining one to seven bytes are gathered singly, so nothing past the end is read. A
    // text of 11 bytes is one full word and three bytes here.
    if (i < size) {
        quint64 word = 0;
        for (std::size_t shift = 0; i < size; ++i, shift += 8)
            word |= quint64(uchar(bytes[i])) << shift;
        allBits |= word;
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    hash *= multiplier;
    // The upper half is returned because multiplication carries the mixing upwards. The mask picks
    // the top bit of each byte, which is clear in all of them only for ASCII.
    return {quint32(hash >> 32), (allBits & 0x8080808080808080u) == 0};
}

// Whether two texts are the same bytes; a text found again is mostly short, and compared here
// without a call. Reads only within both texts.
inline bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (b.size() != size)
        return false;
    // Too short for the eight-byte read at the end, which would start before the text.
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    quint64 x;
    quint64 y;
    // Stops short of the final word, which is left to the read below. For 11 bytes it compares
    // bytes 0 to 7 and the last read compares 3 to 10; for exactly 8 it does not run at all.
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y)
            return false;
    }
    // The last eight bytes, overlapping the words before them.
    std::memcpy(&x, a.data() + size - 8, sizeof x);
    std::memcpy(&y, b.data() + size - 8, sizeof y);
    return x == y;
}

} // namespace

// Gives equal byte sequences the same QString, whose characters Qt shares between copies, so a
// text repeated in a document is converted once. _places is a hash table of indices into _entries,
// where the texts lie in order of arrival.
QString JsonStringCache::get(std::string_view utf8) {
    if (utf8.empty())
        return QString::fromUtf8(utf8.data(), 0);
    // Made at the first use. The size must be a power of two for size - 1 to work as a mask; grow
    // keeps it so by doubling.
    if (_places.empty())
        _places.resize(1024);
    const TextScan scan = scanText(utf8);
    const quint32 hash = scan.hash | 1; // never 0, the mark of a free place
    const std::size_t mask = _places.size() - 1;
    // A taken place leads to the next one, wrapping at the end: after 1023 of 1024 comes 0. The
    // loop ends because the table is never left more than half full, so a free place is always
    // met.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Place place = _places[i];
        if (place.hash == 0) {
            // Has to come before push_back: the present size is the index the new entry is about
            // to get.
            _places[i] = {hash, quint32(_entries.size())};
            // The same characters either way; the ASCII widening is the quicker.
            QString text = scan.ascii ? QString::fromLatin1(utf8.data(), qsizetype(utf8.size()))
                                      : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            _entries.push_back({utf8, text});
            // With 1024 places the 513th text triggers the growth to 2048. No reference into
            // _places is held across it.
            if (_entries.size() * 2 > _places.size())
                grow();
            return text;
        }
        // The full hash is compared first, so the bytes are looked at only when a match is likely.
        if (place.hash == hash && sameBytes(_entries[place.entry].bytes, utf8))
            return _entries[place.entry].text;
    }
}

// Moves the places by their stored hashes without reading any text. _entries stays as it is, so
// the indices remain valid.
void JsonStringCache::grow() {
    std::vector<Place> old(_places.size() * 2);
    old.swap(_places);
    const std::size_t mask = _places.size() - 1;
    for (const Place place : old) {
        if (place.hash == 0)
            continue;
        std::size_t i = place.hash & mask;
        // Only a free place is sought, with no test for equality, as each place stands for a
        // different text.
        while (_places[i].hash != 0)
            i = (i + 1) & mask;
        _places[i] = place;
    }
}

void JsonStringCache::clear(bool keepTable) {
    // A table far larger than the last document needed (one huge body among small ones) is not
    // kept: emptying it after every small body would cost more than a fresh one. A document is
    // cleared twice (when it ends and when the next one starts): the second time finds no texts,
    // which says nothing about the table's use.
    if (keepTable && _entries.empty())
        return;
    // With 8192 places, a document of 500 texts drops the table (8 * 500 = 4000), while one of
    // 1100 keeps it (8800). The swap with an empty vector gives the memory back, which clear()
    // would not.
    if (!keepTable || (_places.size() > 4096 && _places.size() > 8 * _entries.size())) {
        std::vector<Place>().swap(_places);
        std::vector<Entry>().swap(_entries);
    } else {
        std::fill(_places.begin(), _places.end(), Place());
        _entries.clear();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
// The buffers of the last document read, kept for the next one: the map data comes every few
// seconds at much the same size, and fresh buffers of several megabytes each time cost more than
// the parse. Only the buffers of a text up to 16 MiB are kept (as the parser's).
thread_local std::unique_ptr<JsonDocumentData> spareDocument;
} // namespace

JsonDocument::JsonDocument(std::unique_ptr<JsonDocumentData> data) : _data(std::move(data)) {}
JsonDocument::JsonDocument(JsonDocument &&) noexcept = default;
// Assigning over a document frees its buffers at once; only the destructor offers them as the
// spare.
JsonDocument &JsonDocument::operator=(JsonDocument &&) noexcept = default;

JsonDocument::~JsonDocument() {
    // Nothing to do for a document that was moved from. Each thread keeps one spare, so when it
    // already has one these buffers are simply freed.
    if (!_data || spareDocument)
        return;
    _data->clear(); // the body is not kept alive by a spare
    if (_data->buffersWorthKeeping())
        spareDocument = std::move(_data);
}

JsonDocument JsonDocument::parse(const QByteArray &text) {
    // Taking the spare leaves the slot empty, so a second document alive at the same time gets
    // buffers of its own.
    std::unique_ptr<JsonDocumentData> data = spareDocument ? std::move(spareDocument)
                                                           : std::make_unique<JsonDocumentData>();
    // Should this throw, the buffers are freed with data and do not return to the slot.
    data->parse(text);
    return JsonDocument(std::move(data));
}

// The root is the first value on the tape. The view points to the data and not to this object, so
// it stays valid when the document is moved, but not once the data is destroyed or reused.
JsonValue JsonDocument::root() const { return JsonValue(_data.get(), 0); }
