/*
 * Prepares pooled effect objects for the monsters of a match and plays the effect steps of an
 * action. InstantiateVfxAsync files a record for each monster and sets up pools for its abilities'
 * templates. PlayEffectsAsync then fetches the ability, marks the monsters involved, stores the
 * result as the current round and launches one coroutine per step. Setup has to run first because
 * it creates the pool, and the monsters have to be filed before an action because marking looks
 * them up by id. The steps share the stored round, the pool and the audio service.
 */
#include "Gameplay/VFX/VfxSystem.h"

#include "Audio/IAudioService.h"
#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {
namespace {

const char* Flag(bool value) {
    return value ? "True" : "False";
}

std::vector<DamageFeedbackInfosDbo> FeedbackOf(const ActionOutputDbo& output) {
    return {output.DamageFeedbackInfosDbos.begin(), output.DamageFeedbackInfosDbos.end()};
}

}  // namespace

// A service that is already set is kept. One that cannot be found yet is looked up again later:
// the ability service when a match is prepared or an action played, the audio service when a step
// starts.
void VfxSystem::Setup() {
    if (!_vfxCastOriginData)
        log::Error("Error: CastOriginData is missing");
    RegisterAs<IVfxControllerService>();
    if (!_abilityService)
        _abilityService = services::GetService<IAbilityService>();
    if (!_audioService)
        _audioService = services::GetService<IAudioService>();
    // The pool gets only a weak reference to the owning object, so it does not keep that object
    // alive; without an object the reference is empty.
    _multipleObjectsPool = std::make_unique<MultipleObjectsPool<VfxBehaviorController>>(
        gameObject() ? std::weak_ptr<engine::GameObject>(gameObjectPtr())
                     : std::weak_ptr<engine::GameObject>());
    Listen<EndMatchMessageReceivedEvent>(&VfxSystem::ReleaseAll);
    Listen<UserDisconnectMessageReceivedEvent>(&VfxSystem::ReleaseAll);
}

void VfxSystem::OnScopeEnd() {
    _monstersAbility->Clear();
    _currentMonstersAbility->Clear();
    ReleaseAll();
}

// The pool exists only from Setup on, so an earlier call does nothing.
void VfxSystem::ReleaseAll() {
    if (_multipleObjectsPool)
        _multipleObjectsPool->ReleaseAll();
}

// Missing or invalid origin data gives an empty map instead of an exception, so PlayRound can
// still build its round.
CastOriginMap VfxSystem::ScreenOrigins() const {
    if (!_vfxCastOriginData)
        return {};
    try {
        return _vfxCastOriginData->ScreenCastOriginsDictionary();
    } catch (const VfxConfigurationError& e) {
        log::Error("Error: VfxSystem {}", e.what());
        return {};
    }
}

// A configuration error ends here after being logged, so Instantiate still files the monster and
// goes on to its abilities.
void VfxSystem::UpdateMonsterPositions(MonsterAbility& monsterAbility) {
    if (!_vfxCastOriginData)
        return;
    try {
        monsterAbility.SetOriginPositions(_vfxCastOriginData->MonsterCastOriginsDictionary());
    } catch (const VfxConfigurationError& e) {
        log::Error("Error: VfxSystem {}", e.what());
    }
}

// ---- preparing a match -------------------------------------------------------------------

tasks::Task<void> VfxSystem::InstantiateVfxAsync(
    std::optional<std::vector<IMonsterWithPhoto>> allyMonsters,
    std::optional<std::vector<IMonsterWithPhoto>> enemyMonsters) {
    // A missing list is logged, with True marking the one that is absent, and the caller gets a
    // completed task rather than an exception. An empty list is accepted and simply files no
    // monsters for that side.
    if (!allyMonsters || !enemyMonsters) {
        log::Error("Error: Is missing SelfMonsters [{}] EnemyMonsters [{}]", Flag(!allyMonsters),
                   Flag(!enemyMonsters));
        return tasks::CompletedTask();
    }
    // The coroutine takes the system and both lists by value, so they stay alive across its waits
    // whatever the caller does with its own copies.
    return Instantiate(Self(), std::move(*allyMonsters), std::move(*enemyMonsters));
}

// Replaces the records of the previous match, then goes through the allies and after them the
// enemies. Abilities are prepared one after another, so the task ends only when the last one has
// been handled.
tasks::Task<void> VfxSystem::Instantiate(std::shared_ptr<VfxSystem> self,
                                         std::vector<IMonsterWithPhoto> allies,
                                         std::vector<IMonsterWithPhoto> enemies) {
    self->_monstersAbility->Clear();
    // Looked up anew even if Setup found one. If there is none, the monsters are still filed and
    // PrepareAbility returns without creating pools.
    self->_abilityService = services::GetService<IAbilityService>();
    for (int side = 0; side < 2; ++side) {
        const bool isAlly = side == 0;
        const auto& monsters = isAlly ? allies : enemies;
        for (std::size_t slot = 0; slot < monsters.size(); ++slot) {
            // An empty entry is skipped but still uses up its slot, so the monsters after it keep
            // their flags.
            const auto& monster = monsters[slot].Monster;
            if (!monster)
                continue;
            // The list position becomes a single bit: slot 0 gives 1, slot 1 gives 2 and slot 2
            // gives 4. This lets masks combine slots and cut them out.
            auto record = std::make_shared<MonsterAbility>(
                monster, static_cast<IndexSpawned>(1 << slot), isAlly);
            self->UpdateMonsterPositions(*record);
            // Filed before the first wait for this monster, so it can be found by id while its
            // abilities are still loading.
            self->_monstersAbility->Set(record->Id(), record);
            for (const auto& ability : monster->Abilities()) {
                if (ability.AbilityId.Str().empty())
                    continue;
                tasks::Task<void> preparing = PrepareAbility(self, ability.AbilityId.Str());
                co_await preparing;
            }
        }
    }
}

// A missing record, effect description or step list is logged and ends only this ability; the
// caller continues with the next one.
tasks::Task<void> VfxSystem::PrepareAbility(std::shared_ptr<VfxSystem> self, std::string id) {
    if (!self->_abilityService)
        co_return;
    tasks::Task<std::shared_ptr<AbilityReferences>> fetch =
        self->_abilityService->GetAbilityDataAsync(id);
    std::shared_ptr<AbilityReferences> abilityRef = co_await fetch;
    if (!abilityRef) {
        log::Error("Error: In VfxSystem IsNull abilityRef[{}]", "True");
        co_return;
    }
    if (!abilityRef->VfxReference()) {
        log::Error("Error: IsNull VfxSystem VfxReference[{}]", "True");
        co_return;
    }
    if (!abilityRef->VfxReference()->VfxCoreInfo()) {
        log::Error("Error: IsNull VfxSystem VfxCoreInfo[{}]", "True");
        co_return;
    }
    tasks::Task<void> steps = PrepareSteps(self, *abilityRef->VfxReference()->VfxCoreInfo());
    co_await steps;
}

// Recurses into the follow-up steps, since they name templates of their own that need pools as
// well. The list is taken by value so that it outlives the waits.
tasks::Task<void> VfxSystem::PrepareSteps(std::shared_ptr<VfxSystem> self,
                                          std::vector<VfxCoreInfo> steps) {
    // The loop stops at a step without a template: for the steps A, sound-only, B, only A is
    // prepared here.
    for (const auto& step : steps) {
        // Later steps of a list whose first step lacks a template get their pools when played.
        if (!step.effect)
            break;
        if (self->_multipleObjectsPool)
            self->_multipleObjectsPool->Init(*step.effect);
        if (!step.completedTrajectoryVfxs.Value.empty()) {
            tasks::Task<void> followUps = PrepareSteps(self, step.completedTrajectoryVfxs.Value);
            co_await followUps;
        }
    }
}

// ---- playing an action -------------------------------------------------------------------

tasks::Task<void> VfxSystem::PlayEffectsAsync(std::shared_ptr<ActionOutputDbo> outputDbo,
                                              std::optional<ActionOutputList> simultaneousOutputs) {
    return PlayRound(Self(), std::move(outputDbo), std::move(simultaneousOutputs));
}

// Throws when the output, the ability service or the ability record is missing, while missing
// effect data is left for PlayEffects to report. The task completes once the steps are launched,
// without waiting for them to finish.
tasks::Task<void> VfxSystem::PlayRound(std::shared_ptr<VfxSystem> self,
                                       std::shared_ptr<ActionOutputDbo> outputDbo,
                                       std::optional<ActionOutputList> simultaneousOutputs) {
    if (!outputDbo)
        throw std::invalid_argument("PlayEffectsAsync needs an action output");
    if (!self->_abilityService)
        self->_abilityService = services::GetService<IAbilityService>();
    if (!self->_abilityService)
        throw std::runtime_error("Error: VfxSystem has no ability service");
    const std::string abilityId = outputDbo->Ability.Id.Str();
    tasks::Task<std::shared_ptr<AbilityReferences>> fetch =
        self->_abilityService->GetAbilityDataAsync(abilityId);
    std::shared_ptr<AbilityReferences> abilityRef = co_await fetch;
    if (!abilityRef)
        throw std::runtime_error("Error: VfxSystem no ability record for " + abilityId);
    // The system may have been disposed during the fetch; going on would refill the involved map
    // that OnScopeEnd has cleared.
    if (self->IsDisposed())
        co_return;
    std::shared_ptr<const VfxCoreData> vfx = abilityRef->VfxReference();
    const std::string_view groupName = json::EnumName(outputDbo->Ability.Groups);
    log::Info("-------------------------------Ability: {} Group[{}]is null => {}", abilityId,
              groupName.empty() ? std::to_string(static_cast<int>(outputDbo->Ability.Groups))
                                : std::string(groupName),
              Flag(!vfx));
    // Marking comes before the round is built, because it refills the involved map and finds the
    // source and target that the round receives.
    const Marked marked = self->GetMonstersAbilityPosition(*outputDbo, simultaneousOutputs);
    self->_roundAbility = std::make_shared<RoundAbility>(
        self->_currentMonstersAbility, self->_monstersAbility, marked.source, marked.target, vfx,
        self->ScreenOrigins(), outputDbo->Ability.Groups);
    self->PlayEffects(nullptr);
}

// Refills the involved map and decides where damage comes from: the main output when there is no
// simultaneous list, otherwise the entries of that list. A list that is present but empty still
// counts as simultaneous, so no damage is set.
VfxSystem::Marked VfxSystem::GetMonstersAbilityPosition(
    const ActionOutputDbo& output, const std::optional<ActionOutputList>& simultaneous) {
    Marked marked;
    _currentMonstersAbility->Clear();
    const std::string sourceId = output.SourceMonster.NftId.Str();
    const std::string targetId = output.TargetMonster.NftId.Str();
    const std::string abilityId = output.Ability.Id.Str();
    if (auto source = _monstersAbility->Find(sourceId)) {
        // Has to precede the target's SetDamage. When a monster targets itself, both lookups give
        // the same record, and clearing later would wipe the damage just set.
        source->ClearDamage();
        _currentMonstersAbility->Set(sourceId, source);
        marked.source = source;
        log::Info(
            "1 = GetMonstersAbilityPosition [Source] SourceId[{}] TargetId[{}]  Ability[{}] "
            "damage[{}]",
            sourceId, targetId, abilityId, output.Magnitude);
    }
    if (auto target = _monstersAbility->Find(targetId)) {
        if (!simultaneous)
            target->SetDamage(output.TargetMonster, output.Magnitude, output.IsCritical,
                              FeedbackOf(output));
        _currentMonstersAbility->Set(targetId, target);
        marked.target = target;
        log::Info(
            "2 = GetMonstersAbilityPosition [Target] SourceId[{}] TargetId[{}]  Ability[{}] "
            "damage[{}]",
            sourceId, targetId, abilityId, output.Magnitude);
    }
    if (!simultaneous)
        return marked;
    // Serves only as a fallback for naming the source and target. If the list is empty or its
    // first entry is null, that fallback is off.
    const ActionOutputDbo* first = simultaneous->empty() ? nullptr : simultaneous->front().get();
    for (const auto& entry : *simultaneous) {
        if (!entry)
            continue;
        const std::string entryTarget = entry->TargetMonster.NftId.Str();
        auto record = _monstersAbility->Find(entryTarget);
        if (!record)
            continue;
        record->SetDamage(entry->TargetMonster, entry->Magnitude, entry->IsCritical,
                          FeedbackOf(*entry));
        // Only the target of an entry joins the involved monsters; its source joins only if it is
        // also a target or was marked above.
        _currentMonstersAbility->Set(entryTarget, record);
        const std::string entrySource = entry->SourceMonster.NftId.Str();
        bool named = false;
        // Applies when the main output's source was not found. For entries A hits B and B hits A,
        // the second entry's target A matches the first entry's source and is marked as the
        // source.
        if (!marked.source && first && record->Id() == first->SourceMonster.NftId.Str()) {
            marked.source = record;
            named = true;
            log::Info(
                "3 = GetMonstersAbilityPosition [SourceMonster] SourceId[{}] TargetId[{}] "
                "Ability[{}] damage[{}]",
                entrySource, entryTarget, abilityId, entry->Magnitude);
        }
        if (!marked.target && first && record->Id() == first->TargetMonster.NftId.Str()) {
            marked.target = record;
            named = true;
            log::Info(
                "4 = GetMonstersAbilityPosition [TargetMonster] SourceId[{}] TargetId[{}] "
                "Ability[{}] damage[{}]",
                entrySource, entryTarget, abilityId, entry->Magnitude);
        }
        if (!named)
            log::Info("5 = GetMonstersAbilityPosition [-] SourceId[{}] Ability[{}] damage[{}]",
                      entrySource, abilityId, entry->Magnitude);
    }
    return marked;
}

// A given round replaces the stored one; null plays the round already stored, which is how
// PlayRound calls it.
void VfxSystem::PlayEffects(std::shared_ptr<RoundAbility> roundAbility) {
    if (roundAbility)
        _roundAbility = std::move(roundAbility);
    if (!_roundAbility) {
        log::Error("Error: RoundAbility has no data => RoundAbility[{}]", "True");
        return;
    }
    // HasData is asked first because the next test dereferences VfxData.
    if (!_roundAbility->HasData() || !_roundAbility->VfxData()->VfxCoreInfo()) {
        _roundAbility->ShowNoData();
        return;
    }
    InstanceAllEffects(*_roundAbility->VfxData()->VfxCoreInfo());
}

// Launches the steps side by side, so their delays all count from this call and not from one
// another. Follow-up steps come through here too, and theirs count from the completion of the
// flight. The weak reference keeps a waiting step from holding the system alive.
void VfxSystem::InstanceAllEffects(const std::vector<VfxCoreInfo>& steps) {
    auto weak = std::weak_ptr<VfxSystem>(Self());
    for (const auto& step : steps)
        ScopedService<VfxSystem>::Spawn(InstantiateEffect(weak, step));
}

// Owns a copy of its step, because the list it came from can be gone before the delays end. With a
// start time of 0.5, a sound delay of 0.2 and a feedback time of 1, the object is placed at 0.5,
// the sound plays at 0.7 and the monsters react at 1.7.
tasks::Task<void> VfxSystem::InstantiateEffect(std::weak_ptr<VfxSystem> weak, VfxCoreInfo step) {
    {
        auto self = weak.lock();
        if (!self || self->IsDisposed())
            co_return;
        if (!self->_audioService)
            self->_audioService = services::GetService<IAudioService>();
        // A step without a template uses the sound delay alone; its startExecutionTime is not
        // read.
        if (!step.effect) {
            // Drops the strong reference before waiting, so the delay does not prolong the
            // system's life.
            self.reset();
            co_await tasks::DelaySeconds(step.DelayTimeToAudio());
            self = weak.lock();
            if (step.AudioData() && self->_audioService)
                self->_audioService->PlayAudio(step.AudioData(), VolumeTypes::Vfx);
            co_return;
        }
    }
    std::shared_ptr<VfxBehaviorController> effect;
    {
        auto self = weak.lock();
        if (!self->_multipleObjectsPool)
            co_return;
        effect = self->_multipleObjectsPool->Get(*step.effect);
    }
    if (!effect)
        co_return;
    // The flight target and the completion listener are set before the start delay, so both are in
    // place when PlayEffect runs.
    effect->SetTargetTrajectory(step.targetOriginType, step.targetSpawnType);
    if (!step.completedTrajectoryVfxs.Value.empty()) {
        // A strong reference in the listener would make the effect own itself through its own
        // listener list.
        std::weak_ptr<VfxBehaviorController> weakEffect = effect;
        std::vector<VfxCoreInfo> followUps = step.completedTrajectoryVfxs.Value;
        // A one-shot listener that holds its own subscription: the effect drops its
        // completion listeners once complete.
        auto once = std::make_shared<services::Subscription>();
        *once = effect->OnComplete.Add([weak, weakEffect, followUps, once] {
            auto self = weak.lock();
            if (self && !self->IsDisposed())
                self->InstanceAllEffects(followUps);
            // Runs after the follow-ups are launched, since it drops this listener together with
            // what it captured. Without it, a pooled object used again would launch these
            // follow-ups a second time.
            if (auto owner = weakEffect.lock())
                owner->OnComplete.RemoveAll();
        });
    }
    co_await tasks::DelaySeconds(step.startExecutionTime);
    float feedbackTime = 0;
    {
        auto self = weak.lock();
        // The object can be destroyed during the start delay; the step then ends without sound or
        // feedback.
        if (effect->IsDestroyed())
            co_return;
        try {
            // Uses the round stored at this moment, after the delay. The returned time decides
            // whether and when the monsters react.
            feedbackTime = effect->PlayEffect(self->_roundAbility, step.castType, step.spawnType,
                                              step.castOriginType);
        } catch (...) {
            // The object was never shown: it goes back to its pool instead of being lost.
            effect->ReleaseObjectPool();
            // Rethrown so that the failure still reaches the task once the object has been
            // returned.
            throw;
        }
    }
    if (step.AudioData()) {
        bool canPlay = false;
        if (auto self = weak.lock())
            canPlay = self->_audioService != nullptr;
        // Without an audio service the sound delay is skipped as well, so the feedback wait starts
        // at once.
        if (canPlay) {
            co_await tasks::DelaySeconds(step.DelayTimeToAudio());
            if (auto self = weak.lock(); self->_audioService)
                self->_audioService->PlayAudio(step.AudioData(), VolumeTypes::Vfx);
        }
    }
    // Zero or less means this step triggers no damage reaction.
    if (feedbackTime <= 0)
        co_return;
    // Counted from the end of the sound wait if there was one, otherwise from placing the object.
    co_await tasks::DelaySeconds(feedbackTime);
    weak.lock()->MonsterTakeFeedback();
}

void VfxSystem::MonsterTakeFeedback() {
    if (!_roundAbility || !_roundAbility->MonstersAbility())
        return;
    // A copy: a reaction may start another ability, which refills the involved map.
    std::vector<std::shared_ptr<MonsterAbility>> involved;
    for (const auto& [id, record] : *_roundAbility->MonstersAbility())
        involved.push_back(record);
    // Read before the loop, because a reaction that starts another ability can replace the stored
    // round.
    const AbilityGroups groups = _roundAbility->AbilityGroups();
    // The involved map also holds the source, so CanTakeDamage decides for each record whether it
    // reacts.
    for (const auto& record : involved)
        if (record && record->CanTakeDamage())
            record->MonsterFeedback(groups);
}

}  // namespace gorvane
