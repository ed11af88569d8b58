#pragma once
// Text: a string that may be null. Records use it for every text member, so
// that a null text is written as JSON null and an empty one as "".
// A null Text reads as the empty string everywhere a std::string is expected.
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#if __has_include(<fmt/format.h>)
#include <fmt/format.h>
#define GORVANE_JSON_HAS_FMT 1
#endif

namespace gorvane::json {

class Text {
public:
    Text() noexcept = default;  // null
    Text(std::nullptr_t) noexcept {}
    Text(const char* value) : _null(value == nullptr), _value(value ? value : "") {}
    Text(std::string value) noexcept : _null(false), _value(std::move(value)) {}
    Text(std::string_view value) : _null(false), _value(value) {}

    static Text Null() noexcept { return Text(); }

    bool IsNull() const noexcept { return _null; }
    bool IsNullOrEmpty() const noexcept { return _null || _value.empty(); }
    // Null or made of white space only.
    bool IsNullOrWhiteSpace() const noexcept {
        for (char c : _value) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
                return false;
            }
        }
        return true;
    }

    // The characters; empty when null.
    const std::string& Str() const noexcept { return _value; }
    const char* c_str() const noexcept { return _value.c_str(); }
    std::size_t size() const noexcept { return _value.size(); }
    bool empty() const noexcept { return _value.empty(); }

    operator const std::string&() const noexcept { return _value; }
    operator std::string_view() const noexcept { return _value; }

    // Takes `value`'s characters. The string is made anew in place: for the
    // short texts that records are full of, this is one copy into the
    // string's own buffer, where assign() goes through its general path.
    void Assign(std::string_view value) {
        std::destroy_at(&_value);
        try {
            std::construct_at(&_value, value.data(), value.size());
        } catch (...) {
            std::construct_at(&_value);
            _null = true;
            throw;
        }
        _null = false;
    }

    void SetNull() noexcept {
        _null = true;
        _value.clear();
    }

    friend bool operator==(const Text& a, const Text& b) noexcept {
        return a._null == b._null && a._value == b._value;
    }
    friend bool operator==(const Text& a, std::string_view b) noexcept {
        return !a._null && a._value == b;
    }
    friend bool operator==(const Text& a, const std::string& b) noexcept {
        return !a._null && a._value == b;
    }
    friend bool operator==(const Text& a, const char* b) noexcept {
        return b == nullptr ? a._null : (!a._null && a._value == b);
    }
    // Null orders before every text.
    friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
        if (a._null || b._null) {
            return b._null <=> a._null;
        }
        return a._value.compare(b._value) <=> 0;
    }

private:
    bool _null = true;
    std::string _value;
};

}  // namespace gorvane::json

template <>
struct std::hash<gorvane::json::Text> {
    std::size_t operator()(const gorvane::json::Text& text) const noexcept {
        return text.IsNull() ? 0x9e3779b9u : std::hash<std::string>()(text.Str());
    }
};

#ifdef GORVANE_JSON_HAS_FMT
// Formats as its characters (a null text formats as nothing).
template <>
struct fmt::formatter<gorvane::json::Text> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const gorvane::json::Text& text, Context& context) const {
        return fmt::formatter<std::string_view>::format(std::string_view(text.Str()), context);
    }
};
#endif
