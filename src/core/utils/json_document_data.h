#pragma once

// The simdjson side of JsonDocument and JsonText, kept out of every other header (simdjson.h is
// large).
#include "core/utils/json.h"

#include <QByteArray>
#include <memory>
// As the library was built (its CMake package asks every user for it).
#ifndef SIMDJSON_THREADS_ENABLED
#define SIMDJSON_THREADS_ENABLED 1
#endif
#include <simdjson.h>
#include <unordered_map>

namespace JsonSimd {

// The root value's place on a document's tape (0 holds the root marker).
inline constexpr std::size_t rootIndex = 1;

// Parses `text` into `document`; throws JsonReadError when it is not JSON (or nested deeper than
// JsonText allows).
void parseInto(simdjson::dom::document &document, const QByteArray &text);

// The nlohmann value of one tape element. Throws JsonReadError when an object has a key twice.
Json treeOf(const simdjson::internal::tape_ref &element);

} // namespace JsonSimd

class JsonDocumentData {
public:
    simdjson::internal::tape_ref at(std::size_t index) const { return {&document, index}; }
    // The nlohmann copy of one element, built at its first request and kept with the document.
    const Json &treeAt(std::size_t index) const {
        std::unique_ptr<Json> &tree = _trees[index];
        if (!tree)
            tree = std::make_unique<Json>(JsonSimd::treeOf(at(index)));
        return *tree;
    }

    void clearTrees() { _trees.clear(); }

    simdjson::dom::document document;

private:
    mutable std::unordered_map<std::size_t, std::unique_ptr<Json>> _trees;
};
