#pragma once
// Battles on the embedded game server: the matchmaking RPCs, the matchmaker's pairing into
// battles and the authoritative match handler "battle", which runs the battle rules
// (BattleRules.h) and speaks the match-state protocol:
//
//   "getMatchmakingPropertiesRpc"  -> {"playerMatchAvailable"} (world setting, default true)
//   "getBotInfoRpc"                -> {"trainingMatchEnabled", "botMatchEnabled",
//                                      "botMatchMinWaitingPeriodInMiliseconds",
//                                      "botMatchMaxWaitingPeriodInMiliseconds"}
//   "createMatchWithNpcRpc"        {"IsTraining"} -> the new match's id as the bare payload
//   "getMatchStillActiveRpc"       -> {"matchActive": the caller's running battle or ""}
//
// A battle's sides are the players' current battle teams (account metadata
// "currentBattleTeam"; else their first monsters). A computer opponent mirrors the player's team.
// docs/BATTLE_RULES.md describes the rules and the timing.
// The Abilities and Items catalogues are decoded from the world's storage once, at its first
// battle, and shared by the battles after it, which hold them without copying (a world's
// catalogues do not change once loaded).
// Each job has its own file (BattleServerParts.h lists them): the RPCs, the pairing, the match
// handler and the mission rules.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane::battle {

struct BattleCatalogues;

// Timings of a battle, in seconds of the server's frame clock (unscaled).
struct BattleTimings {
    double LoadingSetupDelay = 1.0;  // after every player joined
    double FirstTurnDelay = 1.0;     // after every player finished loading
    double TurnGrace = 2.0;          // beyond the turn time before the automatic pass
    double NpcThink = 1.0;
    double OutputDelay = 1.5;  // after an action's outputs, before the next turn
    double NextRoundDelay = 3.0;
    double PingInterval = 5.0;
    double DisconnectWait = 30.0;  // how long a player who left may come back
    double CleanupDelay = 60.0;    // an ended match is closed this long after its end
    int TurnSeconds = 30;          // the turn time given to the players
};

class BattleServer : public std::enable_shared_from_this<BattleServer> {
public:
    static constexpr const char* HandlerName = "battle";
    static constexpr const char* NpcUserId = "npc";
    static constexpr const char* NpcAvatarId = "MaleTrainer_4";

    // Registers the RPCs, the match handler and the matchmaker hook on `server`; the result
    // stays alive with the server's handlers.
    static std::shared_ptr<BattleServer> Install(gameserver::embedded::EmbeddedServer& server,
                                                 BattleTimings timings = {});

    const BattleTimings& Timings() const { return _timings; }

    // The seed of every new battle: a fixed one (the world setting "battleSeed", or one set
    // here) makes every battle the same from the same inputs; without one (the default) each
    // battle draws its own from the clock.
    void SetSeed(std::optional<std::uint64_t> seed);
    std::uint64_t NextSeed();

    // ---- faults for scripts and tests ----
    // Stops (or resumes) the server's pings in every battle.
    void SetPingsEnabled(bool enabled);
    bool PingsEnabled() const;
    // The computer opponent of every running battle disconnects; the player wins when it has
    // not come back within the disconnect wait (it never does). Gives the number of battles.
    int DisconnectOpponents();

    // ---- for the match handler ----
    void SetActive(const std::string& userId, const std::string& matchId);
    void ClearActive(const std::string& userId, const std::string& matchId);
    std::string ActiveMatch(const std::string& userId) const;
    std::shared_ptr<const BattleCatalogues> Catalogues(
        gameserver::embedded::EmbeddedServer& server);

private:
    explicit BattleServer(gameserver::embedded::EmbeddedServer& server, BattleTimings timings);

    std::weak_ptr<gameserver::embedded::EmbeddedServer> _server;
    BattleTimings _timings;
    mutable std::mutex _mutex;
    bool _pingsEnabled = true;
    std::optional<std::uint64_t> _seed;
    std::uint64_t _drawn = 0;
    std::map<std::string, std::string> _active;  // user id -> running battle
    std::shared_ptr<const BattleCatalogues> _catalogues;
};

}  // namespace gorvane::battle
