#pragma once
// The parts of the embedded battle server (BattleServer.h), one job to a file:
//   BattleRpcs.cpp          the matchmaking RPCs
//   BattlePairing.cpp       the matchmaker's pairing of two tickets into a battle
//   BattleMatchHandler.cpp  the match handler "battle" and its match-state protocol
//   BattleMissions.cpp      the mission rules: what a battle adds to the players' missions
//   BattleServerParts.cpp   what they share: settings, stored monsters and battle teams
// Included by those files and BattleServer.cpp only.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Dbos/MissionDbo.h"
#include "Backend/Messages/ActionOutputMessage.h"
#include "Backend/Messages/BeginMatchMessage.h"
#include "Backend/Messages/BeginRoundMessage.h"
#include "Backend/Messages/EndMatchMessage.h"
#include "Backend/Messages/LoadingInfoMessage.h"
#include "Backend/Messages/NewRoundMessage.h"
#include "Backend/Messages/ReconnectMatchMessage.h"
#include "Backend/Messages/UserDisconnectedMessage.h"
#include "Backend/Payloads/ActionInputPayload.h"
#include "Backend/Types/MissionType.h"
#include "Backend/Types/OpCode.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"
#include "Server/Battle/BattleRules.h"
#include "Server/Battle/BattleServer.h"
#include "Server/Chat/ChatRpcs.h"
#include "Server/InventoryRpcs.h"

namespace gorvane::battle {

namespace detail {

using gameserver::ApiResponseException;
using gameserver::ErrorKind;
using gameserver::embedded::EmbeddedServer;
using gameserver::embedded::MatchContext;
using gameserver::embedded::RpcContext;
using Json = nlohmann::json;

inline constexpr const char* kMonsters = "Monsters";
inline constexpr const char* kMonsterKeyPrefix = "nftId-";
inline constexpr const char* kMissions = "PlayerMissions";
inline constexpr std::size_t kTeamSize = 3;

std::string Dump(const Json& json);
std::string Setting(EmbeddedServer& server, const std::string& name, const std::string& fallback);
int IntSetting(EmbeddedServer& server, const std::string& name, int fallback);
std::optional<MonsterDbo> StoredMonster(EmbeddedServer& server, const std::string& userId,
                                        const std::string& nftId);
// The player's battle team: the monsters of "currentBattleTeam", else the first stored ones.
std::vector<MonsterDbo> BattleTeam(EmbeddedServer& server, const std::string& userId);
// The computer's side: the player's team mirrored, each attribute moved by up to one point.
std::vector<MonsterDbo> MirrorTeam(const std::vector<MonsterDbo>& team, std::uint64_t seed);
UserPresence ToRecord(const gameserver::UserPresence& presence);

template <class T>
std::map<std::string, T> Catalogue(EmbeddedServer& server, const char* collection) {
    std::map<std::string, T> entries;
    for (const auto& object : server.ListStorage(collection, gameserver::kSystemUserId)) {
        try {
            T entry = json::FromJson<T>(object.Value);
            if (!entry.Id.IsNullOrEmpty())
                entries.emplace(entry.Id.Str(), std::move(entry));
        } catch (const std::exception& e) {
            log::Warning("Battle server: catalogue entry {} of {} skipped: {}", object.Key,
                         collection, e.what());
        }
    }
    return entries;
}

}  // namespace detail

// The match handler of one battle (BattleMatchHandler.cpp).
std::unique_ptr<gameserver::embedded::IMatchHandler> MakeBattleMatchHandler(
    std::shared_ptr<BattleServer> battles, const std::map<std::string, std::string>& params);
// Registers the matchmaking RPCs (BattleRpcs.cpp).
void InstallBattleRpcs(gameserver::embedded::EmbeddedServer& server,
                       const std::shared_ptr<BattleServer>& battles);
// Pairs two tickets of the same search into a battle of their own (BattlePairing.cpp).
void InstallBattlePairing(gameserver::embedded::EmbeddedServer& server,
                          const std::weak_ptr<BattleServer>& battles);
// Adds a finished battle to the player's missions (none in training) and gives the missions
// as they are then (BattleMissions.cpp).
json::List<MissionDbo> ProgressMissions(gameserver::embedded::EmbeddedServer& server,
                                        const std::string& userId, bool training,
                                        const Battle& battle, int side);

}  // namespace gorvane::battle
