// The roster side of the player data service: loading monsters with their body parts, the
// monster cache and its order, the in-game monster selection, the monster changes the server
// makes, and the per-monster unlocked abilities and level rewards.
#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Dbos/UserMetadataDbo.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Payloads/RerollPayload.h"
#include "Backend/Payloads/SelectedMonsters.h"
#include "Backend/Responses/RandomizeDNAResponse.h"
#include "Backend/Responses/ReadMonsterSkillsResponse.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Struct/MonsterLevelRewards.h"
#include "Backend/Systems/UserDatabaseProtocol.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// A signed 32-bit decimal integer, white space around it and a leading sign allowed.
std::optional<std::int32_t> ParseInt32(const json::Text& text) {
    if (text.IsNull())
        return std::nullopt;
    std::string_view s = text.Str();
    // The cast matters: std::isspace is undefined for a negative char, which bytes above 127 can
    // be.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches blank text and a lone sign, which would otherwise pass the digit loop untouched and
    // read as 0.
    if (s.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing on long texts. The
        // extra 1 lets the digits of "-2147483648" through; the range test after the sign is
        // applied then refuses the same digits without a minus.
        if (value > std::int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Cuts each occurrence of `what` out of `text`, searching on from the place of the last cut.
// `what` must not be empty: an empty text is found at once and erases nothing, so the loop would
// not end.
std::string RemoveAll(std::string text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

}  // namespace

// ---- order --------------------------------------------------------------------------------

void UserDatabaseSystem::BubbleSort(std::vector<MonsterDbo>& monsters) {
    // Also guards the subtraction below, since size() - 1 on an empty list would wrap to a huge
    // index.
    if (monsters.size() < 2)
        return;
    // The test lowers `last` before the body runs, so i + 1 stays in range. With four monsters
    // `last` is 2, 1 and 0 in turn: the first pass compares up to the pair (2, 3) and leaves the
    // largest number at the end, and each later pass is one pair shorter.
    for (std::size_t last = monsters.size() - 1; last-- > 0;) {
        for (std::size_t i = 0; i <= last; ++i) {
            const auto earlier = ParseInt32(monsters[i].NftId);
            const auto later = ParseInt32(monsters[i + 1].NftId);
            // Ids compare as numbers, so "9" comes before "10". The strict comparison keeps equal
            // ids in their given order. A pair with an id that is not a 32-bit integer is never
            // swapped, so such a monster keeps its place and no other moves past it.
            if (earlier && later && *later < *earlier)
                std::swap(monsters[i], monsters[i + 1]);
        }
    }
}

// Sorts in place; the reference returned is the argument itself, so callers may ignore it.
std::vector<MonsterDbo>& UserDatabaseSystem::SortMonsters(std::vector<MonsterDbo>& monsters) {
    BubbleSort(monsters);
    return monsters;
}

// ---- reads --------------------------------------------------------------------------------

std::vector<gameserver::StorageObjectId> UserDatabaseSystem::MonsterObjectIds(
    const char* collection, const std::vector<std::string>& nftIds) const {
    std::vector<gameserver::StorageObjectId> ids;
    ids.reserve(nftIds.size());
    // The stored key is the prefix followed by the id, and FetchMonsterBodyPartsAsync strips that
    // prefix again to match answers to ids. The owner stays empty here, while the in-game
    // selection is read with the player's user id.
    for (const auto& nftId : nftIds)
        ids.push_back(gameserver::StorageObjectId{collection, NftKeyPrefix + nftId, {}, {}});
    return ids;
}

// The shared read behind the monster and body-part loads. A failure is reported through
// ErrorResponse and then thrown on, so callers must expect the exception but need not report it
// again.
tasks::Task<std::vector<gameserver::StorageObject>> UserDatabaseSystem::ReadMonsterObjectsAsync(
    const char* collection, std::vector<std::string> nftIds) {
    tasks::Outcome<std::vector<gameserver::StorageObject>> objects = co_await tasks::Try([&] {
        // Thrown inside Try so that a missing client is reported in the same way as a failed
        // request.
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        return _client->ReadStorageObjectsAsync(_session, MonsterObjectIds(collection, nftIds));
    });
    if (!objects) {
        ErrorResponse(objects.Message(kUnknownError));
        objects.Rethrow();
    }
    co_return std::move(*objects);
}

// Gives the monsters in the order of the answer, which need not be that of the ids, and adds
// nothing for an id without a stored object. An empty id list makes no request. The cache is not
// touched; SetupMonstersBodyDbo does that.
tasks::Task<std::vector<MonsterDbo>> UserDatabaseSystem::LoadMonstersFromDb(
    std::vector<std::string> monstersIds) {
    std::vector<MonsterDbo> monsters;
    if (monstersIds.empty())
        co_return monsters;
    auto reading = ReadMonsterObjectsAsync(MonstersCollection, std::move(monstersIds));
    std::vector<gameserver::StorageObject> objects = co_await reading;
    for (const auto& object : objects)
        monsters.push_back(json::FromJson<MonsterDbo>(object.Value));
    co_return monsters;
}

// A monster that is not stored comes back as a default MonsterDbo, where FetchSingleMonstersAsync
// throws. This read neither attaches body parts nor changes the cache.
tasks::Task<MonsterDbo> UserDatabaseSystem::LoadMonsterFromDb(std::string monsterId) {
    std::vector<std::string> ids(1, std::move(monsterId));
    auto loading = LoadMonstersFromDb(std::move(ids));
    std::vector<MonsterDbo> monsters = co_await loading;
    co_return monsters.empty() ? MonsterDbo{} : monsters.back();
}

tasks::Task<IUserDatabaseService::BodyPartMap> UserDatabaseSystem::FetchMonsterBodyPartsAsync(
    std::vector<std::string> monsterDboNftId) {
    // Each id gets a default part first, so the result has an entry for every id asked for even if
    // nothing is stored for it. The same map exposes a repeated id, which throws before any
    // request is made.
    BodyPartMap parts;
    for (const auto& id : monsterDboNftId) {
        if (parts.contains(id))
            throw std::invalid_argument("The monster id \"" + id + "\" is asked for twice");
        parts.insert_or_assign(id, MonsterBodyPartDbo{});
    }
    if (monsterDboNftId.empty())
        co_return parts;

    auto reading = ReadMonsterObjectsAsync(MonsterBodyPartsCollection, monsterDboNftId);
    std::vector<gameserver::StorageObject> objects = co_await reading;
    // Read every value before keeping any: one that does not read fails the whole answer.
    std::vector<std::pair<std::string, MonsterBodyPartDbo>> read;
    read.reserve(objects.size());
    // The object's key is turned back into the id it was asked for: NftKeyPrefix followed by 12
    // becomes 12, which replaces the default entry stored under 12.
    for (const auto& object : objects)
        read.emplace_back(RemoveAll(object.Key, NftKeyPrefix),
                          json::FromJson<MonsterBodyPartDbo>(object.Value));
    for (auto& [id, part] : read)
        parts.insert_or_assign(id, std::move(part));
    co_return parts;
}

// Attaches the body parts and makes these monsters the whole cache. It replaces and does not
// merge: loading one monster leaves a cache of one, and an empty list empties it. Ids must be
// present and distinct; a missing or repeated id, like a failed read, throws while the old cache
// is still in place.
tasks::Task<std::vector<MonsterDbo>> UserDatabaseSystem::SetupMonstersBodyDbo(
    std::vector<MonsterDbo> monsters) {
    std::vector<std::string> ids;
    ids.reserve(monsters.size());
    for (const auto& monster : monsters) {
        if (monster.NftId.IsNull())
            throw std::invalid_argument("A monster has no NFT id");
        ids.push_back(monster.NftId.Str());
    }
    auto reading = FetchMonsterBodyPartsAsync(std::move(ids));
    BodyPartMap parts = co_await reading;

    MonsterMap cache;
    for (auto& monster : monsters) {
        // The parts are set on the monster before it is copied into the new cache, so the cached
        // copy and the returned one both carry them.
        if (const MonsterBodyPartDbo* part = parts.TryGet(monster.NftId.Str()))
            monster.MonsterBodyPart = *part;
        cache.insert_or_assign(monster.NftId.Str(), monster);
    }
    // One step: readers see the old cache until the new one is complete.
    *_monsters = std::move(cache);
    co_return monsters;
}

// Works in two reads: the player's selection object, whose key and owner are both the user id,
// then the monsters it names. Unlike ReadMonsterObjectsAsync, this method does not report a failed
// request; the exception goes straight to the caller.
tasks::Task<std::vector<MonsterDbo>> UserDatabaseSystem::FetchUserInGameMonsters() {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    const std::string userId = PlayerUserId();
    std::vector<gameserver::StorageObjectId> activeIds(
        1, gameserver::StorageObjectId{UserInGameMonstersCollection, userId, userId, {}});
    auto reading = _client->ReadStorageObjectsAsync(_session, std::move(activeIds));
    std::vector<gameserver::StorageObject> stored = co_await reading;
    std::optional<AccountActiveMonsters> active;
    // The first object wins, but the others are still parsed, so one that does not read fails the
    // call too.
    for (const auto& object : stored) {
        AccountActiveMonsters read = json::FromJson<AccountActiveMonsters>(object.Value);
        if (!active)
            active = std::move(read);
    }
    // A missing selection or id list is an error, while a list that is present but empty is a
    // valid selection of no monsters and gives an empty result below.
    if (!active)
        throw std::runtime_error("No in-game monsters are stored for the player");
    if (active->MonstersIds.IsNull())
        throw std::runtime_error("The stored in-game monsters have no id list");

    std::vector<std::string> nftIds;
    for (const auto& id : active->MonstersIds)
        nftIds.push_back(id.Str());
    std::vector<gameserver::StorageObjectId> objectIds =
        MonsterObjectIds(MonstersCollection, nftIds);
    // Must stay ahead of the second read, which moves objectIds away. An empty selection is logged
    // too, as an empty array.
    nlohmann::json logged = nlohmann::json::array();
    for (const auto& id : objectIds)
        logged.push_back({{"collection", id.Collection}, {"key", id.Key}});
    log::Info(logtexts::MonsterStorageIds + logged.dump());

    std::vector<MonsterDbo> monsters;
    if (objectIds.empty())
        co_return monsters;
    auto monsterRead = _client->ReadStorageObjectsAsync(_session, std::move(objectIds));
    std::vector<gameserver::StorageObject> objects = co_await monsterRead;
    for (const auto& object : objects)
        monsters.push_back(json::FromJson<MonsterDbo>(object.Value));
    co_return monsters;
}

// Reads the account anew on each call and caches nothing. The metadata is read through a pointer,
// so metadata that reads as null gives an empty list, not a null one.
tasks::Task<IUserDatabaseService::ReadOnlyList<std::string>>
UserDatabaseSystem::GetFreeToPlayIDs() {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    auto accountRead = _client->GetAccountAsync(_session);
    gameserver::Account account = co_await accountRead;
    auto metadata = json::FromJson<std::shared_ptr<UserMetadataDbo>>(account.User.Metadata);
    auto ids = std::make_shared<std::vector<std::string>>();
    if (metadata)
        for (const auto& id : metadata->freeToPlayMonsters)
            ids->push_back(id.Str());
    co_return ids;
}

// ---- roster loads -------------------------------------------------------------------------

tasks::Task<GetNFTsResponse> UserDatabaseSystem::GetUserMonsters() {
    return RpcCallAsync(rpcs::GetNftsFromWallet);
}

// Listeners receive the same shared, read-only list the caller returns. Without a bus the change
// goes unannounced, but the cache has already been replaced by then.
void UserDatabaseSystem::RaiseMonstersChanged(ReadOnlyList<MonsterDbo> monsters) {
    if (services::EventBus* bus = Bus())
        bus->Invoke(MonstersChangedEvent{std::move(monsters)}, &Key());
}

// The start-up load: the roster comes from the wallet request, not from storage, and is always
// sorted. It fills the cache as FetchMonstersAsync does but raises no MonstersChangedEvent, and
// the flag passed in is ignored.
tasks::Task<IUserDatabaseService::ReadOnlyList<MonsterDbo>>
UserDatabaseSystem::FirstLoadFetchMonstersAsync(bool) {
    auto rpc = GetUserMonsters();
    GetNFTsResponse answer = co_await rpc;
    // The success flag plays no part; a missing list (the default answer among them) fails.
    if (answer.Monsters.IsNull())
        throw std::runtime_error("The wallet roster answer holds no monster list");
    std::vector<MonsterDbo> monsters(answer.Monsters.begin(), answer.Monsters.end());
    SortMonsters(monsters);
    auto attaching = SetupMonstersBodyDbo(std::move(monsters));
    std::vector<MonsterDbo> attached = co_await attaching;
    co_return std::make_shared<const std::vector<MonsterDbo>>(std::move(attached));
}

// Absent ids and an empty list differ: std::nullopt loads the stored in-game selection, while an
// empty list loads nothing and leaves the cache empty. The order is load, sort, attach, announce,
// so the cache and the result are complete before a listener hears of them.
tasks::Task<IUserDatabaseService::ReadOnlyList<MonsterDbo>> UserDatabaseSystem::FetchMonstersAsync(
    std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent, bool sortMonsters) {
    std::vector<MonsterDbo> monsters;
    if (monstersIds) {
        auto loading = LoadMonstersFromDb(std::move(*monstersIds));
        monsters = co_await loading;
    } else {
        auto loading = FetchUserInGameMonsters();
        monsters = co_await loading;
    }
    if (sortMonsters)
        SortMonsters(monsters);
    auto attaching = SetupMonstersBodyDbo(std::move(monsters));
    std::vector<MonsterDbo> attached = co_await attaching;
    auto result = std::make_shared<const std::vector<MonsterDbo>>(std::move(attached));
    if (sendSpawnEvent)
        RaiseMonstersChanged(result);
    co_return result;
}

tasks::Task<MonsterDbo> UserDatabaseSystem::FetchSingleMonstersAsync(std::string monsterId,
                                                                     bool sendSpawnEvent) {
    // Copied, not moved, because the error text at the end still needs the id.
    std::vector<std::string> ids(1, monsterId);
    auto loading = LoadMonstersFromDb(std::move(ids));
    std::vector<MonsterDbo> monsters = co_await loading;
    auto attaching = SetupMonstersBodyDbo(std::move(monsters));
    std::vector<MonsterDbo> attached = co_await attaching;
    auto result = std::make_shared<const std::vector<MonsterDbo>>(std::move(attached));
    if (sendSpawnEvent)
        RaiseMonstersChanged(result);
    // Checked last, so when nothing is stored under the id the cache has already been emptied and
    // the event, if asked for, has gone out with an empty list before this throws.
    if (result->empty())
        throw std::out_of_range("No monster is stored under the id \"" + monsterId + "\"");
    co_return result->front();
}

tasks::Task<IUserDatabaseService::ReadOnlyList<MonsterDbo>>
UserDatabaseSystem::FetchFreeToPlayMonsters(std::vector<MonsterDbo> monsters) {
    // Left absent for an empty argument, which makes FetchMonstersAsync load the in-game
    // selection. Otherwise only the ids of the given monsters are used, and their data is read
    // again from storage.
    std::optional<std::vector<std::string>> ids;
    if (!monsters.empty()) {
        ids.emplace();
        for (const auto& monster : monsters)
            ids->push_back(monster.NftId.Str());
    }
    auto reload = FetchMonstersAsync(std::move(ids), true, true);
    co_return co_await reload;
}

// ---- in-game selection --------------------------------------------------------------------

tasks::Task<std::optional<std::vector<MonsterDbo>>> UserDatabaseSystem::SetUserInGameMonsters(
    std::vector<std::string> monsterIds) {
    SelectedMonsters payload;
    // Starting from Empty() makes a call without ids send an empty list instead of an absent one.
    payload.MonsterIds = json::List<json::Text>::Empty();
    for (auto& id : monsterIds)
        payload.MonsterIds.push_back(json::Text(std::move(id)));
    return RpcCallAsync(rpcs::SetInGameMonsters, std::move(payload));
}

tasks::Task<void> UserDatabaseSystem::UpdateMonstersSelectedInGameAsync(
    SelectedMonstersInGamePayload payload) {
    // On success nothing is reloaded here: the event leaves that to its listeners. A refusal goes
    // to ErrorResponse and does not throw, so the caller sees the task finish normally either way.
    auto rpc = RpcCallAsync(rpcs::SelectInGameMonsters, std::move(payload));
    UserResponse answer = co_await rpc;
    if (answer.success) {
        if (services::EventBus* bus = Bus())
            bus->Invoke(MonsterCompleteReloadEvent{}, &Key());
    } else {
        ErrorResponse(answer.response.Str());
    }
}

// ---- monster changes ----------------------------------------------------------------------

tasks::Task<IncreaseAttributeResponse> UserDatabaseSystem::IncreaseAttributeAsync(
    IncreaseAttributePayload payload) {
    // This and the next two requests pass the server's answer on unread. The cached monster keeps
    // its old values until a later load replaces the cache.
    return RpcCallAsync(rpcs::IncreaseAttribute, std::move(payload));
}

tasks::Task<IncreaseLevelResponse> UserDatabaseSystem::IncreaseLevelAsync(
    IncreaseLevelPayload payload) {
    return RpcCallAsync(rpcs::IncreaseLevel, std::move(payload));
}

tasks::Task<UpdateMonsterResponse> UserDatabaseSystem::ChangeAbilityAsync(
    ChangeAbilityPayload payload) {
    return RpcCallAsync(rpcs::ChangeMonsterAbility, std::move(payload));
}

// A successful rename reloads the in-game selection and waits for it, so the cache and its
// listeners are up to date when the caller gets the answer. A reload that fails therefore fails
// this call although the server has made the change. A refusal is only returned, not reported
// here.
tasks::Task<RenameMonsterResponse> UserDatabaseSystem::RenameMonster(RenameMonsterPayload payload) {
    auto rpc = RpcCallAsync(rpcs::RenameMonster, std::move(payload));
    RenameMonsterResponse answer = co_await rpc;
    if (answer.Success) {
        auto reload = FetchMonstersAsync(std::nullopt, true, true);
        co_await reload;
    }
    co_return answer;
}

// Follows the same pattern as UpdateMonstersSelectedInGameAsync: the new monster is not in the
// answer, and the event only tells listeners to reload.
tasks::Task<void> UserDatabaseSystem::GenerateMonsterAsync() {
    auto rpc = RpcCallAsync(rpcs::GenerateMonster);
    UserResponse answer = co_await rpc;
    if (answer.success) {
        if (services::EventBus* bus = Bus())
            bus->Invoke(MonsterCompleteReloadEvent{}, &Key());
    } else {
        ErrorResponse(answer.response.Str());
    }
}

// A refused reroll is reported and then ends normally, so the caller cannot tell it from a success
// by waiting on the task.
tasks::Task<void> UserDatabaseSystem::RerollMonster(std::string id) {
    RerollPayload payload;
    payload.Id = std::move(id);
    auto rpc = RpcCallAsync(rpcs::RerollMonster, std::move(payload));
    UserResponse answer = co_await rpc;
    if (answer.success) {
        if (services::EventBus* bus = Bus())
            bus->Invoke(MonsterCompleteReloadEvent{}, &Key());
    } else {
        ErrorResponse(answer.response.Str());
    }
}

// Wraps the reload in a task without a result, for the two randomizers to start and leave running.
tasks::Task<void> UserDatabaseSystem::ReloadRosterAfterRandomize() {
    auto reload = FetchMonstersAsync(std::nullopt, true, true);
    co_await reload;
}

// The id travels as a bare text, not inside a payload record. The outcome comes back as the text
// "True" or "False", and a refusal is also reported through ErrorResponse.
tasks::Task<std::string> UserDatabaseSystem::RandomizerInitialGenesisAsync(std::string nftId) {
    auto rpc = RpcCallAsync(rpcs::RandomizeGenesis, json::Text(std::move(nftId)));
    RandomizeDNAResponse answer = co_await rpc;
    // Not awaited, unlike the reload in RenameMonster: the caller may get "True" while the cache
    // still holds the old monsters. MonstersChangedEvent marks the end of the reload.
    if (answer.Success)
        ReloadRosterAfterRandomize().Forget();
    else
        ErrorResponse(answer.ErrorMessage.Str());
    co_return answer.Success ? "True" : "False";
}

// Differs from RandomizerInitialGenesisAsync only in the request it sends; the same rule about the
// unfinished reload holds.
tasks::Task<std::string> UserDatabaseSystem::RandomizerInitialDNAPointsAsync(std::string nftId) {
    auto rpc = RpcCallAsync(rpcs::RandomizeAttributes, json::Text(std::move(nftId)));
    RandomizeDNAResponse answer = co_await rpc;
    if (answer.Success)
        ReloadRosterAfterRandomize().Forget();
    else
        ErrorResponse(answer.ErrorMessage.Str());
    co_return answer.Success ? "True" : "False";
}

// ---- unlocked abilities and level rewards -------------------------------------------------

tasks::Task<std::shared_ptr<UnlockedAbilities>> UserDatabaseSystem::GetAvailableAbilities(
    std::string monsterId) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    // Read straight from storage, with no cache and no error report. Without a stored object the
    // result is a default UnlockedAbilities, never null; if several came back, the last would win.
    std::vector<gameserver::StorageObjectId> ids =
        MonsterObjectIds(UnlockedAbilitiesCollection, std::vector<std::string>(1, monsterId));
    auto reading = _client->ReadStorageObjectsAsync(_session, std::move(ids));
    std::vector<gameserver::StorageObject> objects = co_await reading;
    auto result = std::make_shared<UnlockedAbilities>();
    for (const auto& object : objects)
        result =
            std::make_shared<UnlockedAbilities>(json::FromJson<UnlockedAbilities>(object.Value));
    co_return result;
}

// Asks the server by request instead of reading storage, and wraps the list so that callers get
// the same type as from GetAvailableAbilities.
tasks::Task<std::shared_ptr<UnlockedAbilities>>
UserDatabaseSystem::ReadMonstersUnlockedAbilitiesAsync(ReadMonsterPayload payload) {
    auto rpc = RpcCallAsync(rpcs::ReadMonsterSkills, std::move(payload));
    ReadMonsterSkillsResponse answer = co_await rpc;
    auto result = std::make_shared<UnlockedAbilities>();
    result->abilities = answer.Abilities;
    co_return result;
}

// Returns the cache itself, not a copy. A refresh assigns into that same map, so a holder of the
// pointer sees later changes. After a failed read, which is reported but not thrown, this is the
// previous table.
tasks::Task<std::shared_ptr<IUserDatabaseService::LevelRewardMap>>
UserDatabaseSystem::FetchMonsterLevelRewards() {
    auto refresh = FetchMonsterLevelRewardsAsync();
    co_await refresh;
    co_return _monsterLevelRewards;
}

tasks::Task<void> UserDatabaseSystem::FetchMonsterLevelRewardsAsync() {
    // The monsters asked for are those of the cache when the read starts.
    std::vector<std::string> nftIds;
    for (const auto& [id, monster] : *_monsters)
        nftIds.push_back(id);

    std::vector<gameserver::StorageObject> objects;
    // With no monsters cached there is nothing to ask for, and the reward cache ends up empty. A
    // roster load must therefore come before this one.
    if (!nftIds.empty()) {
        tasks::Outcome<std::vector<gameserver::StorageObject>> read = co_await tasks::Try([&] {
            if (!_client)
                throw std::runtime_error("There is no game-server client");
            return _client->ReadStorageObjectsAsync(
                _session, MonsterObjectIds(MonsterLevelRewardCollection, nftIds));
        });
        if (!read) {
            ErrorResponse(read.Message(kUnknownError));
            // A failed read keeps the old rewards, whereas a successful read that finds no object
            // goes on and empties them.
            co_return;
        }
        objects = std::move(*read);
    }
    // Only the first object's table is used; it is read whole before the cache changes.
    LevelRewardMap rewards;
    if (!objects.empty()) {
        auto table = json::FromJson<std::shared_ptr<MonsterLevelRewards>>(objects.front().Value);
        // Thrown before the assignment at the end, so a stored object without a table leaves the
        // cached rewards as they were.
        if (!table || table->MonsterLevelRewardSpecs.IsNull())
            throw std::runtime_error("The stored level rewards hold no reward table");
        for (const auto& [level, list] : table->MonsterLevelRewardSpecs)
            rewards.insert_or_assign(level, list);
    }
    *_monsterLevelRewards = std::move(rewards);
}

}  // namespace gorvane
