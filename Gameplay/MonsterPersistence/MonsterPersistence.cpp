#include "Gameplay/MonsterPersistence/MonsterPersistence.h"

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

tasks::Task<void> MonsterPersistence::SetupAsync() {
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    _monsterIndex = 0;

    _userDatabaseService = services::GetService<IUserDatabaseService>();
    if (!Bus() || !_userDatabaseService)
        co_return;

    RegisterAs<IMonsterPersistence>();
    ListenWith<MonstersChangedEvent>([](MonsterPersistence& roster, const MonstersChangedEvent&) {
        roster.HandleUpdateMonsters({}).Forget();
    });
    ListenWith<MonsterCompleteReloadEvent>(
        [](MonsterPersistence& roster, const MonsterCompleteReloadEvent&) {
            roster.CompleteReload().Forget();
        });
    Listen<LogoutEvent>(&MonsterPersistence::HandleLogout);

    _monstersFavorites.clear();
    if (auto favorites = _userDatabaseService->FetchFavoritesMonsters())
        _monstersFavorites.assign(favorites->begin(), favorites->end());
}

void MonsterPersistence::HandleLogout() {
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

MonsterDbo MonsterPersistence::GetCurrentIndexMonsterDbo() const {
    if (_monsterDboDictionary.empty())
        return MonsterDbo{};
    std::size_t index = static_cast<std::size_t>(_monsterIndex);
    if (_monsterIndex < 0 || index >= _monsterDboDictionary.size())
        index = 0;
    return (_monsterDboDictionary.begin() + static_cast<std::ptrdiff_t>(index))->second;
}

namespace {
// Until monsters are spawned into scenes, the current monster is its record.
class RecordMonster : public IMonster {
public:
    explicit RecordMonster(std::string nftId) : _nftId(std::move(nftId)) {}
    std::string nftId() const override { return _nftId; }

private:
    std::string _nftId;
};
}  // namespace

std::shared_ptr<IMonster> MonsterPersistence::GetCurrentIndexImonster() {
    if (_monsterDboDictionary.empty())
        return nullptr;
    return std::make_shared<RecordMonster>(GetCurrentIndexMonsterDbo().NftId.Str());
}

tasks::Task<bool> MonsterPersistence::UpdateMonstersDbo(bool) {
    _monsterDboDictionary.clear();
    std::shared_ptr<IUserDatabaseService> database = _userDatabaseService;
    if (!database)
        throw std::logic_error("The roster was not set up with a player data service");
    auto monsters = co_await database->FirstLoadFetchMonstersAsync(false);
    if (monsters)
        for (const auto& monster : *monsters) {
            const std::string key = monster.NftId.Str();
            if (!_monsterDboDictionary.contains(key))
                _monsterDboDictionary.insert_or_assign(key, monster);
        }
    co_await FillLastBattleTeam();
    co_return true;
}

tasks::Task<void> MonsterPersistence::HandleUpdateMonsters(std::vector<MonsterDbo>) {
    std::shared_ptr<IUserDatabaseService> database = _userDatabaseService;
    if (!database)
        co_return;
    auto monsters = co_await database->FirstLoadFetchMonstersAsync(false);
    if (monsters)
        for (const auto& monster : *monsters)
            _monsterDboDictionary.insert_or_assign(monster.NftId.Str(), monster);
}

tasks::Task<void> MonsterPersistence::CompleteReload() {
    co_await UpdateMonstersDbo(true);
    FillLastBattleTeam().Forget();
}

tasks::Task<void> MonsterPersistence::FillLastBattleTeam() {
    std::shared_ptr<IUserDatabaseService> database = _userDatabaseService;
    GetLastBattleTeamResponse answer = co_await database->GetLastBattleTeamRpc();
    if (!answer.Success)
        co_return;
    std::size_t slot = 0;
    for (const auto& id : answer.Monsters) {
        // Ids past the third have no slot to go to.
        if (slot >= _monsterBattleTeam.size())
            break;
        const std::string key = id.Str();
        const MonsterDbo* record = _monsterDboDictionary.TryGet(key);
        if (record) {
            bool inTeam = false;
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

}  // namespace gorvane
