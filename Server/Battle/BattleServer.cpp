/*
 * Puts the battle feature on an embedded server and keeps what its battles share: the seed, the
 * ping switch, each user's running match and the decoded catalogues. Install builds one shared
 * object and hands it to the match handler, the RPCs and the pairing. One mutex guards the shared
 * state.
 */
#include "Server/Battle/BattleServer.h"

#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle {

using namespace detail;

// ---- the battle server --------------------------------------------------------------------

BattleServer::BattleServer(EmbeddedServer& server, BattleTimings timings)
    : _server(server.weak_from_this()), _timings(timings) {}

std::shared_ptr<BattleServer> BattleServer::Install(EmbeddedServer& server, BattleTimings timings) {
    timings.TurnSeconds = IntSetting(server, "battleTurnSeconds", timings.TurnSeconds);
    auto battles = std::shared_ptr<BattleServer>(new BattleServer(server, timings));
    if (const std::string seed = server.Setting("battleSeed"); !seed.empty()) {
        try {
            battles->SetSeed(std::stoull(seed));
        } catch (const std::exception&) {
            log::Warning("Battle server: the battle seed '{}' is no number; battles are random",
                         seed);
        }
    }

    // The lambda's shared_ptr keeps the battles alive as long as the server holds this handler;
    // _server is weak in return, so the two do not keep each other alive for good.
    server.RegisterMatchHandler(HandlerName,
                                [battles](const std::map<std::string, std::string>& params) {
                                    return MakeBattleMatchHandler(battles, params);
                                });

    InstallBattleRpcs(server, battles);
    InstallBattlePairing(server, battles);
    return battles;
}

std::shared_ptr<const BattleCatalogues> BattleServer::Catalogues(EmbeddedServer& server) {
    {
        std::lock_guard lock(_mutex);
        if (_catalogues)
            return _catalogues;
    }
    // Decoded outside this lock: the server's lock is taken before it (an RPC asking for a
    // player's active battle), never after it.
    auto decoded = std::make_shared<const BattleCatalogues>(BattleCatalogues{
        Catalogue<AbilityDbo>(server, "Abilities"), Catalogue<ItemDbo>(server, "Items")});
    // Two first callers may both decode, as the lock was free meanwhile; the first to get here
    // stores its result and the other drops its own, so both return the same catalogues.
    std::lock_guard lock(_mutex);
    if (!_catalogues)
        _catalogues = std::move(decoded);
    return _catalogues;
}

void BattleServer::SetSeed(std::optional<std::uint64_t> seed) {
    std::lock_guard lock(_mutex);
    _seed = seed;
}

std::uint64_t BattleServer::NextSeed() {
    std::lock_guard lock(_mutex);
    if (_seed)
        return *_seed;
    auto server = _server.lock();
    const auto now = server ? static_cast<std::uint64_t>(server->NowMilliseconds()) : 0;
    // The counter tells apart battles drawn in the same millisecond: at 1000 the first two draws
    // give 31001 and 31002. With the server gone the time counts as 0 and only the counter moves.
    return now * 31 + ++_drawn;
}

void BattleServer::SetPingsEnabled(bool enabled) {
    std::lock_guard lock(_mutex);
    _pingsEnabled = enabled;
}

bool BattleServer::PingsEnabled() const {
    std::lock_guard lock(_mutex);
    return _pingsEnabled;
}

int BattleServer::DisconnectOpponents() {
    std::vector<std::string> matches;
    {
        std::lock_guard lock(_mutex);
        for (const auto& [user, match] : _active)
            matches.push_back(match);
    }
    // Two users in one battle both list its match, so duplicates are removed and each match is
    // signalled once. The mutex is already released here, which keeps the lock order described in
    // Catalogues.
    std::sort(matches.begin(), matches.end());
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    auto server = _server.lock();
    int count = 0;
    if (server)
        for (const auto& match : matches)
            if (server->SignalMatch(match, "opponent-disconnect").value_or("") == "disconnected")
                ++count;
    return count;
}

void BattleServer::SetActive(const std::string& userId, const std::string& matchId) {
    std::lock_guard lock(_mutex);
    _active[userId] = matchId;
}

void BattleServer::ClearActive(const std::string& userId, const std::string& matchId) {
    std::lock_guard lock(_mutex);
    auto found = _active.find(userId);
    // A late clean-up of an old match must not drop a newer one: with the user now on "m2",
    // clearing "m1" leaves the entry.
    if (found != _active.end() && found->second == matchId)
        _active.erase(found);
}

std::string BattleServer::ActiveMatch(const std::string& userId) const {
    std::lock_guard lock(_mutex);
    auto found = _active.find(userId);
    return found == _active.end() ? std::string() : found->second;
}

}  // namespace gorvane::battle
