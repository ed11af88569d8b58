#pragma once
// Reading conventions of services that are lenient where the game records are
// strict:
//
// - Tolerant enumerations (GORVANE_JSON_TOLERANT_ENUM): written as the
//   member's name; read from a member name (letter case ignored) or the
//   number of a declared member. Anything else (an unknown or empty name, an
//   undeclared number, null, a fraction, a boolean, an object or array)
//   reads as the member named "Unknown" (letter case ignored), else as the
//   member with the lowest number; in an optional member it reads as absent.
//   Only an integer beyond 32 bits fails the document.
// - LooseText: a text that also takes a number or a boolean as its text (as
//   written in the document), for members that a service sends either way.
// - NumberText: a number kept as its text, read from a number or from a text
//   (as written in the document), written as the bare number when it holds
//   one and as a text otherwise; null when absent.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Json/Enum.h"
#include "Platform/Json/Text.h"
#include "Platform/Json/detail/Codec.h"

#define GORVANE_JSON_TOLERANT_ENUM(Name, ...)                       \
    GORVANE_JSON_ENUM(Name, __VA_ARGS__)                            \
    [[maybe_unused]] constexpr bool GorvaneJsonTolerantEnum(Name) { \
        return true;                                                \
    }

namespace gorvane::json {

template <class E>
concept TolerantJsonEnum = JsonEnum<E> && requires(E e) {
    GorvaneJsonTolerantEnum(e);
};

// What an unreadable value of a tolerant enumeration becomes.
template <TolerantJsonEnum E>
constexpr E TolerantFallback() {
    for (const EnumEntry& entry : EnumTable<E>::Entries) {
        if (detail::EqualsIgnoreCase(entry.name, "Unknown")) {
            return static_cast<E>(entry.value);
        }
    }
    std::int32_t lowest = EnumTable<E>::Entries[0].value;
    for (const EnumEntry& entry : EnumTable<E>::Entries) {
        lowest = std::min(lowest, entry.value);
    }
    return static_cast<E>(lowest);
}

class LooseText : public Text {
public:
    using Text::Text;
    LooseText(const Text& text) : Text(text) {}
};

class NumberText : public Text {
public:
    using Text::Text;
    NumberText(const Text& text) : Text(text) {}
};

}  // namespace gorvane::json

namespace gorvane::json::detail {

// Takes and drops everything inside an object or array.
struct SinkContainer {
    static Dest Next(Frame&, ReadContext&) { return Dest{}; }
    static void Key(Frame&, std::string_view, ReadContext&) {}
    static void Path(const Frame&, std::string&) {}
    static constexpr ContainerOps Ops{&Next, &Key, &Path};
};

// Reads a tolerant enumeration into `Slot`: Set(target, member) on a match,
// Fallback(target) otherwise.
template <TolerantJsonEnum E, class Slot>
struct TolerantEnumReader {
    static constexpr std::string_view Expected = "an enumeration member name or number";
    static void Reset(void* target) { Slot::Reset(target); }
    static void OnNull(void* target, ReadContext&) { Slot::Fallback(target); }
    static void OnBool(void* target, bool, ReadContext&) { Slot::Fallback(target); }
    static void OnInt(void* target, std::int64_t value, ReadContext& context) {
        if (!std::in_range<std::int32_t>(value)) {
            FailIntegerOutOfRange(context, value, "a 32-bit enumeration number");
        }
        TakeNumber(target, static_cast<std::int32_t>(value));
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext& context) {
        if (!std::in_range<std::int32_t>(value)) {
            FailIntegerOutOfRange(context, value, "a 32-bit enumeration number");
        }
        TakeNumber(target, static_cast<std::int32_t>(value));
    }
    static void OnFloat(void* target, double, std::string_view, ReadContext&) {
        Slot::Fallback(target);
    }
    static void OnString(void* target, std::string& value, ReadContext&) {
        if (!value.empty()) {
            if (auto member = EnumFromNameIgnoringCase<E>(value)) {
                Slot::Set(target, *member);
                return;
            }
        }
        Slot::Fallback(target);
    }
    static void OnObject(void* target, ReadContext& context) {
        Slot::Fallback(target);
        context.Push(nullptr, &SinkContainer::Ops);
    }
    static void OnArray(void* target, ReadContext& context) {
        Slot::Fallback(target);
        context.Push(nullptr, &SinkContainer::Ops);
    }

private:
    static void TakeNumber(void* target, std::int32_t number) {
        for (const EnumEntry& entry : EnumTable<E>::Entries) {
            if (entry.value == number) {
                Slot::Set(target, static_cast<E>(number));
                return;
            }
        }
        Slot::Fallback(target);
    }
};

template <TolerantJsonEnum E>
void WriteEnumName(std::string& out, E value) {
    const std::string_view name = EnumName(value);
    if (name.empty()) {
        AppendInteger(out, static_cast<std::int32_t>(value));
        return;
    }
    out += '"';
    out += name;  // member names are identifiers: nothing to escape
    out += '"';
}

template <TolerantJsonEnum E>
struct PlainEnumSlot {
    static void Reset(void* target) { *static_cast<E*>(target) = E{}; }
    static void Set(void* target, E value) { *static_cast<E*>(target) = value; }
    static void Fallback(void* target) { *static_cast<E*>(target) = TolerantFallback<E>(); }
};

template <TolerantJsonEnum E>
struct OptionalEnumSlot {
    static void Reset(void* target) { static_cast<std::optional<E>*>(target)->reset(); }
    static void Set(void* target, E value) { *static_cast<std::optional<E>*>(target) = value; }
    static void Fallback(void* target) { static_cast<std::optional<E>*>(target)->reset(); }
};

template <TolerantJsonEnum E>
struct Codec<E> : TolerantEnumReader<E, PlainEnumSlot<E>> {
    static bool IsNull(const E&) noexcept { return false; }
    static void Write(std::string& out, E value, const WriteOptions&) { WriteEnumName(out, value); }
};

template <TolerantJsonEnum E>
struct Codec<std::optional<E>> : TolerantEnumReader<E, OptionalEnumSlot<E>> {
    static bool IsNull(const std::optional<E>& value) noexcept { return !value; }
    static void Write(std::string& out, const std::optional<E>& value, const WriteOptions&) {
        if (value) {
            WriteEnumName(out, *value);
        } else {
            out += "null";
        }
    }
};

// Reads a text (T, a Text) from a string, a number as written, or null.
template <class Self, class T>
struct NumberOrStringReader : CodecBase<Self, T> {
    static void OnNull(void* target, ReadContext&) { static_cast<T*>(target)->SetNull(); }
    static void OnInt(void* target, std::int64_t value, ReadContext&) {
        *static_cast<T*>(target) = T(std::to_string(value));
    }
    static void OnUInt(void* target, std::uint64_t value, ReadContext&) {
        *static_cast<T*>(target) = T(std::to_string(value));
    }
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext&) {
        std::string text(lexeme);
        if (text.empty()) {
            AppendDouble(text, value);
        }
        *static_cast<T*>(target) = T(std::move(text));
    }
    static void OnString(void* target, std::string& value, ReadContext&) {
        *static_cast<T*>(target) = T(std::move(value));
    }
    static bool IsNull(const T& value) noexcept { return value.IsNull(); }
};

template <>
struct Codec<LooseText> : NumberOrStringReader<Codec<LooseText>, LooseText> {
    static constexpr std::string_view Expected = "a string, number, boolean or null";
    static void OnBool(void* target, bool value, ReadContext&) {
        *static_cast<LooseText*>(target) = LooseText(value ? "true" : "false");
    }
    static void Write(std::string& out, const LooseText& value, const WriteOptions& options) {
        Codec<Text>::Write(out, value, options);
    }
};

// Whether `text` is one JSON number.
constexpr bool IsJsonNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

template <>
struct Codec<NumberText> : NumberOrStringReader<Codec<NumberText>, NumberText> {
    static constexpr std::string_view Expected = "a number, a string or null";
    static void Write(std::string& out, const NumberText& value, const WriteOptions& options) {
        if (!value.IsNull() && IsJsonNumber(value.Str())) {
            out += value.Str();
        } else {
            Codec<Text>::Write(out, value, options);
        }
    }
};

}  // namespace gorvane::json::detail
