#pragma once
// Composite formatting of texts: "{0} of {1}" with format items "{index[,alignment][:format]}",
// "{{" and "}}" for literal braces. Numbers are written in the invariant number format (a "."
// decimal point, "," between groups of three digits, "-" for negatives), whatever the C locale.
//
// Number formats (letters in either case):
//   (none)   integers in full; floats as the shortest text that reads back as the same value
//            (-25 -> "-25", 0.1f -> "0.1"; "1E+15" and "1E-05" below 1e-4 and from 1e15 up)
//   Dn       integers only: at least n digits, zero-padded ("{0:D2}" of 5 -> "05")
//   Fn       fixed point with n decimals (2 when n is left out)
//   Nn       like Fn with group separators ("{0:N0}" of 1234567 -> "1,234,567")
//   Pn       percent: the value times 100 with n decimals and "%" ("{0:P0}" of 0.5 -> "50%")
//   custom   "0" digit or zero, "#" digit if any, "." decimal point, "," groups (between digit
//            places), "%" times 100, '...' or "..." and \x literals, anything else as it is
//            ("0.00", "0.####")
// Rounding is half away from zero, on the value's shortest decimal text (so 2.5 -> "3", -2.5 ->
// "-3", 2.675f -> "2.68" with F2). A result that rounds to zero has no minus sign.
// Texts, bools ("True"/"False") and characters ignore a number format.
// A malformed format string, a missing argument, an unknown format or D with a non-integer
// throws FormatError.
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace gorvane::text {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a composite format: a number, a text, a bool or a character. It refers to a
// text argument without copying it, so it lives only for the call it is made for.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Float, Double, Text, Bool, Char };

    template <std::signed_integral T>
    requires(!std::same_as<T, char>) FormatArg(T value) : _kind(Kind::Signed), _signed(value) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T value) : _kind(Kind::Unsigned), _unsigned(value) {}
    FormatArg(float value) : _kind(Kind::Float), _double(value) {}
    FormatArg(double value) : _kind(Kind::Double), _double(value) {}
    FormatArg(bool value) : _kind(Kind::Bool), _unsigned(value ? 1 : 0) {}
    FormatArg(char value) : _kind(Kind::Char), _char(value) {}
    FormatArg(std::string_view value) : _kind(Kind::Text), _text(value) {}
    FormatArg(const std::string& value) : _kind(Kind::Text), _text(value) {}
    FormatArg(const char* value) : _kind(Kind::Text), _text(value ? value : "") {}

    Kind GetKind() const { return _kind; }
    std::int64_t Signed() const { return _signed; }
    std::uint64_t Unsigned() const { return _unsigned; }
    double Floating() const { return _double; }
    // The text of a Text or Char argument.
    std::string_view Text() const {
        return _kind == Kind::Char ? std::string_view(&_char, 1) : _text;
    }

private:
    Kind _kind;
    std::int64_t _signed = 0;
    std::uint64_t _unsigned = 0;
    double _double = 0;
    std::string_view _text;
    char _char = 0;
};

// Fills the format items of `format` with `args`. Throws FormatError (see above).
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(format, list);
    }
}

// One value written with a number format ("" for the default); throws FormatError.
std::string ToText(const FormatArg& value, std::string_view numberFormat);

// The shortest invariant text that reads back as the same value (-25.0f -> "-25").
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(std::int64_t value);
std::string ToText(std::uint64_t value);
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string ToText(T value) {
    if constexpr (std::is_signed_v<T>) {
        return ToText(static_cast<std::int64_t>(value));
    } else {
        return ToText(static_cast<std::uint64_t>(value));
    }
}

}  // namespace gorvane::text
