#pragma once
// The readable name of a type, for messages ("MonsterDbo", "List<int>").
#include <string_view>

namespace gorvane::json::detail {

template <class T>
constexpr std::string_view TypeName() {
    std::string_view name = __PRETTY_FUNCTION__;
    std::size_t start = name.find("T = ");
    if (start == std::string_view::npos) {
        return "value";
    }
    name.remove_prefix(start + 4);
    std::size_t end = name.find_first_of(";]");
    name = name.substr(0, end);
    constexpr std::string_view prefixes[] = {"gorvane::json::", "gorvane::"};
    for (std::string_view prefix : prefixes) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    return name;
}

}  // namespace gorvane::json::detail
