/*
 * Installs the hook that turns a matched pair of matchmaking tickets into a pvp battle. Both user
 * ids go to the new match as one comma-separated string, while the rounds and the loot pot come
 * from the first ticket alone.
 */
#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle {

using namespace detail;

// ---- pairing --------------------------------------------------------------------------------

void InstallBattlePairing(EmbeddedServer& server, const std::weak_ptr<BattleServer>& battles) {
    // Two tickets of the same search meet in a battle of their own.
    server.SetMatchmakerMatchedHook(
        [weak = battles](EmbeddedServer& self,
                         const std::vector<gameserver::embedded::MatchmakerEntry>& group) {
            // The hook holds a weak pointer, so it does not keep the battle server alive. Once
            // that is gone, or for a group of any size but two, it returns an empty string and
            // creates no match.
            auto battles = weak.lock();
            if (group.size() != 2 || !battles)
                return std::string();
            // matchmaker.add refuses numeric properties a 32-bit whole number cannot hold.
            auto numeric = [&](const char* name, double fallback) {
                auto found = group[0].NumericProperties.find(name);
                return found == group[0].NumericProperties.end() ? fallback : found->second;
            };
            return self.CreateMatch(
                BattleServer::HandlerName,
                {{"mode", "pvp"},
                 {"players", group[0].Presence.UserId + "," + group[1].Presence.UserId},
                 {"rounds", std::to_string(static_cast<int>(numeric("numberOfRounds", 1)))},
                 {"lootPot", std::to_string(static_cast<int>(numeric("lootPot", 0)))},
                 {"seed", std::to_string(battles->NextSeed())}});
        });
}

}  // namespace gorvane::battle
