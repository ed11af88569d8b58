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
    // Leave out the namespaces of the type itself (not of template arguments).
    std::size_t scope = name.substr(0, name.find('<')).rfind("::");
    if (scope != std::string_view::npos) {
        name.remove_prefix(scope + 2);
    }
    return name;
}

}  // namespace gorvane::json::detail
