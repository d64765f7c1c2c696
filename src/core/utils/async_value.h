#pragma once

#include <QString>
#include <exception>
#include <optional>

// The state of a value that is loaded asynchronously: loading, data or error. During a reload
// the previous data stays readable, so watchers keep showing it until the new value arrives.
template <typename T> struct AsyncValue {
    bool isLoading = false;
    std::optional<T> data;       // newest successful value (kept while reloading)
    std::exception_ptr error;    // set when the newest load failed
    QString errorText;

    bool hasData() const { return data.has_value(); }
    bool hasError() const { return static_cast<bool>(error); }
};
