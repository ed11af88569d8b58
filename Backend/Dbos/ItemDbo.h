/*
 * Holds one catalogue item as plain data and lists, in JsonMembers, the JSON key that goes with
 * each data member. The ModifierDbo is held by value, so copying an item copies its modifier too.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/ModifierDbo.h"
#include "Backend/Types/ItemType.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/UseType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One item of the catalogue. Value record: copied when handed on.
struct ItemDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Name;
    gorvane::ItemType Type{};
    // The member has the same name as its type, so the type needs the gorvane:: prefix to stay
    // reachable inside the struct.
    gorvane::UseType UseType{};
    gorvane::ModifierDbo Modifier;
    // Id of the item's effect.
    json::Text EffectId;
    json::Text Bundle;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ItemDbo::Id, "id"},
            json::Field{&ItemDbo::Name, "name"},
            json::Field{&ItemDbo::Type, "type"},
            json::Field{&ItemDbo::UseType, "useType"},
            json::Field{&ItemDbo::Modifier, "modifier"},
            json::Field{&ItemDbo::EffectId, "effect"},
            json::Field{&ItemDbo::Bundle, "bundle"},
        };
    }
};

}  // namespace gorvane
