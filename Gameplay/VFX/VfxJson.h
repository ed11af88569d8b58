/*
 * Converts JSON values into enum members and vectors, refusing unknown members and wrong shapes
 * with std::invalid_argument.
 */
#pragma once
// Small readers for the effect data files: enums by number or name, 3D vectors as [x, y, z].
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/Json/Enum.h"

namespace gorvane::vfxjson {

template <class E>
E Enum(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        const auto number = value.get<std::int32_t>();
        // The cast itself accepts numbers that belong to no member, so a number without a name is
        // refused here before it can enter the effect data.
        if (json::EnumName(static_cast<E>(number)).empty())
            throw std::invalid_argument("no member numbered " + std::to_string(number));
        return static_cast<E>(number);
    }
    if (value.is_string()) {
        if (auto found = json::EnumFromName<E>(value.get<std::string>()))
            return *found;
        throw std::invalid_argument("no member named " + value.get<std::string>());
    }
    throw std::invalid_argument("an enum is a number or a name");
}

inline engine::Vector3 Vector(const nlohmann::json& value) {
    if (!value.is_array() || value.size() < 2 || value.size() > 3)
        throw std::invalid_argument("a position is [x, y] or [x, y, z]");
    // A missing z becomes 0, so [1, 2] gives (1, 2, 0). A string as a component makes the library
    // throw its own type error instead.
    return {value.at(0).get<float>(), value.at(1).get<float>(),
            value.size() > 2 ? value.at(2).get<float>() : 0.0f};
}

}  // namespace gorvane::vfxjson
