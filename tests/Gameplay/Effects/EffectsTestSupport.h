#pragma once
// Effect tests: stage monsters with a transform, a catalogue of abilities, a recording audio
// service, a fixed ability service, and effect descriptions built in code.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/IAudioService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/VFX/VfxBehaviorController.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Platform/Content/ContentSystem.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// A monster on a scene object that counts its reactions.
class StageMonster : public RecordMonster {
public:
    // `id` is copied rather than moved because it serves both the base record and the scene
    // object's name. The object has no parent here, so its local position is also its world
    // position.
    StageMonster(std::string id, engine::Vector3 position, std::vector<std::string> abilities = {})
        : RecordMonster(id),
          object(engine::GameObject::Create(id)),
          abilityIds(std::move(abilities)) {
        object->transform().localPosition = position;
        record.CurrentHealthPoints = 100;
    }
    std::shared_ptr<engine::GameObject> object;
    std::vector<std::string> abilityIds;
    // These three lists grow together in Note, so the same index in each describes one reaction.
    std::vector<std::string> reactions;
    std::vector<float> magnitudes;
    std::vector<double> reactionTimes;

    engine::Vector3 Position() const override { return object->transform().position(); }
    // The pointer belongs to `object` and is good only as long as that object lives.
    engine::Transform* GetMonsterTransform() const override { return &object->transform(); }
    // Builds the slots afresh from `abilityIds`, in the same order, so a test can change the ids
    // between calls.
    std::vector<AbilitySlotDbo> Abilities() const override {
        std::vector<AbilitySlotDbo> slots;
        for (const auto& id : abilityIds)
            slots.push_back(AbilitySlotDbo{1, false, json::Text(id)});
        return slots;
    }
    void TakeDamage(const MonsterDbo& dbo, float magnitude, bool, const FeedbackList&,
                    bool animate) override {
        // The missing animation goes into the label, so comparing with "TakeDamage" also proves
        // that the hit was animated.
        Note(animate ? "TakeDamage" : "TakeDamage(no animation)", dbo, magnitude);
    }
    void DefenseAbility(const MonsterDbo& dbo, float magnitude, bool,
                        const FeedbackList&) override {
        Note("Defense", dbo, magnitude);
    }
    void ControlAbility(const MonsterDbo& dbo, float magnitude, bool,
                        const FeedbackList&) override {
        Note("Control", dbo, magnitude);
    }
    void SupportAbility(const MonsterDbo& dbo, float magnitude, bool,
                        const FeedbackList&) override {
        Note("Support", dbo, magnitude);
    }

private:
    void Note(const char* what, const MonsterDbo& dbo, float magnitude) {
        reactions.push_back(what);
        magnitudes.push_back(magnitude);
        reactionTimes.push_back(engine::CurrentTime().time);
        // Health is taken over from the delivered record, not worked out from the magnitude. A
        // record with 60 health and a magnitude of 40 leaves 60, and a wrong magnitude would show
        // only in `magnitudes`.
        record.CurrentHealthPoints = dbo.CurrentHealthPoints;
    }
};

class AbilityCatalogue : public CatalogueDouble {
public:
    AbilityDbo& Add(const std::string& id, Genesis genesis,
                    AbilityGroups groups = AbilityGroups::Offense) {
        AbilityDbo dbo;
        dbo.Id = id;
        dbo.Name = id;
        dbo.Genesis = json::List<Genesis>{genesis};
        dbo.Groups = groups;
        dbo.Description = "About " + id;
        // Adding an id again replaces its entry. The entry is a copy of `dbo`, so the reference
        // returned next is to the stored one, and changes made through it reach the catalogue.
        abilities->insert_or_assign(id, dbo);
        return abilities->find(id)->second;
    }
};

// Notes the sounds asked for through PlayAudio with the game time of the request; the other calls
// are ignored.
class RecordingAudio : public IAudioService {
public:
    std::vector<std::pair<std::string, double>> played;
    void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes,
                   std::vector<AudioHandle>*) override {
        // Null data is recorded under an empty name instead of being dropped, so the number of
        // entries still equals the number of calls.
        played.emplace_back(data ? data->name() : "", engine::CurrentTime().time);
    }
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

// An ability service that hands out records built by the test.
class FixedAbilityService : public IAbilityService {
public:
    std::map<std::string, std::shared_ptr<AbilityReferences>> records;

    // A record of `id` whose effect description is `vfx` (none: without one).
    std::shared_ptr<AbilityReferences> Add(const std::string& id, std::shared_ptr<VfxCoreData> vfx,
                                           AbilityGroups groups = AbilityGroups::Offense);

    // Answers with a finished task, so the lookup itself costs no game time. An unknown id gives a
    // null record, which differs from a known record whose effect description is null.
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        auto found = records.find(id);
        return tasks::FromResult(found == records.end() ? nullptr : found->second);
    }
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo>) override {
        return tasks::CompletedTask();
    }
};

// A template of one effect object with the given feedback settings.
inline engine::Prefab EffectTemplate(std::string name, float destroyTime, float feedbackTime,
                                     bool hasFeedback = true, bool trajectory = false) {
    VfxTemplateSettings settings{.name = std::move(name), .destroyTime = destroyTime};
    settings.hasMonsterFeedbackTime = hasFeedback;
    settings.monsterFeedbackTime = feedbackTime;
    settings.trajectory = trajectory;
    // Rotation follows the trajectory flag: a template that flies may also turn, and one that
    // stays in place may not.
    settings.canRotate = trajectory;
    return MakeVfxTemplate(settings);
}

inline VfxCoreInfo SpawnStep(const engine::Prefab& templ, VfxSpawnType spawnType, float start = 0) {
    VfxCoreInfo step;
    // The step holds its own copy of the template, so the caller's may go out of scope. Two steps
    // made from one template therefore hold different objects with the same name.
    step.effect = std::make_shared<const engine::Prefab>(templ);
    step.castType = VfxCastType::Spawn;
    step.spawnType = spawnType;
    // EffectsServiceTest defines an offset for this origin alone, so steps built here match its
    // data.
    step.castOriginType = VfxOriginType::MonsterBodyCenter;
    step.startExecutionTime = start;
    return step;
}

inline std::shared_ptr<VfxCoreData> Description(std::vector<VfxCoreInfo> steps) {
    auto data = std::make_shared<VfxCoreData>();
    data->_animationType = AnimActionType::CastFront;
    data->_vfxCoreInfos = std::move(steps);
    return data;
}

inline std::shared_ptr<AbilityReferences> FixedAbilityService::Add(const std::string& id,
                                                                   std::shared_ptr<VfxCoreData> vfx,
                                                                   AbilityGroups groups) {
    AbilityDbo dbo;
    dbo.Id = id;
    dbo.Groups = groups;
    dbo.Genesis = json::List<Genesis>{Genesis::Fire};
    auto record = std::make_shared<AbilityReferences>(dbo);
    record->SetVfxReference(std::move(vfx));
    // Filing an id again replaces the record for later lookups, while holders of the earlier one
    // keep it. The returned pointer shares the stored record, so changes to it show in later
    // lookups.
    records[id] = record;
    return record;
}

}  // namespace gorvane::testing
