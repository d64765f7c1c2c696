#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class JsonDocumentData;

// A read-only view of one value of a JSON body: either a node of an nlohmann value (`Json`) or an
// element of a parsed JsonDocument. It is as cheap to copy as a pointer and refers to its source:
// keep the Json or the JsonDocument alive while the view is used.
//
// Reading code (the models' fromJson, JsonReader) takes views, so a large body is read straight
// from the parser's compact form, with no tree of nlohmann values built first. Code written for
// `const Json &` still works with a view of a document: the view then builds that nlohmann copy
// of its value once (kept by the document) and refers to it, which is correct but slower.
class JsonValue {
public:
    JsonValue() = default; // nothing (an absent member): reads as null
    // Deliberately implicit: every `const Json &` a caller holds reads as a view.
    JsonValue(const Json &value) : _tree(&value) {}

    bool is_null() const; // JSON null, or nothing
    bool isMissing() const { return !_tree && !_document; }
    bool is_object() const;
    bool is_array() const;
    bool is_string() const;
    bool is_boolean() const;
    bool is_number() const;
    bool is_number_integer() const;  // any integer written without fraction or exponent
    bool is_number_unsigned() const; // an integer without sign, as nlohmann has it
    bool is_number_float() const;

    // Elements of an array or members of an object; 0 for null, 1 for any other value.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // The typed contents; each fails with JsonReadError on a value of another type.
    std::string_view stringView() const; // UTF-8, valid while the source lives
    QString toQString() const;
    bool toBool() const;
    qint64 toInt64() const;   // a signed integer
    quint64 toUInt64() const; // an unsigned integer
    double toDouble() const;  // any number

    // The typed contents in one step, for strict readers (JsonReader), which name the key in
    // their errors: the value, or why there is none. `null` covers nothing (an absent member) too.
    enum class Read : quint8 { value, null, otherType, outOfRange };
    Read readString(QString &out) const;
    Read readBool(bool &out) const;
    Read readInteger(qint64 &out) const; // outOfRange: an unsigned integer beyond qint64
    Read readNumber(double &out) const;  // any number

    // The same in nlohmann's spelling, for code written against `Json`.
    template <typename T> T get() const;

    // The member named `key` of an object (nothing when absent or when this is no object).
    // `duplicate` is set when the object names the key more than once.
    JsonValue member(const QString &key, bool *duplicate = nullptr) const;

    // For a reader that walks a large list once, in order: promises that the elements of this
    // list before `element` are not looked at again, so a document may give back the memory that
    // held them. A large body's first read then peaks at little more than the records read from
    // it. Does nothing for an nlohmann value.
    void releaseElementsBefore(JsonValue element) const;

    // An nlohmann value equal to this one: the node itself, or a copy built once per document.
    const Json &tree() const;
    operator const Json &() const { return tree(); }

    // Walks the elements of an array (nothing for any other value). Deliberately without the
    // standard iterator types: nlohmann would otherwise take a view for a list of its own.
    class Iterator {
    public:
        JsonValue operator*() const;
        Iterator &operator++();
        bool operator!=(const Iterator &other) const { return _tree != other._tree || _index != other._index; }
        bool operator==(const Iterator &other) const { return !(*this != other); }

    private:
        friend class JsonValue;
        const Json *_tree = nullptr; // next element of an nlohmann array
        const JsonDocumentData *_document = nullptr;
        std::size_t _index = 0; // next element on the document's tape
    };
    Iterator begin() const;
    Iterator end() const;

private:
    friend class JsonDocument;
    friend class JsonDocumentData;
    friend class JsonMembers;
    JsonValue(const JsonDocumentData *document, std::size_t index) : _document(document), _index(index) {}
    char tapeType() const;

    const Json *_tree = nullptr;
    const JsonDocumentData *_document = nullptr;
    std::size_t _index = 0;
};

template <> std::string JsonValue::get<std::string>() const;
template <> QString JsonValue::get<QString>() const;
template <> bool JsonValue::get<bool>() const;
template <> double JsonValue::get<double>() const;
template <> qint64 JsonValue::get<qint64>() const;
template <> quint64 JsonValue::get<quint64>() const;
template <> int JsonValue::get<int>() const;

// The members of one object, listed once for the many lookups by name a reader makes. A lookup
// tries the key after the last one found first (models ask for their keys mostly in the body's
// order), so a key found is mostly one comparison, and whether the object names a key twice is
// worked out once, while listing. Most keys a model asks for are absent, and most of those are
// told so by one bit. Objects of an nlohmann value and larger ones are looked up through
// JsonValue::member. Refers to the object's source like the view. A lookup is the reading's most
// frequent step, so it is inline.
class JsonMembers {
public:
    explicit JsonMembers(JsonValue object);

    // As JsonValue::member.
    Q_ALWAYS_INLINE JsonValue find(const QString &key, bool *duplicate) const {
        if (!_listed)
            return _object.member(key, duplicate);
        const char16_t *chars = reinterpret_cast<const char16_t *>(key.constData());
        const std::size_t size = std::size_t(key.size());
        // Mostly the key after the last one found.
        if (_next < _count && _nameSizes[_next] == size && asciiEquals(_nameData[_next], chars, size))
            return found(_next, duplicate);
        if (_signatures & signature(size, size ? chars[0] : 0, size ? chars[size - 1] : 0)) {
            for (int at = 0; at < _count; ++at) {
                if (_nameSizes[at] == size && asciiEquals(_nameData[at], chars, size))
                    return found(at, duplicate);
            }
        }
        // A key beyond ASCII may still match one written in more bytes.
        if (!_namesAscii)
            return findBeyondAscii(key, duplicate);
        if (duplicate)
            *duplicate = false;
        return {};
    }

private:
    static constexpr int maxListed = 32;

    // The bit of a key in `_signatures`. An ASCII key and its UTF-8 spelling give the same bit, as
    // their lengths and characters agree.
    static quint64 signature(std::size_t size, char16_t first, char16_t last) {
        return quint64(1) << ((size * 7 + std::size_t(first) * 3 + std::size_t(last)) & 63);
    }
    // Whether the UTF-8 name is all ASCII and spells the `size` characters, four at a time.
    Q_ALWAYS_INLINE static bool asciiEquals(const char *name, const char16_t *chars, std::size_t size) {
        std::size_t c = 0;
        for (; c + 4 <= size; c += 4) {
            quint32 bytes;
            std::memcpy(&bytes, name + c, sizeof bytes);
            quint64 fourChars;
            std::memcpy(&fourChars, chars + c, sizeof fourChars);
            static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "byte i widens to character i");
            const quint64 widened = (bytes & 0xFFu) | (quint64(bytes & 0xFF00u) << 8) |
                                    (quint64(bytes & 0xFF0000u) << 16) | (quint64(bytes & 0xFF000000u) << 24);
            if (widened != fourChars || (bytes & 0x80808080u))
                return false;
        }
        for (; c < size; ++c) {
            if (char16_t(uchar(name[c])) != chars[c] || uchar(name[c]) > 0x7F)
                return false;
        }
        return true;
    }
    JsonValue found(int at, bool *duplicate) const {
        _next = quint8(at + 1);
        if (duplicate)
            *duplicate = _duplicates & (quint32(1) << at);
        return JsonValue(_object._document, _keySlots[at] + 1);
    }
    JsonValue findBeyondAscii(const QString &key, bool *duplicate) const;

    JsonValue _object;
    // Each key (UTF-8), in document order, and its slot. Left unset beyond the count: filling
    // them for every object read was a tenth of listing it.
    const char *_nameData[maxListed];
    quint32 _nameSizes[maxListed];
    quint32 _keySlots[maxListed];
    quint32 _duplicates = 0; // bit i: key i is named again in the object
    quint64 _signatures = 0; // the bits of the keys
    quint8 _count = 0;
    bool _listed = false;
    bool _namesAscii = true; // then only an ASCII key can match one
    mutable quint8 _next = 0; // the key the next lookup tries first
};

// A JSON body parsed into a compact read-only form (8 bytes per value and key; strings stay in the
// body, which the document shares), read through JsonValue views. Several times faster to build
// than an nlohmann tree and a fraction of its size; for the large bodies read on the UI thread
// (catalogue, map data). Views of it live as long as the document.
class JsonDocument {
public:
    // Throws JsonReadError for text that is not JSON or is nested deeper than 256 levels (the
    // rules of JsonText::parse). A key named twice in one object fails when a reader asks for it.
    static JsonDocument parse(const QByteArray &text);

    JsonDocument(JsonDocument &&) noexcept;
    JsonDocument &operator=(JsonDocument &&) noexcept;
    ~JsonDocument();

    JsonValue root() const;

private:
    explicit JsonDocument(std::unique_ptr<JsonDocumentData> data);
    std::unique_ptr<JsonDocumentData> _data;
};

// Bytes a QByteArray should have to spare after its text for JsonDocument::parse and
// JsonText::parse to read it in place (the parser reads whole blocks).
inline constexpr qsizetype jsonParserPadding = 64;

// Compares an object key as written in a body (UTF-8) with a key the code names, without
// building a string for ASCII keys.
bool jsonKeyEquals(std::string_view utf8Key, const QString &key);
