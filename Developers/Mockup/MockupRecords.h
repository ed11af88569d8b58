#pragma once
// The effect test bench's records: the abilities asset and the mock-up spawn announcement.
#include <memory>
#include <string>
#include <tuple>

#include "Backend/Dbos/AbilityDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Json/Types.h"

namespace gorvane::mockup {

// The abilities text asset: {"custom": {"<ability id>": <ability record>, ...}}, in the
// document's order.
struct CustomAbilitiesDbo {
    using Marker = IDbo;

    json::Map<std::string, AbilityDbo> Abilities{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&CustomAbilitiesDbo::Abilities, "custom"}};
    }
};

// Raised by a mock-up monster once it is filed with the bench (nothing listens in the client).
struct MockupSpawnMonsterEvent {
    bool BelongsToLocalPlayer = false;
    int Index = -1;
    std::shared_ptr<IMonster> Monster;
};

}  // namespace gorvane::mockup
