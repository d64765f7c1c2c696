#pragma once

#include <QString>
#include <optional>

// An optional text that is present and not empty (the backend sends both null and "" for "none").
inline bool hasText(const std::optional<QString> &text) { return text && !text->isEmpty(); }
