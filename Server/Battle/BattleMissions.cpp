/*
 * Adds what one side did in a battle to the user's stored missions and returns those missions as
 * typed records. Each stored object is parsed, its open missions are advanced from the battle's
 * knock-out and damage tallies, and the whole object is written back before the reply is built. In
 * training nothing is advanced or written, yet the missions are still returned.
 */
#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle {

using namespace detail;

// ---- the mission rules ----------------------------------------------------------------------

json::List<MissionDbo> ProgressMissions(EmbeddedServer& server, const std::string& userId,
                                        bool training, const Battle& battle, int side) {
    auto missions = json::List<MissionDbo>::Empty();
    for (const auto& object : server.ListStorage(kMissions, userId)) {
        // With exceptions turned off, malformed JSON gives a discarded value, which fails the
        // object test below and is skipped.
        Json value = Json::parse(object.Value, nullptr, false);
        if (!value.is_object() || !value.contains("missions") || !value["missions"].is_array())
            continue;
        if (!training) {
            for (auto& mission : value["missions"]) {
                if (!mission.is_object() || mission.value("completed", false))
                    continue;
                Json& progression = mission["missionProgression"];
                if (!progression.is_object())
                    continue;
                const int type = progression.value("missionType", 0);
                const Json genesisJson = progression.value("genesis", Json());
                // A missing or non-numeric genesis becomes None instead of making the conversion
                // throw.
                const Genesis genesis = genesisJson.is_number()
                                            ? static_cast<Genesis>(genesisJson.get<int>())
                                            : Genesis::None;
                float delta = 0;
                const auto& knocked = battle.KnockedOut(side);
                if (type == static_cast<int>(MissionType::killMonsters))
                    delta = static_cast<float>(knocked.size());
                else if (type == static_cast<int>(MissionType::KillMonstersOfElement))
                    delta = static_cast<float>(std::count(knocked.begin(), knocked.end(), genesis));
                else if (type == static_cast<int>(MissionType::DoDamageTotal))
                    for (const auto& [element, damage] : battle.DamageDealt(side))
                        delta += damage;
                else if (type == static_cast<int>(MissionType::DoDamageByElement)) {
                    auto found = battle.DamageDealt(side).find(genesis);
                    delta = found == battle.DamageDealt(side).end() ? 0 : found->second;
                } else if (type == static_cast<int>(MissionType::TeamBattles))
                    delta = 1;
                const float total = progression.value("total", 0.0f);
                // Progress stops at the total: 4 of 5 plus 3 knock-outs gives 5 and completes the
                // mission. A total of 0 caps progress at 0, and the test below keeps such a
                // mission from completing.
                const float now = std::min(total, progression.value("progression", 0.0f) + delta);
                progression["progression"] = now;
                if (total > 0 && now >= total)
                    mission["completed"] = true;
            }
            gameserver::WriteStorageObject write;
            write.Collection = kMissions;
            write.Key = object.Key;
            write.Value = Dump(value);
            write.PermissionRead = object.PermissionRead;
            write.PermissionWrite = object.PermissionWrite;
            server.WriteStorage(userId, write);
        }
        for (const auto& mission : value["missions"]) {
            try {
                // A mission that does not fit the typed record is left out of the reply, without
                // changing what is stored.
                missions.push_back(json::FromJson<MissionDbo>(Dump(mission)));
            } catch (const std::exception&) {
            }
        }
    }
    return missions;
}

}  // namespace gorvane::battle
