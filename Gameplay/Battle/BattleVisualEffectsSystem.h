#pragma once
// The effect that marks an item use in battle (IBattleVisualEffectsService): one designer-set
// particle effect placed on the user's bone and shown 150 ms after it was made. At most one
// exists; each use replaces the previous one, which is released. A scene system of the battle
// scene, registered while it lives. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "Gameplay/Items/ItemData.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

namespace data {
class DataAssets;
}

class IVfxControllerService;

class IBattleVisualEffectsService {
public:
    virtual ~IBattleVisualEffectsService() = default;
    // Shows the item effect on `sourceBone` (mirrored on x and y when `flipSource`). The target
    // bone and the item are not used: every item shows the same effect, on its user. Fails when
    // there is no effect template or it cannot be made.
    virtual tasks::Task<void> PlayItemEffectAsync(std::shared_ptr<engine::GameObject> sourceBone,
                                                  std::shared_ptr<engine::GameObject> targetBone,
                                                  bool flipSource,
                                                  std::shared_ptr<ItemData> itemData) = 0;
};

// Editor-set: effect template references; only the first health reference is used.
class BattleVisualEffectsSettings : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "BattleVisualEffectsSettings";

    std::vector<content::AssetReference> _attackReferences;
    std::vector<content::AssetReference> _damageReferences;
    std::vector<content::AssetReference> _healthReferences;

    // data/BattleVisualEffectsSettings/<name>.json: {"_attackReferences": ["<key>", ...],
    // "_damageReferences": [...], "_healthReferences": [...]}. None (and an error line) when it
    // is missing or not valid.
    static std::shared_ptr<BattleVisualEffectsSettings> Load(const data::DataAssets& assets,
                                                             std::string_view name);
};

class BattleVisualEffectsSystem : public SceneSystem,
                                  public IBattleVisualEffectsService,
                                  public services::ScopedService<BattleVisualEffectsSystem> {
public:
    int _healthDelay = 150;
    // Editor-set.
    std::shared_ptr<BattleVisualEffectsSettings> _settings;

    void Setup() override;
    void Dispose() override { services::ScopeCore::Dispose(); }

    tasks::Task<void> PlayItemEffectAsync(std::shared_ptr<engine::GameObject> sourceBone,
                                          std::shared_ptr<engine::GameObject> targetBone,
                                          bool flipSource,
                                          std::shared_ptr<ItemData> itemData) override;

    const std::shared_ptr<engine::GameObject>& HealthInstance() const { return _healthInstance; }

protected:
    void OnScopeEnd() override;

private:
    static tasks::Task<void> PlayItemEffect(std::shared_ptr<BattleVisualEffectsSystem> self,
                                            std::shared_ptr<engine::GameObject> sourceBone,
                                            bool flipSource);
    void ReleaseInstance();

    std::shared_ptr<engine::GameObject> _healthInstance;
    std::shared_ptr<IVfxControllerService> _vfxControllerService;
};

}  // namespace gorvane
