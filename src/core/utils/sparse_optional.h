#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// An optional value kept out of line: one pointer, where std::optional holds room for the value
// whether it is there or not (32 bytes for a QString or a list). For the fields of the backend's
// records that are mostly absent (a seat's pre-order, a line's notes and sides): a branch's map
// data holds thousands of seats and lines, and the room of their absent fields was most of what
// its records took. A present value costs an allocation of its own, so fields that are mostly
// present stay std::optional. It is read and written as a std::optional is; a copy copies the
// value.
template <typename T> class SparseOptional {
    template <typename U>
    static constexpr bool isValueLike = !std::is_same_v<std::remove_cvref_t<U>, SparseOptional> &&
                                        !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                        !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>;

public:
    using value_type = T;

    SparseOptional() noexcept = default;
    SparseOptional(std::nullopt_t) noexcept {}
    template <typename U = T>
        requires isValueLike<U> && std::is_constructible_v<T, U &&>
    SparseOptional(U &&value) : _value(std::make_unique<T>(std::forward<U>(value))) {}
    SparseOptional(const std::optional<T> &value) {
        if (value)
            _value = std::make_unique<T>(*value);
    }
    SparseOptional(std::optional<T> &&value) {
        if (value)
            _value = std::make_unique<T>(std::move(*value));
    }
    SparseOptional(const SparseOptional &other) : _value(other._value ? std::make_unique<T>(*other._value) : nullptr) {}
    SparseOptional(SparseOptional &&) noexcept = default;
    SparseOptional &operator=(const SparseOptional &other) {
        if (this != &other)
            _value = other._value ? std::make_unique<T>(*other._value) : nullptr;
        return *this;
    }
    SparseOptional &operator=(SparseOptional &&) noexcept = default;
    SparseOptional &operator=(std::nullopt_t) noexcept {
        _value.reset();
        return *this;
    }

    bool has_value() const noexcept { return bool(_value); }
    explicit operator bool() const noexcept { return bool(_value); }
    const T &operator*() const & { return *_value; }
    T &operator*() & { return *_value; }
    const T *operator->() const { return _value.get(); }
    T *operator->() { return _value.get(); }
    const T &value() const & {
        if (!_value)
            throw std::bad_optional_access();
        return *_value;
    }
    T &value() & {
        if (!_value)
            throw std::bad_optional_access();
        return *_value;
    }
    template <typename U> T value_or(U &&fallback) const {
        return _value ? *_value : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() noexcept { _value.reset(); }
    template <typename... Args> T &emplace(Args &&...args) {
        _value = std::make_unique<T>(std::forward<Args>(args)...);
        return *_value;
    }

    operator std::optional<T>() const { return _value ? std::optional<T>(*_value) : std::nullopt; }

    bool operator==(const SparseOptional &other) const {
        return _value && other._value ? *_value == *other._value : !_value && !other._value;
    }
    bool operator==(std::nullopt_t) const noexcept { return !_value; }
    bool operator==(const std::optional<T> &other) const {
        return _value && other ? *_value == *other : !_value && !other;
    }
    template <typename U>
        requires isValueLike<U> && std::equality_comparable_with<T, U>
    bool operator==(const U &value) const {
        return _value && *_value == value;
    }

private:
    std::unique_ptr<T> _value;
};
