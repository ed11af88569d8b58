/*
 * Hands out ability records and effect assets by id for one login, caching both and releasing what
 * they hold when the login scope ends. The public loading methods pass shared_from_this into
 * static coroutines, so a load that is still waiting keeps the service alive. GetEffectDataAsync
 * looks in _effects first; LoadEffectDataAsync then joins a load listed in _effectOperations or
 * starts one. The coroutines that fill the caches check IsDisposed after their wait, because
 * OnScopeEnd may have emptied the maps in the meantime.
 */
#include "Gameplay/Abilities/AbilitySystem.h"

#include <algorithm>
#include <optional>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {
namespace {

// These names become part of the effect ids built by GetAbilityEffectId, so changing one also
// changes the asset key that is requested. AttributeIndexOf passes on only 0 to 5, so its results
// never reach the empty default.
std::string AttributeName(int index) {
    switch (index) {
        case 0:
            return "Speed";
        case 1:
            return "Power";
        case 2:
            return "Accuracy";
        case 3:
            return "Thrim";
        case 4:
            return "Strength";
        case 5:
            return "Health";
        default:
            return {};
    }
}

// The whole-number attribute index 0..5 of an effect record, if it has one.
std::optional<int> AttributeIndexOf(const AbilityEffectSpecDbo& record) {
    if (!record.AttributeIndex)
        return std::nullopt;
    const float value = *record.AttributeIndex;
    // The index arrives as a float, so it is cut to an int and compared back: 3.0 gives 3 and
    // passes, while 2.5 becomes 2, differs from 2.5 and yields no index.
    const int index = static_cast<int>(value);
    if (static_cast<float>(index) != value || index < 0 || index > 5)
        return std::nullopt;
    return index;
}

}  // namespace

std::shared_ptr<AbilitySystem> AbilitySystem::Create() {
    // The constructor is private, which rules out make_shared. Initialize runs only after a
    // shared_ptr owns the object, the state that shared_from_this requires.
    std::shared_ptr<AbilitySystem> system(new AbilitySystem());
    system->Initialize();
    return system;
}

void AbilitySystem::Initialize() {
    // This may find no database service yet; GetAbilityData repeats the lookup when the pointer is
    // still empty.
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    EndWith<LoginScope>();
    RegisterAs<IAbilityService>();
}

void AbilitySystem::OnScopeEnd() {
    auto content = content::ContentSystem::Current();
    // The releases come before the clears because they need the pointers and handles the maps
    // hold. A null entry, such as a failed effect load leaves in _effects, has nothing to release.
    for (const auto& [id, record] : _abilities)
        if (record)
            ReleaseRecord(*record);
    for (auto& [id, handle] : _effectOperations)
        handle.Release();
    if (content)
        for (const auto& [id, effect] : _effects)
            if (effect)
                content->ReleaseAsset(effect.get());
    _abilities.clear();
    _effectOperations.clear();
    _effects.clear();
}

// Gives back the icon and effect references of one record, skipping those that are not set. It is
// static and touches no cache, so GetAbilityData can also use it for a record that was never
// stored.
void AbilitySystem::ReleaseRecord(const AbilityReferences& record) {
    auto content = content::ContentSystem::Current();
    if (!content)
        return;
    if (record.NormalIconReference())
        content->ReleaseAsset(record.NormalIconReference().get());
    if (record.DeactivatedIconReference())
        content->ReleaseAsset(record.DeactivatedIconReference().get());
    if (record.VfxReference())
        content->ReleaseAsset(record.VfxReference().get());
}

tasks::Task<std::shared_ptr<AbilityReferences>> AbilitySystem::GetAbilityDataAsync(std::string id) {
    return GetAbilityData(shared_from_this(), std::move(id));
}

// The id and the service pointer are taken by value because a coroutine copies its parameters into
// its frame; a reference could dangle once the caller has moved on.
tasks::Task<std::shared_ptr<AbilityReferences>> AbilitySystem::GetAbilityData(
    std::shared_ptr<AbilitySystem> self, std::string id) {
    if (auto cached = self->_abilities.find(id); cached != self->_abilities.end())
        co_return cached->second;
    if (!self->_globalDatabaseService)
        self->_globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    std::optional<AbilityDbo> dbo;
    if (self->_globalDatabaseService) {
        if (auto abilities = self->_globalDatabaseService->FetchAbilities()) {
            if (auto found = abilities->find(id); found != abilities->end())
                dbo = found->second;
        }
    }
    // An unknown id is not cached, so the next request for it searches the catalogue again.
    if (!dbo) {
        log::Error("Error: Not found abilitiesDictionary id[{}]", id);
        co_return nullptr;
    }
    auto record = std::make_shared<AbilityReferences>(std::move(*dbo));
    tasks::Task<void> loading = record->LoadAssets();
    co_await loading;
    if (self->IsDisposed()) {
        // The login ended while loading: nothing is kept for it.
        ReleaseRecord(*record);
        co_return record;
    }
    // emplace leaves an existing entry alone. When a second request for the same id finishes
    // later, added is false and its own asset references are given back here, since OnScopeEnd
    // will only see the cached record.
    auto [slot, added] = self->_abilities.emplace(id, record);
    if (!added)
        ReleaseRecord(*record);
    co_return record;
}

// This is a list of exceptions: an id that is unknown still counts as having an asset, and its
// absence shows only when the load yields nothing.
bool AbilitySystem::HasEffectAsset(const std::string& id) {
    return id != "Especial" && id != "ConsumeBurn" && id != "NoEffect";
}

tasks::Task<std::shared_ptr<EffectData>> AbilitySystem::GetEffectDataAsync(std::string id) {
    if (auto cached = _effects.find(id); cached != _effects.end())
        return tasks::FromResult(cached->second);
    if (!HasEffectAsset(id))
        return tasks::FromResult(std::shared_ptr<EffectData>());
    return LoadEffectDataAsync(shared_from_this(), std::move(id));
}

tasks::Task<std::shared_ptr<EffectData>> AbilitySystem::LoadEffectDataAsync(
    std::shared_ptr<AbilitySystem> self, std::string id) {
    // A second caller waits on the load already running instead of starting another. It copies the
    // handle because the first caller erases the map entry when the load ends.
    if (auto running = self->_effectOperations.find(id); running != self->_effectOperations.end()) {
        content::Handle<EffectData> shared = running->second;
        while (!shared.IsDone())
            co_await tasks::NextFrame();
        co_return shared.Result();
    }
    auto content = content::ContentSystem::Current();
    if (!content)
        co_return nullptr;
    // The content key is the id plus the suffix, so "Burn" is requested as "BurnEffectData".
    content::Handle<EffectData> handle =
        content->TryLoadAssetAsync<EffectData>(id + std::string(EffectData::KeySuffix));
    self->_effectOperations.emplace(id, handle);
    while (!handle.IsDone())
        co_await tasks::NextFrame();
    // Only the entry holding this very handle is removed; OnScopeEnd may have cleared the map
    // during the wait, and an entry of another load must stay.
    if (auto running = self->_effectOperations.find(id);
        running != self->_effectOperations.end() && running->second == handle)
        self->_effectOperations.erase(running);
    std::shared_ptr<EffectData> asset = handle.Result();
    if (self->IsDisposed()) {
        handle.Release();
        co_return asset;
    }
    // PreloadEffects comes here without looking in _effects, so the id may be cached already. A
    // failed load stores a null entry too, and GetEffectDataAsync then answers none without trying
    // again.
    auto cached = self->_effects.find(id);
    if (cached == self->_effects.end()) {
        self->_effects.emplace(id, asset);
    } else if (cached->second != asset) {
        cached->second = asset;
    } else {
        // The same asset is cached already: this handle's reference is not needed.
        handle.Release();
    }
    if (!asset)
        handle.Release();
    co_return asset;
}

// The id depends on the effect's type. A negative modifier with index 0 gives "DebuffSpeed", a
// positive one with index 5 gives "BuffHealth", and a modifier without a usable index gives an
// empty id.
std::string AbilitySystem::GetAbilityEffectId(const AbilityEffectSpecDbo& record) {
    switch (record.Type) {
        case AbilityEffectType::AttributeModifier: {
            const auto index = AttributeIndexOf(record);
            if (!index)
                return {};
            return std::string(record.IsNegativeEffect ? "Debuff" : "Buff") + AttributeName(*index);
        }
        // The element's name comes first, so a weakness to Fire gives "FireWeakness"; without an
        // element only "Weakness" or "Strength" remains.
        case AbilityEffectType::ElementalWeakness:
        case AbilityEffectType::ElementalStrength: {
            const std::string genesis(record.Genesis ? json::EnumName(*record.Genesis)
                                                     : std::string_view{});
            log::Info("{}", genesis);
            return genesis +
                   (record.Type == AbilityEffectType::ElementalWeakness ? "Weakness" : "Strength");
        }
        default:
            return std::string(json::EnumName(record.Type));
    }
}

tasks::Task<void> AbilitySystem::SetupEffectsData(std::vector<AbilityEffectSpecDbo> records) {
    return PreloadEffects(shared_from_this(), std::move(records));
}

tasks::Task<void> AbilitySystem::PreloadEffects(std::shared_ptr<AbilitySystem> self,
                                                std::vector<AbilityEffectSpecDbo> records) {
    if (records.empty())
        co_return;
    // Failures end in the log and not with the caller, so a match can go on without preloaded
    // icons.
    try {
        std::vector<std::string> ids;
        // Several records can map to one id, so ids are gathered once each, in order of first
        // appearance, before any load is requested.
        for (const auto& record : records) {
            std::string id = self->GetAbilityEffectId(record);
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(std::move(id));
        }
        std::vector<tasks::Task<std::shared_ptr<EffectData>>> loads;
        for (const auto& id : ids)
            if (HasEffectAsset(id))
                loads.push_back(LoadEffectDataAsync(self, id));
        std::vector<std::shared_ptr<EffectData>> assets = co_await tasks::WhenAll(std::move(loads));
        log::Info("AbilitySystem:169 Preload all Effects done.");
        auto content = content::ContentSystem::Current();
        // The icons are loaded one after another, once all effect assets have arrived. The first
        // missing asset ends the loop, and the icons after it are not preloaded.
        for (const auto& asset : assets) {
            if (!asset)
                throw std::runtime_error("an effect asset could not be loaded");
            log::Info("AbilitySystem:175 Preloading sprite: {}", asset->name());
            if (!content)
                break;
            content::Handle<engine::Sprite> icon =
                content->LoadAssetAsync<engine::Sprite>(asset->IconReference());
            co_await icon;
        }
    } catch (const std::exception& failure) {
        log::Error("AbilitySystem:189 Error on Preloading Effect Sprites: [{}]", failure.what());
    }
}

}  // namespace gorvane
