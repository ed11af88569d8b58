#pragma once
// The ability service (IAbilityService) of one login. It is made when the catalogue announces
// that its abilities are loaded (AfterStartGlobalIniatilizationEvent) and ends with the login:
// then it releases every asset its records and effect loads hold. Records and assets are kept
// until then. Overlapping requests for one effect id share a load; overlapping first requests
// for one ability each build a record, and the first to finish is cached. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Gameplay/Abilities/IAbilityService.h"
#include "Platform/Content/Handles.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

class IGlobalDatabaseService;

class AbilitySystem : public IAbilityService,
                      public std::enable_shared_from_this<AbilitySystem>,
                      public services::ScopedService<AbilitySystem> {
public:
    // A new service registered as IAbilityService (an earlier one is replaced, not disposed).
    static std::shared_ptr<AbilitySystem> Create();

    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override;
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string id) override;
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo& record) override;
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo> records) override;

    // True for the effect ids that have an asset.
    static bool HasEffectAsset(const std::string& id);

    std::size_t CachedAbilityCount() const { return _abilities.size(); }
    std::size_t CachedEffectCount() const { return _effects.size(); }
    std::size_t RunningEffectLoadCount() const { return _effectOperations.size(); }

protected:
    void OnScopeEnd() override;

private:
    AbilitySystem() = default;
    void Initialize();

    static tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityData(
        std::shared_ptr<AbilitySystem> self, std::string id);
    static tasks::Task<std::shared_ptr<EffectData>> LoadEffectDataAsync(
        std::shared_ptr<AbilitySystem> self, std::string id);
    static tasks::Task<void> PreloadEffects(std::shared_ptr<AbilitySystem> self,
                                            std::vector<AbilityEffectSpecDbo> records);
    static void ReleaseRecord(const AbilityReferences& record);

    std::map<std::string, std::shared_ptr<AbilityReferences>> _abilities;
    std::map<std::string, content::Handle<EffectData>> _effectOperations;
    std::map<std::string, std::shared_ptr<EffectData>> _effects;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
};

}  // namespace gorvane
