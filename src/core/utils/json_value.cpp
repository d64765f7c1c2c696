#include "core/utils/json_value.h"

#include "core/utils/json_document_data.h"
#include "core/utils/json_reader.h"

#include <limits>

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

namespace {

const Json &nullTree() {
    static const Json value;
    return value;
}

[[noreturn]] void wrongType(const char *expected) {
    throw JsonReadError(QStringLiteral("value: expected ") + QLatin1String(expected));
}

} // namespace

bool jsonKeyEquals(std::string_view utf8Key, const QString &key) {
    // A UTF-8 key is never shorter than its UTF-16 form; equally long only when all ASCII.
    if (utf8Key.size() == std::size_t(key.size())) {
        const QChar *chars = key.constData();
        for (std::size_t i = 0; i < utf8Key.size(); ++i) {
            if (char16_t(uchar(utf8Key[i])) != chars[i].unicode() || uchar(utf8Key[i]) > 0x7F)
                return false;
        }
        return true;
    }
    // Longer only when the key has characters beyond ASCII (at most three bytes each).
    if (utf8Key.size() < std::size_t(key.size()) || utf8Key.size() > 3 * std::size_t(key.size()))
        return false;
    bool ascii = true;
    for (const QChar c : key)
        ascii = ascii && c.unicode() <= 0x7F;
    if (ascii)
        return false;
    const QByteArray utf8 = key.toUtf8();
    return utf8Key == std::string_view(utf8.constData(), std::size_t(utf8.size()));
}

char JsonValue::tapeType() const {
    return char(_document->at(_index).tape_ref_type());
}

bool JsonValue::is_null() const {
    if (_tree)
        return _tree->is_null();
    return !_document || tapeType() == 'n';
}

bool JsonValue::is_object() const { return _tree ? _tree->is_object() : _document && tapeType() == '{'; }
bool JsonValue::is_array() const { return _tree ? _tree->is_array() : _document && tapeType() == '['; }
bool JsonValue::is_string() const { return _tree ? _tree->is_string() : _document && tapeType() == '"'; }

bool JsonValue::is_boolean() const {
    if (_tree)
        return _tree->is_boolean();
    if (!_document)
        return false;
    const char type = tapeType();
    return type == 't' || type == 'f';
}

bool JsonValue::is_number() const {
    if (_tree)
        return _tree->is_number();
    if (!_document)
        return false;
    const char type = tapeType();
    return type == 'l' || type == 'u' || type == 'd';
}

bool JsonValue::is_number_integer() const {
    if (_tree)
        return _tree->is_number_integer();
    if (!_document)
        return false;
    const char type = tapeType();
    return type == 'l' || type == 'u';
}

bool JsonValue::is_number_unsigned() const {
    // As nlohmann has it: an integer without sign (the tape keeps only those beyond the signed
    // range apart).
    if (_tree)
        return _tree->is_number_unsigned();
    if (!_document)
        return false;
    const char type = tapeType();
    return type == 'u' || (type == 'l' && _document->at(_index).next_tape_value<int64_t>() >= 0);
}

bool JsonValue::is_number_float() const {
    if (_tree)
        return _tree->is_number_float();
    return _document && tapeType() == 'd';
}

std::size_t JsonValue::size() const {
    if (_tree)
        return _tree->size();
    if (!_document)
        return 0;
    const tape_ref tape = _document->at(_index);
    switch (tape.tape_ref_type()) {
    case tape_type::NULL_VALUE:
        return 0;
    case tape_type::START_ARRAY:
    case tape_type::START_OBJECT: {
        const std::size_t count = tape.scope_count();
        if (count < 0xFFFFFF) // the tape saturates larger counts
            return count;
        std::size_t counted = 0;
        const std::size_t end = tape.after_element() - 1;
        const bool object = tape.tape_ref_type() == tape_type::START_OBJECT;
        for (std::size_t i = _index + 1; i < end; ++counted) {
            if (object)
                ++i; // the key
            i = _document->at(i).after_element();
        }
        return counted;
    }
    default:
        return 1;
    }
}

std::string_view JsonValue::stringView() const {
    if (_tree) {
        if (!_tree->is_string())
            wrongType("a string");
        return _tree->get_ref<const std::string &>();
    }
    if (!is_string())
        wrongType("a string");
    return _document->at(_index).get_string_view();
}

QString JsonValue::toQString() const {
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
    return tapeType() == 't';
}

qint64 JsonValue::toInt64() const {
    if (_tree) {
        if (_tree->is_number_unsigned()) {
            if (_tree->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
                wrongType("an integer in range");
            return qint64(_tree->get<quint64>());
        }
        if (!_tree->is_number_integer())
            wrongType("an integer");
        return _tree->get<qint64>();
    }
    if (!_document || tapeType() != 'l')
        wrongType(_document && tapeType() == 'u' ? "an integer in range" : "an integer");
    return _document->at(_index).next_tape_value<int64_t>();
}

quint64 JsonValue::toUInt64() const {
    if (_tree) {
        if (_tree->is_number_unsigned())
            return _tree->get<quint64>();
        if (!_tree->is_number_integer() || _tree->get<qint64>() < 0)
            wrongType("an unsigned integer");
        return quint64(_tree->get<qint64>());
    }
    if (_document && tapeType() == 'u')
        return _document->at(_index).next_tape_value<uint64_t>();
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
    if (!_document)
        wrongType("a number");
    const tape_ref tape = _document->at(_index);
    switch (tape.tape_ref_type()) {
    case tape_type::DOUBLE:
        return tape.next_tape_value<double>();
    case tape_type::INT64:
        return double(tape.next_tape_value<int64_t>());
    case tape_type::UINT64:
        return double(tape.next_tape_value<uint64_t>());
    default:
        wrongType("a number");
    }
}

template <> std::string JsonValue::get<std::string>() const { return std::string(stringView()); }
template <> QString JsonValue::get<QString>() const { return toQString(); }
template <> bool JsonValue::get<bool>() const { return toBool(); }
template <> double JsonValue::get<double>() const { return toDouble(); }
template <> qint64 JsonValue::get<qint64>() const { return toInt64(); }
template <> quint64 JsonValue::get<quint64>() const { return toUInt64(); }
template <> int JsonValue::get<int>() const {
    const qint64 value = toInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        wrongType("an integer in range");
    return int(value);
}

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
    } else if (_document && tapeType() == '{') {
        const std::size_t end = _document->at(_index).after_element() - 1;
        for (std::size_t i = _index + 1; i < end;) {
            const tape_ref name = _document->at(i);
            const tape_ref value = _document->at(i + 1);
            if (jsonKeyEquals(name.get_string_view(), key)) {
                if (found._document)
                    twice = true;
                else
                    found = JsonValue(_document, i + 1);
            }
            i = value.after_element();
        }
    }
    if (duplicate)
        *duplicate = twice;
    return found;
}

const Json &JsonValue::tree() const {
    if (_tree)
        return *_tree;
    if (!_document)
        return nullTree();
    return _document->treeAt(_index);
}

JsonValue::Iterator JsonValue::begin() const {
    Iterator it;
    if (_tree) {
        if (_tree->is_array() && !_tree->empty())
            it._tree = &_tree->front();
    } else if (_document && tapeType() == '[') {
        it._document = _document;
        it._index = _index + 1;
    }
    return it;
}

JsonValue::Iterator JsonValue::end() const {
    Iterator it;
    if (_tree) {
        if (_tree->is_array() && !_tree->empty())
            it._tree = &_tree->back() + 1; // the elements of an nlohmann array are one vector
    } else if (_document && tapeType() == '[') {
        it._document = _document;
        it._index = _document->at(_index).after_element() - 1;
    }
    return it;
}

JsonValue JsonValue::Iterator::operator*() const {
    if (_tree)
        return JsonValue(*_tree);
    return JsonValue(_document, _index);
}

JsonValue::Iterator &JsonValue::Iterator::operator++() {
    if (_tree)
        ++_tree;
    else
        _index = _document->at(_index).after_element();
    return *this;
}

// ---------------------------------------------------------------------------------------------

namespace {
// The buffers of the last document read, kept for the next one: the map data comes every few
// seconds at much the same size, and fresh buffers of several megabytes each time cost more than
// the parse. Only documents up to 16 MiB of text are kept (as the shared parser's buffers).
constexpr std::size_t keptDocumentCapacity = 16 << 20;
thread_local std::unique_ptr<JsonDocumentData> spareDocument;
} // namespace

JsonDocument::JsonDocument(std::unique_ptr<JsonDocumentData> data) : _data(std::move(data)) {}
JsonDocument::JsonDocument(JsonDocument &&) noexcept = default;
JsonDocument &JsonDocument::operator=(JsonDocument &&) noexcept = default;

JsonDocument::~JsonDocument() {
    if (_data && !spareDocument && _data->document.capacity() <= keptDocumentCapacity) {
        _data->clearTrees();
        spareDocument = std::move(_data);
    }
}

JsonDocument JsonDocument::parse(const QByteArray &text) {
    std::unique_ptr<JsonDocumentData> data = spareDocument ? std::move(spareDocument)
                                                           : std::make_unique<JsonDocumentData>();
    JsonSimd::parseInto(data->document, text);
    return JsonDocument(std::move(data));
}

JsonValue JsonDocument::root() const { return JsonValue(_data.get(), JsonSimd::rootIndex); }
