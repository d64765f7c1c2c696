#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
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
// starts where the last one matched (models ask for their keys mostly in the body's order), so
// a key found is mostly one comparison, and whether the object names a key twice is worked out
// once, while listing. Objects of an nlohmann value and larger ones are looked up through
// JsonValue::member. Refers to the object's source like the view.
class JsonMembers {
public:
    explicit JsonMembers(JsonValue object);

    // As JsonValue::member.
    JsonValue find(const QString &key, bool *duplicate) const;

private:
    static constexpr int maxListed = 32;

    JsonValue _object;
    std::string_view _names[maxListed]; // each key (UTF-8), in document order
    quint32 _keySlots[maxListed];       // and its slot
    quint32 _duplicates = 0;            // bit i: key i is named again in the object
    quint8 _count = 0;
    bool _listed = false;
    mutable quint8 _next = 0; // where the next lookup starts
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
