#pragma once
// The ability service of one login: an ability's presentation record by id, the presentation
// assets of status effects, the effect id of a server effect record and the preloading
// of a match's effect assets.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityEffectSpecDbo.h"
#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Abilities/EffectData.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAbilityService {
public:
    virtual ~IAbilityService() = default;

    // The record (loaded once per login), or none when the catalogue does not know the id.
    virtual tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) = 0;
    // The asset of an effect id, or none for ids that have none.
    virtual tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string id) = 0;
    virtual std::string GetAbilityEffectId(const AbilityEffectSpecDbo& effect) = 0;
    // Preloads the effect assets and their icons; never fails.
    virtual tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo> effects) = 0;
};

}  // namespace gorvane
