#pragma once
// Secret: a text that must never be logged or shown. Its text forms (ToString,
// fmt formatting, JSON writing) give a mask; only Reveal() gives the value.
// It is read from JSON like a text (null reads as empty).
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Json/Text.h"

namespace gorvane::json {

class Secret {
public:
    static constexpr std::string_view Mask = "********";

    Secret() = default;
    explicit Secret(std::string value) : _value(std::move(value)) {}

    // The secret itself: hand it only to the code that needs it.
    const std::string& Reveal() const noexcept { return _value; }
    bool empty() const noexcept { return _value.empty(); }
    std::string ToString() const { return std::string(Mask); }

    friend bool operator==(const Secret& a, const Secret& b) noexcept {
        return a._value == b._value;
    }

private:
    std::string _value;
};

}  // namespace gorvane::json

#ifdef GORVANE_JSON_HAS_FMT
template <>
struct fmt::formatter<gorvane::json::Secret> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const gorvane::json::Secret&, Context& context) const {
        return fmt::formatter<std::string_view>::format(gorvane::json::Secret::Mask, context);
    }
};
#endif
