/*
 * Creates monsters from a content template, dresses them from their records and announces them on
 * the event bus. The public spawn calls each fill a SpawnRequest and pass it to SpawnMonsterAsync,
 * which instantiates, dresses, records and announces in that order. Settings and spawn points must
 * be supplied through SetSpawnPointsAndSettings first, because the request builders read them at
 * once. Spawned monsters stay in a shared list until a later spawn prunes the dead ones or the
 * scope ends. Loading and dressing suspend, so code after them checks again what may have gone
 * meanwhile.
 */
#include "Gameplay/Monsters/MonsterSpawnSystem.h"

#include <stdexcept>

#include "Gameplay/Monsters/Monster.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

namespace {
// Gives null for a null pointer, another IMonster type, a destroyed monster or one without a game
// object, so callers need only one test before touching the object.
std::shared_ptr<Monster> AsMonster(const std::shared_ptr<IMonster>& monster) {
    auto object = std::dynamic_pointer_cast<Monster>(monster);
    return object && !object->IsDestroyed() && object->gameObject() ? object : nullptr;
}
}  // namespace

void MonsterSpawnSystem::Setup() {
    RegisterAs<IMonsterSpawnService>();
    if (services::ServiceLocator* locator = Locator()) {
        // The listener holds a weak pointer so that the registration does not keep this system
        // alive.
        std::weak_ptr<MonsterSpawnSystem> weak =
            std::static_pointer_cast<MonsterSpawnSystem>(shared_from_this());
        // Another spawn service taking the slot takes the spawn events too.
        Keep(locator->Listen<IMonsterSpawnService>(
            [weak](std::shared_ptr<IMonsterSpawnService>,
                   std::shared_ptr<IMonsterSpawnService> now) {
                auto system = weak.lock();
                // The cast to the interface makes both sides the same pointer type, so the
                // system's own registration is not mistaken for a replacement.
                if (system && now.get() != static_cast<IMonsterSpawnService*>(system.get()))
                    system->UnlockEvents();
            }));
    }
    if (services::EventBus* bus = Bus()) {
        _holdsLock = bus->Lock<MonsterSpawnedEvent>(Key());
        bus->Lock<LateMonsterSpawnedEvent>(Key());
        AddRelease([this] { UnlockEvents(); });
    }
}

// Reached both from the service listener and from the release step. Clearing _holdsLock first
// makes the second call do nothing.
void MonsterSpawnSystem::UnlockEvents() {
    services::EventBus* bus = Bus();
    if (!bus || !_holdsLock)
        return;
    _holdsLock = false;
    // The late event is unlocked only when unlocking the first one succeeds.
    if (bus->Unlock<MonsterSpawnedEvent>(Key()))
        bus->Unlock<LateMonsterSpawnedEvent>(Key());
}

void MonsterSpawnSystem::OnScopeEnd() {
    std::shared_ptr<content::ContentSystem> content = content::ContentSystem::Current();
    for (const auto& monster : _monsters)
        if (auto object = AsMonster(monster)) {
            // The content system gets the first chance to release the instance; plain destruction
            // is the fallback when there is no such system or it declines.
            if (!content || !content->ReleaseInstance(object->gameObject()))
                engine::GameObject::Destroy(object->gameObject());
        }
    _monsters.clear();
    _pictureMonsters.clear();
}

const MonsterSpawnSystemSettings& MonsterSpawnSystem::Settings(std::size_t index) const {
    // A negative index cast to size_t by a caller becomes huge, so this test rejects it as well.
    if (index >= _settings.size() || !_settings[index])
        throw std::out_of_range("The spawn system has no settings " + std::to_string(index));
    return *_settings[index];
}

std::vector<engine::Vector3> MonsterSpawnSystem::PositionsOf(
    const std::vector<std::shared_ptr<SpawnPoints>>& sets) {
    // Only the first set is used, so an empty list or a null first set throws.
    if (sets.empty() || !sets[0])
        throw std::out_of_range("The spawn system has no spawn points");
    std::vector<engine::Vector3> positions;
    // A null point becomes the origin instead of being skipped, which keeps later points at their
    // own indices.
    for (const auto& point : sets[0]->Points)
        positions.push_back(point ? point->transform().position() : engine::Vector3{});
    return positions;
}

// The request carries no record, so SpawnMonsterAsync skips the dressing; SetMonsterData can do it
// later.
tasks::Task<std::shared_ptr<IMonster>> MonsterSpawnSystem::SpawnMonster(int positionIndex) {
    SpawnRequest request;
    request.spawnIndex = positionIndex;
    request.positions = PositionsOf(_nearSpawnPoints);
    request.scale = Settings(0).NearMonsterScale;
    return SpawnMonsterAsync(std::move(request));
}

tasks::Task<std::shared_ptr<IMonster>> MonsterSpawnSystem::SpawnNearMonster(
    std::optional<MonsterDbo> dbo, int index, int layerOrder) {
    return SpawnMonsterAsync(BattleRequest(std::move(dbo), index, layerOrder, true));
}

tasks::Task<std::shared_ptr<IMonster>> MonsterSpawnSystem::SpawnFarMonster(
    std::optional<MonsterDbo> dbo, int index, int layerOrder) {
    return SpawnMonsterAsync(BattleRequest(std::move(dbo), index, layerOrder, false));
}

// The near flag picks the points, the scale and the side together. With near false the monster
// stands on a far point at FarMonsterScale, and Setup and SetData receive true for the side.
MonsterSpawnSystem::SpawnRequest MonsterSpawnSystem::BattleRequest(std::optional<MonsterDbo> dbo,
                                                                   int index, int layerOrder,
                                                                   bool near) const {
    SpawnRequest request;
    request.dbo = std::move(dbo);
    request.spawnIndex = index;
    request.belongsToLocalPlayer = near;
    request.positions = PositionsOf(near ? _nearSpawnPoints : _farSpawnPoints);
    request.sortingOrder = layerOrder;
    request.scale = near ? Settings(0).NearMonsterScale : Settings(0).FarMonsterScale;
    request.isInBattle = true;
    return request;
}

tasks::Task<std::shared_ptr<IMonster>> MonsterSpawnSystem::SpawnMonsterToTakePicture() {
    SpawnRequest request;
    // With just one position, any spawnIndex resolves to entry 0.
    request.positions = {{static_cast<float>(OutOfBoundsX), static_cast<float>(OutOfBoundsY), 0}};
    request.scale = Settings(0).NearMonsterScale;
    request.forPicture = true;
    return SpawnMonsterAsync(std::move(request));
}

tasks::Task<std::shared_ptr<IMonster>> MonsterSpawnSystem::SpawnMonsterAsync(SpawnRequest request) {
    log::Info("SpawnSystem - SpawnMonsterAsync - monster spawn call in loading scene");
    // An index outside the list falls back to 0 instead of failing: with three points, both -1 and
    // 7 use the first.
    const std::size_t position =
        request.spawnIndex >= 0 &&
                static_cast<std::size_t>(request.spawnIndex) < request.positions.size()
            ? static_cast<std::size_t>(request.spawnIndex)
            : 0;
    // Must precede the indexing below, since the fallback 0 is out of range for an empty list.
    if (request.positions.empty())
        throw std::out_of_range("The spawn points are empty");
    const content::AssetReference templateReference =
        Settings(static_cast<std::size_t>(request.settingsIndex)).MonsterTemplateReference;
    std::shared_ptr<content::ContentSystem> content = content::ContentSystem::Current();
    if (!content)
        throw std::logic_error("No content system is installed");
    content::Handle<engine::GameObject> handle =
        content->InstantiateAsync(templateReference, request.positions[position]);
    // Polls once per frame until the load ends; a failed load is then rethrown to whoever awaits
    // this task.
    while (!handle.IsDone())
        co_await tasks::NextFrame();
    if (auto error = handle.OperationException())
        std::rethrow_exception(error);
    std::shared_ptr<engine::GameObject> object = handle.Result();
    std::shared_ptr<Monster> monster = object ? object->GetComponent<Monster>() : nullptr;
    // Callers must expect a null result when the instance has no Monster component.
    if (!monster)
        co_return nullptr;
    monster->Setup(request.scale, !request.belongsToLocalPlayer);
    // The request is held by value in the coroutine, so the record stays alive while the dressing
    // is awaited.
    if (request.dbo) {
        tasks::Task<void> dressing = monster->SetData(*request.dbo, !request.belongsToLocalPlayer,
                                                      request.sortingOrder, request.isInBattle);
        co_await dressing;
    }
    // Monsters destroyed with their scenes are let go here, so a long session keeps only the
    // live ones (and not every battle's objects).
    std::erase_if(_monsters,
                  [](const std::shared_ptr<IMonster>& spawned) { return !AsMonster(spawned); });
    _monsters.push_back(monster);
    // Picture monsters return before the events, so listeners never hear of them. Their animator
    // is switched off, which holds the pose still.
    if (request.forPicture) {
        _pictureMonsters.push_back(monster);
        if (auto animator = monster->GetComponent<render2d::Animator>())
            animator->SetEnabled(false);
        co_return monster;
    }
    // The system may have been disposed during the awaits above; the monster is still returned,
    // but nothing is raised. Otherwise the late event follows the first one, with the same
    // arguments.
    if (!IsDisposed()) {
        Raise(MonsterSpawnedEvent(monster, request.spawnIndex, request.belongsToLocalPlayer));
        Raise(LateMonsterSpawnedEvent(monster, request.spawnIndex, request.belongsToLocalPlayer));
    }
    co_return monster;
}

bool MonsterSpawnSystem::IsPictureMonster(const std::shared_ptr<IMonster>& monster) const {
    // An expired entry locks to null, so without the expired test a null argument would match it.
    for (const auto& picture : _pictureMonsters)
        if (!picture.expired() && picture.lock() == monster)
            return true;
    return false;
}

// Dresses an existing monster with fixed non-battle arguments; the last parameter is ignored.
tasks::Task<void> MonsterSpawnSystem::SetMonsterData(std::shared_ptr<IMonster> monster,
                                                     MonsterDbo dbo, bool) {
    std::shared_ptr<Monster> object = AsMonster(monster);
    if (!object)
        co_return;
    tasks::Task<void> dressing = object->SetData(dbo, false, 0, false);
    co_await dressing;
    // Checked again because the monster can be destroyed while the dressing is awaited.
    if (object->IsDestroyed() || !object->gameObject())
        co_return;
    auto animator = object->GetComponent<render2d::Animator>();
    // The BlackMonster id keeps its animator off; other ids start NoMovementState and then enable
    // it.
    if (dbo.NftId.Str() != BlackMonster) {
        if (animator) {
            animator->Play(NoMovementState);
            animator->SetEnabled(true);
        }
    } else if (animator) {
        animator->SetEnabled(false);
    }
    // An empty NftId hides the object, and a later call with a filled one shows it again.
    object->gameObject()->SetActive(!dbo.NftId.Str().empty());
}

// Walks only the canvas list; _monsters is left as it is.
tasks::Task<void> MonsterSpawnSystem::DestroyAllMonsters() {
    for (int i = 0; i < static_cast<int>(_spawnCanvasNearMonsters.size()); ++i)
        if (auto object = AsMonster(_spawnCanvasNearMonsters[i]))
            engine::GameObject::Destroy(object->gameObject());
    _spawnCanvasNearMonsters.clear();
    co_return;
}

void MonsterSpawnSystem::SetSpawnPointsAndSettings(
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
    std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
    std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) {
    _settings = std::move(settings);
    _nearSpawnPoints = std::move(nearSpawnPoints);
    _farSpawnPoints = std::move(farSpawnPoints);
}

void MonsterSpawnSystem::UpdateMonsterTransform(const std::shared_ptr<IMonster>& monster,
                                                int settingsIndex, int positionIndex) {
    std::shared_ptr<Monster> object = AsMonster(monster);
    if (!object)
        return;
    const std::vector<engine::Vector3> positions = PositionsOf(_nearSpawnPoints);
    // Unlike spawning, a bad index throws here instead of falling back to the first point.
    if (positionIndex < 0 || static_cast<std::size_t>(positionIndex) >= positions.size())
        throw std::out_of_range("No near spawn point " + std::to_string(positionIndex));
    object->transform().SetPosition(positions[static_cast<std::size_t>(positionIndex)]);
    object->transform().localScale =
        Settings(static_cast<std::size_t>(settingsIndex)).NearMonsterScale;
}

// The entry stays in _monsters until a later spawn prunes it or the scope ends.
void MonsterSpawnSystem::RemoveMonster(const std::shared_ptr<IMonster>& monster) {
    std::shared_ptr<Monster> object = AsMonster(monster);
    if (!object)
        return;
    engine::GameObject::Destroy(object->gameObject());
}

}  // namespace gorvane
