/*
 * Holds an account's battle counters, referral, monster list and battle teams, and pairs each with
 * a JSON key spelled like the member. Numbers are optional and teams are pointers, so a value that
 * was never set stays distinct from a real zero or an existing team. Because holders share one
 * instance, a change made by one is seen by the rest.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Backend/Struct/CurrentBattleTeam.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The metadata of the player's account. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct UserMetadataDbo {
    using Marker = IDbo;

    // Empty means no value was set, which differs from 0; test it or use value_or before doing
    // arithmetic.
    std::optional<std::int32_t> wins;
    std::optional<std::int32_t> loses;
    std::optional<std::int32_t> battles;
    json::Text lastMatchId;
    std::optional<std::int32_t> wonInBattle;
    json::Text userReferral;
    // Null by default, as are the three mode teams below; each is a separate pointer, so setting
    // one leaves the others unchanged.
    std::shared_ptr<gorvane::CurrentBattleTeam> currentBattleTeam;
    json::List<json::Text> freeToPlayMonsters;
    std::optional<std::int32_t> lastLoginTimestamp;
    std::shared_ptr<gorvane::CurrentBattleTeam> currentBattleTeamModeOne;
    std::shared_ptr<gorvane::CurrentBattleTeam> currentBattleTeamModeTwo;
    std::shared_ptr<gorvane::CurrentBattleTeam> currentBattleTeamModeThree;
    std::optional<float> hoursPlayed;

    // The key strings are written out by hand, so renaming a member does not rename its key.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserMetadataDbo::wins, "wins"},
            json::Field{&UserMetadataDbo::loses, "loses"},
            json::Field{&UserMetadataDbo::battles, "battles"},
            json::Field{&UserMetadataDbo::lastMatchId, "lastMatchId"},
            json::Field{&UserMetadataDbo::wonInBattle, "wonInBattle"},
            json::Field{&UserMetadataDbo::userReferral, "userReferral"},
            json::Field{&UserMetadataDbo::currentBattleTeam, "currentBattleTeam"},
            json::Field{&UserMetadataDbo::freeToPlayMonsters, "freeToPlayMonsters"},
            json::Field{&UserMetadataDbo::lastLoginTimestamp, "lastLoginTimestamp"},
            json::Field{&UserMetadataDbo::currentBattleTeamModeOne, "currentBattleTeamModeOne"},
            json::Field{&UserMetadataDbo::currentBattleTeamModeTwo, "currentBattleTeamModeTwo"},
            json::Field{&UserMetadataDbo::currentBattleTeamModeThree, "currentBattleTeamModeThree"},
            json::Field{&UserMetadataDbo::hoursPlayed, "hoursPlayed"},
        };
    }
};

}  // namespace gorvane
