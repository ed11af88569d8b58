#pragma once
#include <string>
#include <typeinfo>

namespace gorvane::services {

// The readable, unqualified name of a type ("AfterLoginEvent"), for
// diagnostics that must name a type and never its contents.
std::string ShortTypeName(const std::type_info& type);

template <class T>
const std::string& TypeNameOf() {
    static const std::string name = ShortTypeName(typeid(T));
    return name;
}

}  // namespace gorvane::services
