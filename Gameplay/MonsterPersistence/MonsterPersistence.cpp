/*
 * Keeps the roster, battle team and spawned monsters in memory and ties them to the data services
 * and the spawn service. Setup fetches those services and subscribes to events; the events then
 * drive reloads, clean-up and logout. Reloads change the roster first, and the battle team is
 * filled from it by id. Positions index the roster's order, while spawned monster 0 is the one
 * that shows the selected record. Many calls start asynchronous work without waiting, so a
 * returned monster may not be dressed yet.
 */
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"

#include <exception>
#include <stdexcept>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Payloads/IdPayload.h"
#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

tasks::Task<void> MonsterPersistence::SetupAsync() {
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    _monsterIndex = 0;

    _userDatabaseService = services::GetService<IMonsterRosterData>();
    _battleTeamData = services::GetService<IBattleTeamData>();
    // Both data services and the event bus must exist before setup. If one is missing, setup ends
    // before registering, so the roster cannot be found through its interface and hears no events.
    if (!Bus() || !_userDatabaseService || !_battleTeamData)
        co_return;

    RegisterAs<IMonsterPersistence>();
    // The event brings no records, and the handler ignores its list argument, so an empty one is
    // passed. The merge is not awaited: the publisher continues before the roster has changed.
    ListenWith<MonstersChangedEvent>([](MonsterPersistence& self, const MonstersChangedEvent&) {
        self.HandleUpdateMonsters({}).Forget();
    });
    ListenWith<MonsterCompleteReloadEvent>(
        [](MonsterPersistence& self, const MonsterCompleteReloadEvent&) {
            self.CompleteReload().Forget();
        });
    Listen<AfterLeaveMatchEvent>(&MonsterPersistence::RemoveBattleMonsters);
    // A match handed over to a rejoin spawns its monsters again.
    Listen<MatchRejoinNeededEvent>(&MonsterPersistence::RemoveBattleMonsters);
    Listen<LogoutEvent>(&MonsterPersistence::HandleLogout);
    ListenWith<RemoveMonsterEvent>([](MonsterPersistence& self, const RemoveMonsterEvent& e) {
        self.ClearLobbySlot(e.Index);
    });

    // The list may be null, which leaves no favourites. The entries are copied, so
    // CheckMonsterIsFavorite answers from this snapshot.
    _monstersFavorites.clear();
    if (auto favorites = _userDatabaseService->FetchFavoritesMonsters())
        _monstersFavorites.assign(favorites->begin(), favorites->end());

    if (auto spawn = services::GetService<IMonsterSpawnService>()) {
        TakeSpawnService(std::move(spawn));
    } else if (services::ServiceLocator* locator = Locator()) {
        // A spawn service registered later is kept; no monster is spawned for it.
        std::weak_ptr<MonsterPersistence> weak =
            std::dynamic_pointer_cast<MonsterPersistence>(shared_from_this());
        Keep(locator->Listen<IMonsterSpawnService>(
            [weak](std::shared_ptr<IMonsterSpawnService>,
                   std::shared_ptr<IMonsterSpawnService> now) {
                // The listener holds the roster weakly, so it does not keep it alive, and a
                // disposed roster ignores a late registration. A null `now` is ignored too,
                // leaving the previous reference in place.
                auto roster = weak.lock();
                if (roster && !roster->IsDisposed() && now)
                    roster->TakeSpawnService(std::move(now));
            }));
    }
}

void MonsterPersistence::TakeSpawnService(std::shared_ptr<IMonsterSpawnService> service) {
    // Held weakly: the roster does not extend the service's life, so each use goes through
    // SpawnService and must handle null.
    _monsterSpawnService = service;
}

std::shared_ptr<IMonsterSpawnService> MonsterPersistence::SpawnService() const {
    auto service = _monsterSpawnService.lock();
    // A service can still be referenced after its engine object was destroyed. Treating that like
    // a missing one keeps callers from using a dead object.
    return engine::IsNullOrDestroyed(service) ? nullptr : service;
}

// Spawned monsters go first, from last to first, through the spawn service; then the roster is
// disposed, and its scene object is destroyed last.
void MonsterPersistence::HandleLogout() {
    if (auto spawn = SpawnService())
        for (auto it = _spawnedMonsters.rbegin(); it != _spawnedMonsters.rend(); ++it)
            spawn->RemoveMonster(*it);
    Dispose();
    if (engine::GameObject* object = gameObject())
        engine::GameObject::Destroy(object);
}

bool MonsterPersistence::CheckMonsterIsFavorite(const std::string& id) const {
    if (id.empty())
        return false;
    for (const auto& favorite : _monstersFavorites)
        if (favorite.Id.Str() == id)
            return true;
    return false;
}

std::vector<MonsterDbo> MonsterPersistence::MonsterDboList() const {
    std::vector<MonsterDbo> list;
    list.reserve(_monsterDboDictionary.size());
    for (const auto& entry : _monsterDboDictionary)
        list.push_back(entry.second);
    return list;
}

// Does no range check: `position` must be below the roster size. The record is returned by value,
// so it stays usable when the roster is later cleared or changed.
MonsterDbo MonsterPersistence::RecordAt(std::size_t position) const {
    return (_monsterDboDictionary.begin() + static_cast<std::ptrdiff_t>(position))->second;
}

MonsterDbo MonsterPersistence::GetCurrentIndexMonsterDbo() const {
    if (_monsterDboDictionary.empty())
        return MonsterDbo{};
    // A full reload can leave fewer monsters while the selected position stays as it was. With
    // position 5 and three monsters this gives record 0, without changing the stored position.
    std::size_t index = static_cast<std::size_t>(_monsterIndex);
    if (_monsterIndex < 0 || index >= _monsterDboDictionary.size())
        index = 0;
    return RecordAt(index);
}

std::shared_ptr<IMonster> MonsterPersistence::GetCurrentIndexImonster() {
    if (_spawnedMonsters.empty())
        return nullptr;
    // The dressing is started and not awaited, so the caller gets the monster at once. Without a
    // spawn service the monster is returned with its present look.
    if (auto spawn = SpawnService())
        spawn->SetMonsterData(_spawnedMonsters[0], GetCurrentIndexMonsterDbo()).Forget();
    return _spawnedMonsters[0];
}

std::shared_ptr<IMonster> MonsterPersistence::SetMonsterIndex(int value) {
    const int count = static_cast<int>(_monsterDboDictionary.size());
    // The upper bound is applied before the lower one, so an empty roster works: the count 0 turns
    // any positive value into -1, and the next test lifts that to 0.
    if (value > count - 1)
        value = count - 1;
    if (value < 0)
        value = 0;
    _monsterIndex = value;
    // Fires even when the position did not change, and before monster 0 is dressed with the new
    // record.
    _onIndexChanged.Invoke(value);
    return GetCurrentIndexImonster();
}

std::shared_ptr<IMonster> MonsterPersistence::HandleSelectLeftButtonClick(
    const std::shared_ptr<IMonster>&) {
    const int count = static_cast<int>(_monsterDboDictionary.size());
    // The passed monster plays no part. With four monsters, position 0 goes to 3; with none, the
    // -1 computed here becomes 0 in SetMonsterIndex.
    return SetMonsterIndex(_monsterIndex <= 0 ? count - 1 : _monsterIndex - 1);
}

std::shared_ptr<IMonster> MonsterPersistence::HandleSelectRightButtonClick(
    const std::shared_ptr<IMonster>&) {
    const int count = static_cast<int>(_monsterDboDictionary.size());
    // With four monsters, position 3 goes to 0. A position left beyond the end by a smaller roster
    // also wraps to 0.
    return SetMonsterIndex(_monsterIndex >= count - 1 ? 0 : _monsterIndex + 1);
}

tasks::Task<bool> MonsterPersistence::UpdateMonstersDbo(bool optimize) {
    // Emptied before the fetch, so readers see an empty roster while it runs, and it stays empty
    // when the fetch fails.
    _monsterDboDictionary.clear();
    std::shared_ptr<IMonsterRosterData> database = _userDatabaseService;
    if (!database)
        throw std::logic_error("The roster was not set up with a player data service");
    tasks::Task<IMonsterRosterData::ReadOnlyList<MonsterDbo>> fetch =
        database->FirstLoadFetchMonstersAsync(false);
    auto monsters = co_await fetch;
    if (monsters)
        for (const auto& monster : *monsters) {
            const std::string key = monster.NftId.Str();
            // Without this test a later record with the same id would replace the first, as it
            // does in HandleUpdateMonsters.
            if (!_monsterDboDictionary.contains(key))
                _monsterDboDictionary.insert_or_assign(key, monster);
        }
    // The local reference keeps the service object alive across the awaits below.
    std::shared_ptr<IMonsterSpawnService> spawn = SpawnService();
    if (spawn) {
        tasks::Task<void> destroyAll = spawn->DestroyAllMonsters();
        co_await destroyAll;
        // `optimize` adds just this dressing of monster 0; the roster and team load the same way
        // without it. It comes after the roster is filled because it reads the selected record.
        if (optimize && !_spawnedMonsters.empty()) {
            std::shared_ptr<IMonster> first = _spawnedMonsters[0];
            tasks::Task<void> dressing = spawn->SetMonsterData(first, GetCurrentIndexMonsterDbo());
            co_await dressing;
        }
    }
    // Must follow the roster load: an id that is not found in the roster empties its slot.
    tasks::Task<void> team = FillLastBattleTeam();
    co_await team;
    co_return true;
}

tasks::Task<void> MonsterPersistence::HandleUpdateMonsters(std::vector<MonsterDbo>) {
    std::shared_ptr<IMonsterRosterData> database = _userDatabaseService;
    if (!database)
        co_return;
    tasks::Task<IMonsterRosterData::ReadOnlyList<MonsterDbo>> fetch =
        database->FirstLoadFetchMonstersAsync(false);
    auto monsters = co_await fetch;
    // A null answer changes nothing. With a roster of A and B and an answer of B and C, A stays, B
    // is replaced at its position and C is appended, so existing positions remain valid.
    if (monsters)
        for (const auto& monster : *monsters)
            _monsterDboDictionary.insert_or_assign(monster.NftId.Str(), monster);
}

tasks::Task<void> MonsterPersistence::CompleteReload() {
    // Passing true also dresses spawned monster 0 again with the reloaded record.
    tasks::Task<bool> reload = UpdateMonstersDbo(true);
    co_await reload;
    FillLastBattleTeam().Forget();
}

tasks::Task<void> MonsterPersistence::FillLastBattleTeam() {
    std::shared_ptr<IBattleTeamData> database = _battleTeamData;
    tasks::Task<GetLastBattleTeamResponse> call = database->GetLastBattleTeamRpc();
    GetLastBattleTeamResponse answer = co_await call;
    // An unsuccessful answer leaves the current team untouched.
    if (!answer.Success)
        co_return;
    std::size_t slot = 0;
    for (const auto& id : answer.Monsters) {
        // Ids past the third have no slot to go to.
        if (slot >= _monsterBattleTeam.size())
            break;
        const std::string key = id.Str();
        // The slot advances for unknown ids as well, so the others keep their places. Starting
        // from an empty team, an answer of A, X, C with X not in the roster gives A, empty, C. An
        // answer with two ids does not touch the third slot.
        const MonsterDbo* record = _monsterDboDictionary.TryGet(key);
        if (record) {
            bool inTeam = false;
            // Checks the live team, including slots written earlier in this loop, so one monster
            // is not put into two slots: for A, A the second slot is left as it was.
            for (const auto& member : _monsterBattleTeam)
                inTeam = inTeam || (!member.NftId.Str().empty() && member.NftId.Str() == key);
            if (!inTeam) {
                _monsterBattleTeam[slot] = *record;
                _onTeamMembersChange.Invoke(static_cast<std::int32_t>(slot));
            }
        } else {
            _monsterBattleTeam[slot] = MonsterDbo{};
            _onTeamMembersChange.Invoke(static_cast<std::int32_t>(slot));
        }
        ++slot;
    }
}

void MonsterPersistence::UpdateDefaultIndexMonster(const std::string& monsterId) {
    int position = 0;
    int i = 0;
    for (const auto& entry : _monsterDboDictionary) {
        if (entry.second.NftId.Str() == monsterId) {
            position = i;
            break;
        }
        ++i;
    }
    // With no match the position is still 0. The selection is set directly here, so OnIndexChanged
    // does not fire and monster 0 is not dressed again.
    _defaultMonsterIndex = position;
    _monsterIndex = position;
    // RecordAt needs at least one record, so an empty roster stops here and the server is not
    // told.
    if (_monsterDboDictionary.empty() || !_userDatabaseService)
        return;
    IdPayload payload;
    // Takes the id from the chosen record, not from the argument: when `monsterId` is unknown the
    // server gets the id at position 0.
    payload.Id = RecordAt(static_cast<std::size_t>(position)).NftId;
    _userDatabaseService->SetDefaultMonsterAsync(std::move(payload)).Forget();
}

void MonsterPersistence::UpdateMonsterSelectedTeam(const MonsterDbo& monster, int position) {
    if (position < 0 || position >= static_cast<int>(_monsterBattleTeam.size()))
        return;
    // Handled before the duplicate scan, in which an empty id would match an already empty slot
    // and return without notifying.
    if (monster.NftId.Str().empty()) {
        _monsterBattleTeam[static_cast<std::size_t>(position)] = MonsterDbo{};
    } else {
        // The scan includes the target slot, so putting a monster into the slot it already holds
        // neither refreshes its record nor fires the event.
        for (const auto& member : _monsterBattleTeam)
            if (member.NftId.Str() == monster.NftId.Str())
                return;
        _monsterBattleTeam[static_cast<std::size_t>(position)] = monster;
    }
    _onTeamMembersChange.Invoke(position);
}

tasks::Task<void> MonsterPersistence::UpdateSingleMonster(std::string monsterId) {
    // Moves to the main thread before touching the members, so a call made on another thread does
    // not read them there.
    co_await tasks::SwitchToMainThread();
    std::shared_ptr<IMonsterRosterData> database = _userDatabaseService;
    if (!database)
        co_return;
    tasks::Task<MonsterDbo> fetch = database->FetchSingleMonstersAsync(std::move(monsterId), true);
    MonsterDbo record = co_await fetch;
    const std::string key = record.NftId.Str();
    // Looks up the id of the returned record and replaces it in place. A monster that is not in
    // the roster is dropped instead of appended, so a single refresh does not make the roster
    // longer.
    if (_monsterDboDictionary.contains(key))
        _monsterDboDictionary.insert_or_assign(key, record);
}

tasks::Task<void> MonsterPersistence::UpdateResetDnaMonster(MonsterDbo monsterDbo) {
    std::shared_ptr<IMonsterRosterData> database = _userDatabaseService;
    if (!database)
        throw std::logic_error("The roster was not set up with a player data service");
    tasks::Task<std::vector<MonsterDbo>> call = database->SetupMonstersBodyDbo({monsterDbo});
    std::vector<MonsterDbo> records = co_await call;
    // Taking front() of an empty vector is undefined, so an empty answer fails the task here.
    if (records.empty())
        throw std::runtime_error("The player data service gave no record");
    // Tested after the await because the roster may have been reloaded in the meantime; a monster
    // no longer in it is not brought back.
    if (_monsterDboDictionary.contains(monsterDbo.NftId.Str()))
        _monsterDboDictionary.insert_or_assign(records.front().NftId.Str(), records.front());
}

// Reuses spawned monsters before making new ones. Three spawned and two records remove the last
// and dress two; one spawned and three records dress one and spawn positions 1 and 2. `monsterDbo`
// is a reference used across awaits, so the caller must keep the vector alive and its size
// unchanged until the task ends.
tasks::Task<IMonsterPersistence::MonsterList> MonsterPersistence::SpawnTheMonsters(
    std::vector<MonsterDbo>& monsterDbo,
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
    std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
    std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) {
    std::shared_ptr<IMonsterSpawnService> spawn = SpawnService();
    if (!spawn)
        throw std::logic_error("No monster spawn service is registered");
    const std::size_t n = monsterDbo.size();
    spawn->SetSpawnPointsAndSettings(std::move(settings), std::move(nearSpawnPoints),
                                     std::move(farSpawnPoints));
    while (_spawnedMonsters.size() > n) {
        spawn->RemoveMonster(_spawnedMonsters.back());
        _spawnedMonsters.pop_back();
    }
    for (std::size_t i = 0; i < _spawnedMonsters.size(); ++i) {
        // A record without an id counts as empty. Resetting it, in the caller's own vector, keeps
        // its leftover fields from being shown.
        if (monsterDbo[i].NftId.Str().empty())
            monsterDbo[i] = MonsterDbo{};
        std::shared_ptr<IMonster> monster = _spawnedMonsters[i];
        tasks::Task<void> dressing = spawn->SetMonsterData(monster, monsterDbo[i]);
        co_await dressing;
        // A reused monster may stand at a point of the previous screen, so it is placed again once
        // the new points are set.
        spawn->UpdateMonsterTransform(monster, 0, static_cast<int>(i));
    }
    // Fixed before the loop because the list grows inside it; using the live size would skip
    // records.
    const std::size_t s = _spawnedMonsters.size();
    for (std::size_t j = 0; s + j < n; ++j) {
        tasks::Task<std::shared_ptr<IMonster>> spawning =
            spawn->SpawnMonster(static_cast<int>(s + j));
        std::shared_ptr<IMonster> monster = co_await spawning;
        // Listed before it is dressed, so if the dressing fails the monster is still known and a
        // later layout can reuse or remove it.
        _spawnedMonsters.push_back(monster);
        tasks::Task<void> dressing = spawn->SetMonsterData(monster, monsterDbo[s + j]);
        co_await dressing;
    }
    co_return _spawnedMonsters;
}

std::shared_ptr<IMonster> MonsterPersistence::SetupMonster(const MonsterDbo& monsterDbo) {
    if (_spawnedMonsters.empty())
        return nullptr;
    // Shows the given record on monster 0 without moving the selected position;
    // GetCurrentIndexImonster puts the selected one back.
    if (auto spawn = SpawnService())
        spawn->SetMonsterData(_spawnedMonsters[0], monsterDbo).Forget();
    return _spawnedMonsters[0];
}

tasks::Task<std::shared_ptr<IMonster>> MonsterPersistence::SpawnMonstersInBattleAsync(
    bool isNear, MonsterDbo monsterDbo, int monsterIndex, int monsterLayerIndex) {
    std::shared_ptr<IMonsterSpawnService> spawn = SpawnService();
    if (!spawn)
        throw std::logic_error("No monster spawn service is registered");
    tasks::Task<std::shared_ptr<IMonster>> spawning =
        isNear ? spawn->SpawnNearMonster(monsterDbo, monsterIndex, monsterLayerIndex)
               : spawn->SpawnFarMonster(monsterDbo, monsterIndex, monsterLayerIndex);
    std::shared_ptr<IMonster> monster = co_await spawning;
    // Recorded once the spawn has succeeded, which is how RemoveBattleMonsters finds it; a failed
    // spawn adds nothing.
    _monstersInBattle.push_back(monster);
    co_return monster;
}

tasks::Task<std::shared_ptr<IMonster>> MonsterPersistence::SpawnMonsterToTakePicture() {
    std::shared_ptr<IMonsterSpawnService> spawn = SpawnService();
    if (!spawn)
        throw std::logic_error("No monster spawn service is registered");
    tasks::Task<std::shared_ptr<IMonster>> spawning = spawn->SpawnMonsterToTakePicture();
    std::shared_ptr<IMonster> monster = co_await spawning;
    // Kept apart from the battle list, but RemoveBattleMonsters removes it as well.
    _pictureMonster = monster;
    co_return monster;
}

void MonsterPersistence::SetupBattle() {
    RemoveBattleMonsters();
}

void MonsterPersistence::RemoveBattleMonsters() {
    std::shared_ptr<IMonsterSpawnService> spawn = SpawnService();
    // The battle list and the picture monster have separate try blocks, so a failure in the first
    // does not stop the second. Standard exceptions end as log lines, so event publishers and
    // SetupBattle do not see them. The list is cleared after all removals succeeded.
    try {
        if (!spawn)
            throw std::logic_error("No monster spawn service is registered");
        for (const auto& monster : _monstersInBattle)
            if (monster)
                spawn->RemoveMonster(monster);
        _monstersInBattle.clear();
    } catch (const std::exception& e) {
        log::Info(std::string("file: MonsterPersistence:120 RemoveMonstersFromBattle ex: ") +
                  e.what());
    }
    if (!_pictureMonster)
        return;
    try {
        if (!spawn)
            throw std::logic_error("No monster spawn service is registered");
        // The pointer is not reset after a removal, so a later call can meet a monster that is
        // already destroyed; this test keeps it from being removed again.
        if (engine::IsNullOrDestroyed(_pictureMonster))
            throw std::logic_error("The picture monster was already destroyed");
        spawn->RemoveMonster(_pictureMonster);
    } catch (const std::exception& e) {
        log::Info(std::string("file: MonsterPersistence:132 RemovePictureMonster ex: ") + e.what());
    }
}

void MonsterPersistence::ClearLobbySlot(int index) {
    // The spawned list and the team have separate bounds. With one spawned monster, index 2 skips
    // the dressing but still empties team slot 2; an index outside the team is dropped by
    // UpdateMonsterSelectedTeam.
    if (index >= 0 && static_cast<std::size_t>(index) < _spawnedMonsters.size())
        if (auto spawn = SpawnService())
            spawn->SetMonsterData(_spawnedMonsters[static_cast<std::size_t>(index)], MonsterDbo{})
                .Forget();
    UpdateMonsterSelectedTeam(MonsterDbo{}, index);
}

}  // namespace gorvane
