/*
 * Pairs a success flag, a list of texts and an error text with their JSON keys, so renaming a C++
 * member leaves the JSON unchanged as long as the key strings stay.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A monster's unlocked skills. Value record: copied when handed on.
struct ReadMonsterSkillsResponse {
    using Marker = IResponse;

    bool Success = false;
    json::List<json::Text> Abilities;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ReadMonsterSkillsResponse::Success, "success"},
            json::Field{&ReadMonsterSkillsResponse::Abilities, "abilities"},
            json::Field{&ReadMonsterSkillsResponse::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
