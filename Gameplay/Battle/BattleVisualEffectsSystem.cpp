/*
 * Loads lists of effect template references from a data file and plays the item effect from the
 * first health reference. A play call releases the effect held so far, instantiates the template
 * on the bone, waits for it frame by frame, keeps it in _healthInstance, and activates it after
 * the delay. That field is the shared state: calls compare against it to see whether they are
 * still current, and the end of the scope releases what it holds.
 */
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"

#include <stdexcept>
#include <tuple>

#include "Gameplay/Battle/BattleDataFile.h"
#include "Gameplay/VFX/IVfxControllerService.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Json/Json.h"
#include "Platform/Render2D/ParticleSystem.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

namespace {

// Mirror of the JSON file; the strings in JsonMembers are the keys it is read by.
struct SettingsFile {
    json::List<json::Text> _attackReferences;
    json::List<json::Text> _damageReferences;
    json::List<json::Text> _healthReferences;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SettingsFile::_attackReferences, "_attackReferences"},
            json::Field{&SettingsFile::_damageReferences, "_damageReferences"},
            json::Field{&SettingsFile::_healthReferences, "_healthReferences"},
        };
    }
};

// Keeps the order of the keys, which matters because playback takes the front health reference.
std::vector<content::AssetReference> References(const json::List<json::Text>& keys) {
    std::vector<content::AssetReference> references;
    for (const auto& key : keys)
        references.emplace_back(key.Str());
    return references;
}

}  // namespace

std::shared_ptr<BattleVisualEffectsSettings> BattleVisualEffectsSettings::Load(
    const data::DataAssets& assets, std::string_view name) {
    const auto file = LoadBattleDataFile<SettingsFile>(assets, AssetType, name);
    // A null result is passed on; a system left without settings throws only when an item effect
    // is played.
    if (!file)
        return nullptr;
    auto settings = std::make_shared<BattleVisualEffectsSettings>();
    settings->SetName(std::string(name));
    settings->_attackReferences = References(file->_attackReferences);
    settings->_damageReferences = References(file->_damageReferences);
    settings->_healthReferences = References(file->_healthReferences);
    return settings;
}

void BattleVisualEffectsSystem::Setup() {
    RegisterAs<IBattleVisualEffectsService>();
    if (!_vfxControllerService)
        _vfxControllerService = services::GetService<IVfxControllerService>();
}

void BattleVisualEffectsSystem::OnScopeEnd() {
    ReleaseInstance();
}

void BattleVisualEffectsSystem::ReleaseInstance() {
    if (!_healthInstance)
        return;
    // The field is emptied before the release, so the instance is no longer current for a call
    // still waiting out its delay.
    auto instance = std::move(_healthInstance);
    _healthInstance.reset();
    auto content = content::ContentSystem::Current();
    // Destroys the object directly only when there is no content system or it did not accept the
    // release, and the object still exists.
    if (!(content && content->ReleaseInstance(instance.get())) && !instance->IsDestroyed())
        engine::GameObject::Destroy(instance);
}

tasks::Task<void> BattleVisualEffectsSystem::PlayItemEffectAsync(
    std::shared_ptr<engine::GameObject> sourceBone, std::shared_ptr<engine::GameObject>,
    bool flipSource, std::shared_ptr<ItemData>) {
    // Passing a shared pointer to the static coroutine keeps this system alive across its
    // suspensions.
    return PlayItemEffect(std::static_pointer_cast<BattleVisualEffectsSystem>(shared_from_this()),
                          std::move(sourceBone), flipSource);
}

tasks::Task<void> BattleVisualEffectsSystem::PlayItemEffect(
    std::shared_ptr<BattleVisualEffectsSystem> self, std::shared_ptr<engine::GameObject> sourceBone,
    bool flipSource) {
    // Runs before the checks, so the old effect goes away even if this call then throws.
    self->ReleaseInstance();
    if (!self->_settings || self->_settings->_healthReferences.empty())
        throw std::runtime_error("BattleVisualEffectsSystem has no item effect template");
    auto content = content::ContentSystem::Current();
    if (!content)
        throw std::runtime_error("BattleVisualEffectsSystem has no remote content");
    if (!sourceBone || sourceBone->IsDestroyed())
        throw std::invalid_argument("BattleVisualEffectsSystem needs the user's bone");
    // Made at the bone's own position, so it sits on the bone (local position zero).
    content::Handle<engine::GameObject> handle =
        content->InstantiateAsync(self->_settings->_healthReferences.front(),
                                  sourceBone->transform().position(), sourceBone.get());
    while (!handle.IsDone())
        co_await tasks::NextFrame();
    // Rethrown here, a load failure reaches whoever awaits the task.
    if (auto error = handle.OperationException())
        std::rethrow_exception(error);
    auto instance = handle.Result();
    if (!instance)
        throw std::runtime_error("BattleVisualEffectsSystem: the item effect was not made");
    // The scope may have ended during the load. OnScopeEnd could not see this instance, so it is
    // released here instead of being stored.
    if (self->IsDisposed()) {
        content->ReleaseInstance(instance.get());
        co_return;
    }
    self->_healthInstance = instance;
    if (auto renderer = instance->GetComponentInChildren<render2d::ParticleSystemRenderer>(true))
        renderer->flip = flipSource ? engine::Vector3{1, 1, 0} : engine::Vector3{0, 0, 0};
    // With the 150 ms default, a second use 100 ms into this wait releases the instance, and the
    // check below then fails.
    co_await tasks::Delay(self->_healthDelay);
    // A later call may have replaced (and released) this instance meanwhile: only the current one
    // is shown.
    if (!self->IsDisposed() && self->_healthInstance == instance && !instance->IsDestroyed())
        instance->SetActive(true);
}

}  // namespace gorvane
