/*
 * Helpers that turn the server's settings and storage into what a battle needs. Settings fall back
 * to a given default, and stored monsters are decoded into a player's team, from which the
 * computer's team is derived. Bad stored data is skipped instead of thrown, so one broken record
 * does not stop a battle from starting.
 */
#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle::detail {

std::string Dump(const Json& json) {
    // Compact output on one line; bytes that are not valid UTF-8 become the replacement character,
    // where the default handler would throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A member of a JSON object, matched without regard to case.
std::string Setting(EmbeddedServer& server, const std::string& name, const std::string& fallback) {
    const std::string value = server.Setting(name);
    return value.empty() ? fallback : value;
}

int IntSetting(EmbeddedServer& server, const std::string& name, int fallback) {
    try {
        // The fallback passes through the same text conversion, so an unset setting comes back as
        // the fallback itself. Text such as "abc", or a number too large for an int, throws and
        // ends in the fallback too.
        return std::stoi(Setting(server, name, std::to_string(fallback)));
    } catch (const std::exception&) {
        return fallback;
    }
}

std::optional<MonsterDbo> StoredMonster(EmbeddedServer& server, const std::string& userId,
                                        const std::string& nftId) {
    auto object = server.ReadStorage(kMonsters, kMonsterKeyPrefix + nftId, userId);
    if (!object)
        return std::nullopt;
    try {
        return json::FromJson<MonsterDbo>(object->Value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The player's battle team: the monsters of "currentBattleTeam", else the first stored ones.
std::vector<MonsterDbo> BattleTeam(EmbeddedServer& server, const std::string& userId) {
    std::vector<MonsterDbo> team;
    if (auto account = server.FindAccount(userId)) {
        // Parsing without exceptions gives a discarded value for broken metadata; that is no
        // object, so the team then comes from storage.
        const Json metadata = Json::parse(account->User.Metadata, nullptr, false);
        if (metadata.is_object() && metadata.contains("currentBattleTeam") &&
            metadata["currentBattleTeam"].is_object()) {
            // An id that is no string or has no readable monster takes no place: of four ids with
            // the second missing, the first, third and fourth make the team.
            for (const auto& id : metadata["currentBattleTeam"].value("monsterIds", Json::array()))
                if (id.is_string() && team.size() < kTeamSize)
                    if (auto monster = StoredMonster(server, userId, id.get<std::string>()))
                        team.push_back(std::move(*monster));
        }
    }
    // Reached only when no chosen monster could be loaded; a team of one or two is kept as it is
    // and not filled up.
    if (team.empty()) {
        for (const auto& object : server.ListStorage(kMonsters, userId)) {
            if (team.size() >= kTeamSize)
                break;
            try {
                team.push_back(json::FromJson<MonsterDbo>(object.Value));
            } catch (const std::exception&) {
            }
        }
    }
    return team;
}

// The computer's side: the player's team mirrored, each attribute moved by up to one point.
std::vector<MonsterDbo> MirrorTeam(const std::vector<MonsterDbo>& team, std::uint64_t seed) {
    // The same team and seed give the same mirror, which a fixed battle seed relies on. The xor
    // starts this generator from another state than one seeded with the plain seed.
    std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ULL);
    std::vector<MonsterDbo> mirror;
    for (std::size_t i = 0; i < team.size(); ++i) {
        MonsterDbo monster = team[i];
        monster.NftId = "npc-" + std::to_string(i + 1);
        monster.Nickname = "Wild " + team[i].Nickname.Str();
        std::vector<AttributeDbo> attributes(team[i].Attributes.begin(), team[i].Attributes.end());
        // The remainder 0, 1 or 2 less one gives the shift, so 5 becomes 4, 5 or 6; the floor of 1
        // keeps a value of 1 from reaching 0.
        for (auto& attribute : attributes)
            attribute.CurrentValue =
                std::max(1.0f, attribute.CurrentValue + static_cast<float>(random() % 3) - 1.0f);
        monster.Attributes = json::List<AttributeDbo>(std::move(attributes));
        monster.Items = json::List<ItemSlotDbo>::Empty();
        monster.TotalWins = 0;
        mirror.push_back(std::move(monster));
    }
    return mirror;
}

UserPresence ToRecord(const gameserver::UserPresence& presence) {
    return UserPresence{presence.Persistence, presence.SessionId, presence.Status,
                        presence.Username, presence.UserId};
}

}  // namespace gorvane::battle::detail
