#pragma once
// The server side of the player's roster on the embedded game server: the RPCs the player data
// service sends for monsters, battle teams and the default monster. They keep their data where
// the service reads it: the caller's storage objects "Monsters", "MonsterBodyParts",
// "UnlockedAbilities" and "MonsterLevelReward" (keys "nftId-" + NFT id, owner-read, server-
// written), "UserInGameMonsters" (key: the user id), "BattleTeams" (key: the team id), and the
// account metadata ("freeToPlayMonsters", "currentBattleTeam", "currentBattleTeamModeOne" to
// "currentBattleTeamModeThree", "defaultMonster").
//
//   "getNFTsFromWalletRpc"        {} -> {"success", "errorMessage", "monsters": every monster}
//   "setUserIngameMonstersRpc"    {"monsterIds": [..]} -> the monsters as a JSON array, or
//                                 {"monsterId": [..]} -> {"success", "response"}
//   "generateMonsterForUserRpc"   {} -> {"success", "response": the new NFT id or the refusal};
//                                 spends one free generator slot and is refused at the cap
//                                 of free-to-play monsters (GeneratorSlots.h)
//   "rerollMonsterRpc"            {"id"} -> {"success", "response"}
//   "renameMonsterRpc"            {"monsterId", "newNickname"} -> {"success", "errorMessage"}
//   "randomizeGenesisRpc"         "<nft id>" -> {"success", "errorMessage"}
//   "randomizeAttributeRpc"       "<nft id>" -> {"success", "errorMessage"}
//   "increaseAttributeRpc"        {"monsterId", "attributeIncreaseValues": [{"id", "baseValue",
//                                 "currentValue"}]} -> {"success", "errorMessage"}
//   "increaseLevelRpc"            {"monsterId"} -> {"success", "errorMessage"}
//   "changeMonsterAbilityRpc"     {"monsterIds": [id], "abilitiesIds": [3 ids]} ->
//                                 {"success", "monster", "errorMessage"}
//   "readMonstersSkillsRpc"       {"monsterId"} -> {"success", "abilities", "errorMessage"}
//   "setBattleMonstersRpc"        {"monstersId", "battleMode"} -> {"success", "errorMessage"}
//   "setBattleTeamRpc"            {"teamId", "teamName", "monsterIds", "battleMode"} ->
//                                 {"success", "teamId", "errorMessage"}
//   "setBattleTeamToBattleRpc"    {"currentBattleTeamId", "battleMode"} -> {"success", ...}
//   "getBattleTeamRpc"            {} -> {"success", "monsters": ids of the last battle team}
//   "setDefaultMonsterRpc"        {"id"} -> {"success", "response": the id}
//   "getDefaultMonsterRpc"        {} -> {"success", "response": the id or ""}
//
// The game rules here are the embedded server's own stand-ins: a roster holds at most
// MaxRosterSize monsters; a monster's six base values together hold at most
// 40 + 4 * min(level, 15) + its tier's number of attribute points (the points the client's
// attribute editor shows), and no base value goes down; a level costs its "xpToNextLevel"
// experience; the three free ability slots take abilities unlocked for the monster, each from the
// slot's level on. A body that does not read is refused with InvalidArgument; a refusal of the
// rules answers success false.
#include <cstddef>
#include <cstdint>

#include "Backend/Types/Tier.h"

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
struct RpcContext;
}  // namespace gorvane::gameserver::embedded

namespace gorvane {

class PlayerDataHandlers {
public:
    static constexpr std::size_t MaxRosterSize = 300;
    static constexpr std::size_t MaxNicknameLength = 24;
    static constexpr std::size_t TeamSize = 3;

    // The account metadata flag of a player who has received the starter monster.
    static constexpr const char* StarterMonsterGranted = "starterMonsterGranted";

    // The attribute points a monster's six base values may hold together.
    static int AttributePoints(std::uint32_t level, Tier tier) {
        return 40 + 4 * static_cast<int>(level < 15 ? level : 15) + static_cast<int>(tier);
    }

    // Registers every handler above on `server`, and leaves a client's own storage writes only
    // the collections it keeps itself ("Favorites", "Progressions"): every other collection is
    // written by the server's handlers alone (a client write is refused with 403).
    static void Install(gameserver::embedded::EmbeddedServer& server);
    // A player who enters the game with an empty roster and has not had one yet receives one
    // generated free-to-play monster (as "generateMonsterForUserRpc" makes it), so that every new
    // player has a monster to show and to fight with. Nothing when no race can be generated.
    static void GrantStarterMonster(const gameserver::embedded::RpcContext& context);
};

}  // namespace gorvane
