#pragma once
// Enumerations that travel as JSON: declared with GORVANE_JSON_ENUM, which
// declares the enumeration (32-bit, scoped) and the table of its member names
// and numbers, used to read a member by name and to write names where a
// profile asks for them.
//
//   GORVANE_JSON_ENUM(Genesis, None = 0, Fire = 1, Water = 2);
//
// Members without "= number" take the previous number plus one (the first 0).
// Inside a class use GORVANE_JSON_NESTED_ENUM. Numbers outside the list are
// kept as they are (an enumeration member holds any 32-bit number).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace gorvane::json {

struct EnumEntry {
    std::string_view name;
    std::int32_t value;
};

namespace detail {

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

constexpr std::size_t CountEnumItems(std::string_view text) {
    std::size_t count = 0;
    bool any = false;
    for (char c : text) {
        if (c == ',') {
            ++count;
            any = false;
        } else if (!IsSpace(c)) {
            any = true;
        }
    }
    return count + (any ? 1 : 0);
}

constexpr std::int32_t ParseEnumNumber(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty()) {
        throw "enumeration number expected";
    }
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            throw "enumeration numbers must be decimal literals";
        }
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) {
            throw "enumeration number out of range";
        }
    }
    value = negative ? -value : value;
    if (value > 2147483647LL) {
        throw "enumeration number out of range";
    }
    return static_cast<std::int32_t>(value);
}

template <std::size_t N>
constexpr std::array<EnumEntry, N> ParseEnumItems(std::string_view text) {
    std::array<EnumEntry, N> entries{};
    std::int32_t next = 0;
    std::size_t index = 0;
    while (index < N) {
        std::size_t comma = text.find(',');
        std::string_view item = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) {
            continue;
        }
        std::size_t equals = item.find('=');
        std::string_view name = Trim(item.substr(0, equals));
        std::int32_t value =
            equals == std::string_view::npos ? next : ParseEnumNumber(item.substr(equals + 1));
        entries[index++] = EnumEntry{name, value};
        next = value + 1;
    }
    return entries;
}

}  // namespace detail

// Satisfied by enumerations declared with GORVANE_JSON_ENUM.
template <class E>
concept JsonEnum = std::is_enum_v<E> && requires(E e) {
    GorvaneJsonEnumInfo(e);
};

template <JsonEnum E>
struct EnumTable {
    using Info = decltype(GorvaneJsonEnumInfo(E{}));
    static constexpr std::size_t Size = detail::CountEnumItems(Info::Text);
    static constexpr std::array<EnumEntry, Size> Entries = detail::ParseEnumItems<Size>(Info::Text);
};

// The member name of `value`, or empty when the number has no member.
template <JsonEnum E>
constexpr std::string_view EnumName(E value) {
    for (const EnumEntry& entry : EnumTable<E>::Entries) {
        if (entry.value == static_cast<std::int32_t>(value)) {
            return entry.name;
        }
    }
    return {};
}

// The member named `name` (exact spelling), if any.
template <JsonEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
    for (const EnumEntry& entry : EnumTable<E>::Entries) {
        if (entry.name == name) {
            return static_cast<E>(entry.value);
        }
    }
    return std::nullopt;
}

}  // namespace gorvane::json

#define GORVANE_JSON_ENUM(Name, ...)                                          \
    enum class Name : std::int32_t { __VA_ARGS__ };                           \
    struct Name##JsonEnumInfo {                                               \
        static constexpr std::string_view Text = #__VA_ARGS__;                \
    };                                                                        \
    [[maybe_unused]] constexpr Name##JsonEnumInfo GorvaneJsonEnumInfo(Name) { \
        return {};                                                            \
    }

#define GORVANE_JSON_NESTED_ENUM(Name, ...)                                          \
    enum class Name : std::int32_t { __VA_ARGS__ };                                  \
    struct Name##JsonEnumInfo {                                                      \
        static constexpr std::string_view Text = #__VA_ARGS__;                       \
    };                                                                               \
    [[maybe_unused]] friend constexpr Name##JsonEnumInfo GorvaneJsonEnumInfo(Name) { \
        return {};                                                                   \
    }
