#pragma once
// A monster's growth: abilities, attribute points, levels and level rewards.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "Backend/Dbos/MonsterLevelRewardsDbo.h"
#include "Backend/Payloads/ChangeAbilityPayload.h"
#include "Backend/Payloads/IncreaseAttributePayload.h"
#include "Backend/Payloads/IncreaseLevelPayload.h"
#include "Backend/Payloads/ReadMonsterPayload.h"
#include "Backend/Responses/IncreaseAttributeResponse.h"
#include "Backend/Responses/IncreaseLevelResponse.h"
#include "Backend/Responses/UpdateMonsterResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// The abilities unlocked for one monster (storage "UnlockedAbilities"). Shared record: held
// through std::shared_ptr, one instance for every holder.
struct UnlockedAbilities {
    // Ability ids; null when nothing is stored.
    json::List<json::Text> abilities{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&UnlockedAbilities::abilities, "abilities"}};
    }
};

// Declared beside UnlockedAbilities; nothing uses it.
struct AbilitiesUnlocked {
    json::Text abilitiesUnlocked{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&AbilitiesUnlocked::abilitiesUnlocked, "abilitiesUnlocked"}};
    }
};

class IMonsterGrowthData : public UserDataViews {
public:
    using LevelRewardMap =
        json::OrderedMap<std::int32_t, json::List<std::shared_ptr<MonsterLevelRewardsDbo>>>;

    virtual ~IMonsterGrowthData() = default;

    // "changeMonsterAbilityRpc": the abilities in monsters' slots.
    virtual tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) = 0;
    // "increaseAttributeRpc": spends attribute points on a monster.
    virtual tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) = 0;
    // "increaseLevelRpc": raises a monster's level.
    virtual tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) = 0;
    // The abilities unlocked for one monster, from storage ("UnlockedAbilities").
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(
        std::string monsterId) = 0;
    // "readMonstersSkillsRpc": a monster's unlocked abilities as the server lists them.
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> ReadMonstersUnlockedAbilitiesAsync(
        ReadMonsterPayload payload) = 0;
    // Reloads the level rewards of the cached monsters; the live map.
    virtual tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() = 0;
};

}  // namespace gorvane
