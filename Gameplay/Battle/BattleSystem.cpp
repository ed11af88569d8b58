/*
 * Turns the server's match messages into what the monsters on the field do, and records the
 * results. SetupMonstersAsync spawns both sides and files the monsters by id in _monsters; the
 * sides themselves return later through SetupBattleLoadingUIEvent and are kept in _battleMonsters.
 * Action outputs are then played one after another at a fixed pace, each finding its monsters by
 * id, while an ability's effects wait in _vfxOutput for PlayVfxEvent. Round and match ends append
 * to _roundResults, and _matchEnded settles the order between a quit and the server's own end.
 */
#include "Gameplay/Battle/BattleSystem.h"

#include <utility>

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/ServiceScopes.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"

namespace gorvane {

namespace {

// Outputs of these targeting types are gathered into one group by the playback loop. Any other
// type is played one output at a time, even when the same ability repeats.
bool IsAreaTargeting(AbilityTargetingType type) {
    return type == AbilityTargetingType::AllEnemys || type == AbilityTargetingType::OthersAllys ||
           type == AbilityTargetingType::All || type == AbilityTargetingType::AllAllys;
}

FeedbackList Feedback(const ActionOutputDbo& output) {
    return output.DamageFeedbackInfosDbos.Items();
}

// The result is null when the monster has no transform; the item playback passes that on to the
// effects service as it is.
std::shared_ptr<engine::GameObject> AnchorOf(const IMonster& monster) {
    engine::Transform* anchor = monster.GetMonsterTransform();
    return anchor ? anchor->gameObject().ptr() : nullptr;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<BattleSystem> BattleSystem::Provide() {
    auto system = std::make_shared<BattleSystem>();
    system->Initialize();
    return system;
}

void BattleSystem::Initialize() {
    // A service that is already set is kept. Later users look it up again if it is still null, so
    // its absence here is not an error.
    if (!_abilityService)
        _abilityService = services::GetService<IAbilityService>();
    _matchService = services::GetService<IMatchService>();
    _authenticationService = services::GetService<IAuthenticationService>();
    log::Info("check if matchservice is not null {}", _matchService ? "present" : "null");
    ClaimSlot<IBattleService>();
    // Without an event bus the service can still be called directly, but no match message reaches
    // it.
    if (!Bus())
        return;
    EndWith<MatchScope>();
    Listen<BeginMatchMessageReceivedEvent>(&BattleSystem::HandleBeginMatch);
    Listen<BeginRoundMessageReceivedEvent>(&BattleSystem::HandleBeginRound);
    Listen<ActionOutputMessageReceivedEvent>(&BattleSystem::HandleActionOutput);
    Listen<NewRoundMessageReceivedEvent>(&BattleSystem::HandleNewRound);
    Listen<EndMatchMessageReceivedEvent>(&BattleSystem::HandleEndMatch);
    Listen<ForceEndMatchEvent>(&BattleSystem::HandleForceEndMatch);
    Listen<SetupBattleLoadingUIEvent>(&BattleSystem::HandleSetupBattleLoadingUI);
    Listen<PlayVfxEvent>(&BattleSystem::HandlePlayVfx);
}

// Emptying the id map also stops late work: an output that looks up its monsters after this finds
// none and does nothing. A coroutine that already holds a monster keeps it alive until it
// finishes.
void BattleSystem::OnScopeEnd() {
    log::Info("BattleSystem: disposing with {} monsters", _monsters.size());
    _monsters.clear();
    _vfxOutput.reset();
    log::Info("BattleSystem: disposed");
}

// Fills in whichever services are still missing, so it can be called repeatedly and picks up those
// registered late.
bool BattleSystem::EnsureServicesAssigned() {
    if (!_globalDatabaseService)
        _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    if (!_monsterPersistence)
        _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_visualEffectsService)
        _visualEffectsService = services::GetService<IBattleVisualEffectsService>();
    if (!_vfxControllerService)
        _vfxControllerService = services::GetService<IVfxControllerService>();
    if (!_itemService)
        _itemService = services::GetService<IItemService>();
    if (!_userDatabaseService)
        _userDatabaseService = services::GetService<IMonsterRosterData>();
    // The monster roster and the item service do not count here. SetupMonstersAsync and
    // PlayItemOutputAsync test for them and throw, since each is needed by one of them alone.
    return _globalDatabaseService && _visualEffectsService && _vfxControllerService &&
           _userDatabaseService;
}

// ---- spawning -----------------------------------------------------------------------------

tasks::Task<BattleMonstersData> BattleSystem::SetupMonstersAsync(LoadingInfoMessage message) {
    // Both sides of this result are unset, which differs from the empty lists set further down.
    // The loader passes it on, and HandleSetupBattleLoadingUI then logs the missing sides.
    if (!EnsureServicesAssigned())
        co_return BattleMonstersData{};
    _enemyName = message.EnemyUserBattleInfo.Nickname.Str();
    const auto session =
        _authenticationService ? _authenticationService->FetchUserSession() : nullptr;
    const std::string selfId = session ? session->UserId() : std::string();
    // The opponent is whichever presence does not carry the session's user id; if several qualify,
    // the last one is kept.
    for (const auto& presence : message.Presences)
        if (presence && presence->UserId.Str() != selfId)
            _enemy = presence;

    // The body data of both teams is fetched before anything spawns, so a failure here leaves no
    // half-spawned battle.
    std::vector<MonsterDbo> selfList = message.SelfUserBattleInfo.Monsters.Items();
    tasks::Task<std::vector<MonsterDbo>> selfBodies =
        _userDatabaseService->SetupMonstersBodyDbo(std::move(selfList));
    std::vector<MonsterDbo> selfRecords = co_await selfBodies;
    std::vector<MonsterDbo> enemyList = message.EnemyUserBattleInfo.Monsters.Items();
    tasks::Task<std::vector<MonsterDbo>> enemyBodies =
        _userDatabaseService->SetupMonstersBodyDbo(std::move(enemyList));
    std::vector<MonsterDbo> enemyRecords = co_await enemyBodies;

    if (!_monsterPersistence)
        throw std::runtime_error("BattleSystem: no monster roster to spawn the battle");
    _monsterPersistence->SetupBattle();

    BattleMonstersData data;
    // Both lists are set even if a team has no records, because later code reads an unset side as
    // missing.
    data.SelfMonsters.emplace();
    data.EnemyMonsters.emplace();
    // The own team is side 0 and spawns as the near one, then the enemy. Monsters spawn one after
    // another, in record order.
    for (int side = 0; side < 2; ++side) {
        const bool isNear = side == 0;
        const auto& records = isNear ? selfRecords : enemyRecords;
        auto& monsters = isNear ? *data.SelfMonsters : *data.EnemyMonsters;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (isNear)
                log::Info("monster id:{} settings index:{}", records[i].NftId.Str(),
                          static_cast<int>(records.size()) - 1);
            // The last two arguments are the position counted from 0 and from 1: the third record
            // of a side passes 2 and 3.
            tasks::Task<std::shared_ptr<IMonster>> spawn =
                _monsterPersistence->SpawnMonstersInBattleAsync(
                    isNear, records[i], static_cast<int>(i), static_cast<int>(i) + 1);
            std::shared_ptr<IMonster> monster = co_await spawn;
            // A failed spawn is kept as a null entry, so list positions still match the records.
            // Users of the sides test the monster before they touch it.
            monsters.push_back(IMonsterWithPhoto{monster, nullptr});
            // A second monster of an id already present keeps the first in the id map.
            if (monster)
                _monsters.try_emplace(monster->Id(), monster);
        }
    }
    co_return data;
}

// ---- match events -------------------------------------------------------------------------

void BattleSystem::HandleBeginMatch(const BeginMatchMessageReceivedEvent& e) {
    _updatedMonsters = e.Message.SelfMonsters.Items();
    log::Info("HandleBeginMatchMessageReceivedEvent - begin match!!!");
    // Started without waiting, so the handler returns at once and the snapshot is stored when the
    // fetch completes.
    SavePreBattleMissionData().Forget();
}

void BattleSystem::HandleBeginRound(const BeginRoundMessageReceivedEvent& e) {
    _currentMonsterAction = e.Message.CurrentMonsterAction.Str();
    log::Info("BeginRoundMessageReceivedEvent");
    // Replaces the records of both sides with the server's, including any slot quantities that
    // ResolveUseItemOutput changed during the previous round.
    _battleMonsters.EnemyMonsterDbo = e.Message.EnemyMonstersDbo.Items();
    _battleMonsters.SelfMonstersDbo = e.Message.SelfMonstersDbo.Items();
}

// The coroutine shares ownership of the message, so the outputs stay valid after the event has
// been delivered.
void BattleSystem::HandleActionOutput(const ActionOutputMessageReceivedEvent& e) {
    if (e.Message)
        ResolveActionOutputsAsync(e.Message).Forget();
}

void BattleSystem::HandleSetupBattleLoadingUI(const SetupBattleLoadingUIEvent& e) {
    const auto& sides = e.BattleMonsters;
    // The sides are taken both or not at all, so one cannot be new while the other is old. The
    // records in the event are left alone; they come with each round's begin message.
    if (sides.SelfMonsters && sides.EnemyMonsters) {
        _battleMonsters.SelfMonsters = sides.SelfMonsters;
        _battleMonsters.EnemyMonsters = sides.EnemyMonsters;
        return;
    }
    // The log prints true for the side that is missing.
    log::Error("Error: Is missing SelfMonsters [{}] EnemyMonsters [{}]",
               !sides.SelfMonsters ? "true" : "false", !sides.EnemyMonsters ? "true" : "false");
}

void BattleSystem::HandleNewRound(const NewRoundMessageReceivedEvent& e) {
    if (!EnsureServicesAssigned()) {
        log::Warning("BattleSystem: a new round arrived before the battle's services; ignored");
        return;
    }
    // The lootpot amounts are 0 here; HandleEndMatch is where the match's real amounts are stored.
    SaveRoundResult(e.Message.IsWinner, _expEarned, 0, 0);
    // Resets the monsters of one side to the server's records. A monster whose id has no record
    // keeps its state, and an unset side is skipped.
    const auto reset = [](const std::optional<std::vector<IMonsterWithPhoto>>& side,
                          const json::List<MonsterDbo>& records) {
        if (!side)
            return;
        // Records are matched by id; the position only walks the side.
        for (std::size_t i = 0; i < records.size() && i < side->size(); ++i) {
            const auto& monster = (*side)[i].Monster;
            if (!monster)
                continue;
            for (const auto& record : records)
                if (record.NftId.Str() == monster->Id()) {
                    monster->ResetMonster(record);
                    break;
                }
        }
    };
    reset(_battleMonsters.SelfMonsters, e.Message.SelfMonsters);
    reset(_battleMonsters.EnemyMonsters, e.Message.EnemyMonsters);
}

// May arrive after a quit has already closed the match. Example: two rounds are stored as 0 and 1
// and the quit as 2; this message then replaces entry 2 and keeps its index, so the list still has
// three entries.
void BattleSystem::HandleEndMatch(const EndMatchMessageReceivedEvent& e) {
    const auto& message = e.Message;
    const auto& winners =
        message.IsWinner ? _battleMonsters.SelfMonsters : _battleMonsters.EnemyMonsters;
    _expEarned.clear();
    // A null result counts as 0 experience, so positions match the message: results of 12, null
    // and 8 give 12, 0, 8. The list of updated monsters at the end skips nulls, so in that case it
    // holds two entries and its positions differ.
    for (const auto& result : message.Monsters)
        _expEarned.push_back(result ? result->ExpEarned : 0.0f);
    SavePostBattleMissionData().Forget();
    _isWinner = message.IsWinner;
    _lootpotWon = message.lootpotWon;
    _lootpotLost = message.lootpotLost;
    // The server's end after a quit is the same last round: its results replace the quit's.
    if (_matchEnded && !_roundResults.empty())
        _roundResults.back() = RoundResult(message.IsWinner, _roundResults.back().RoundIndex(),
                                           _expEarned, _lootpotWon, _lootpotLost);
    else
        SaveRoundResult(message.IsWinner, _expEarned, _lootpotWon, _lootpotLost);
    // Read before the flag is set below. After a quit the enemy side has already played its win,
    // and it must not play again.
    const bool winnersPlayed = _matchEnded;
    _matchEnded = true;
    if (winners && !winnersPlayed)
        for (const auto& entry : *winners)
            if (entry.Monster)
                entry.Monster->Win();
    _updatedMonsters.clear();
    for (const auto& result : message.Monsters)
        if (result)
            _updatedMonsters.push_back(result->Monster);
}

void BattleSystem::HandleForceEndMatch() {
    // The server's end came first: it already holds the match's last round.
    if (_matchEnded)
        return;
    // Set before the work below, so the match counts as ended even if a step throws. A later end
    // message from the server then replaces this result instead of adding a round.
    _matchEnded = true;
    try {
        // A quit is stored as a loss with no experience for three monsters and no lootpot change.
        _expEarned = {0.0f, 0.0f, 0.0f};
        _isWinner = false;
        SaveRoundResult(false, _expEarned, 0, 0);
        // The quitting player loses, so the enemy monsters play the win.
        if (_battleMonsters.EnemyMonsters)
            for (const auto& entry : *_battleMonsters.EnemyMonsters)
                if (entry.Monster)
                    entry.Monster->Win();
    } catch (const std::exception& error) {
        log::Error("HandleForceEndMatchEvent - error {}", error.what());
    }
}

void BattleSystem::SaveRoundResult(bool isWinner, std::vector<float> expEarned, float lootpotWon,
                                   float lootpotLost) {
    // The index is the number of results before this one is added: the first round gets 0, the
    // second 1.
    _roundResults.emplace_back(isWinner, static_cast<std::int32_t>(_roundResults.size()),
                               std::move(expEarned), lootpotWon, lootpotLost);
}

// ---- output playback ----------------------------------------------------------------------

tasks::Task<void> BattleSystem::ResolveActionOutputsAsync(
    std::shared_ptr<ActionOutputMessage> message) {
    // The loop paces the playback but does not wait for what it starts: Dispatch returns at once,
    // and the fixed delay alone separates two outputs.
    const std::vector<OutputPtr> outputs = message->Actions.Items();
    log::Info("Simu ResolveActionOutputsAsync SIZE[{}]", outputs.size());
    std::size_t i = 0;
    // Checked again after each delay, so disposal ends the playback before the next output.
    while (i < outputs.size() && !IsDisposed()) {
        const OutputPtr& output = outputs[i];
        if (!output) {  // a null entry of the list plays nothing and takes no time
            ++i;
            continue;
        }
        log::Info("Simu ResolveActionOutputsAsync [{}] [{}] Source[{}]  Target[{}]",
                  output->Ability.Name.Str(), static_cast<int>(output->Ability.TargetingType),
                  output->SourceMonster.NftId.Str(), output->TargetMonster.NftId.Str());
        std::size_t next = i + 1;
        OutputGroup group;
        if (IsAreaTargeting(output->Ability.TargetingType)) {
            // The first output is part of its own group, so the effects get the complete list of
            // hits.
            auto members = std::make_shared<std::vector<OutputPtr>>();
            members->push_back(output);
            // Collects the directly following outputs with the same ability id. For abilities A,
            // A, A, B, with A an area ability, one group of three is dispatched and the next index
            // is 3. A null entry ends the group.
            while (next < outputs.size() && outputs[next] &&
                   outputs[next]->Ability.Id == output->Ability.Id)
                members->push_back(outputs[next++]);
            // For other targeting types the group stays null, which tells PlayVfxAsync that there
            // is a single output.
            group = std::move(members);
        }
        Dispatch(output, group);
        // A whole group costs one delay, so an area hit on three targets takes as long as a single
        // hit.
        co_await tasks::Delay(DelayBetweenOutputs);
        i = next;
    }
}

void BattleSystem::Dispatch(const OutputPtr& output, const OutputGroup& group) {
    switch (output->Type) {
        // The one case that uses the group; it runs as its own coroutine because the ability data
        // has to be looked up.
        case ActionType::Ability:
            ResolveUseAbilityOutputAsync(output, group).Forget();
            break;
        // The damage applies to the target, without an attack by the source. A monster that is not
        // on the field is skipped, here and in the regeneration cases.
        case ActionType::AbilityEffect:
            if (auto target = FindMonster(output->TargetMonster))
                target->TakeDamage(output->TargetMonster, output->Magnitude, output->IsCritical,
                                   Feedback(*output), false);
            break;
        case ActionType::Item:
            ResolveUseItemOutput(output);
            break;
        // For both kinds of regeneration the monster that gains is the source of the output, not
        // its target.
        case ActionType::HealthRegen:
            if (auto source = FindMonster(output->SourceMonster))
                source->RegenHealth(output->SourceMonster, output->Magnitude, Feedback(*output));
            break;
        case ActionType::AbilityPointsRegen:
            if (auto source = FindMonster(output->SourceMonster)) {
                source->RegenAbilityPoints(output->SourceMonster, output->Magnitude);
                log::Info("ResolveAbilityPointsRegenOutput");
            }
            break;
        // Other types show nothing, yet the caller's delay still passes for them.
        default:
            break;
    }
}

// The output and group are taken by value, so the coroutine owns them while the playback loop
// moves on.
tasks::Task<void> BattleSystem::ResolveUseAbilityOutputAsync(OutputPtr output, OutputGroup group) {
    auto source = FindMonster(output->SourceMonster);
    auto target = FindMonster(output->TargetMonster);
    // Both monsters must be known, even for abilities that animate just one of them.
    if (!source || !target)
        co_return;
    if (!_abilityService)
        _abilityService = services::GetService<IAbilityService>();
    if (!_abilityService)
        throw std::runtime_error("BattleSystem: no ability service");
    tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
        _abilityService->GetAbilityDataAsync(output->Ability.Id.Str());
    std::shared_ptr<AbilityReferences> ability = co_await lookup;
    // The animation type comes from the effect reference, so without it the attack cannot be
    // played.
    if (!ability || !ability->VfxReference())
        throw std::runtime_error("BattleSystem: no effect data for ability " +
                                 output->Ability.Id.Str());
    const AnimActionType attackType = ability->VfxReference()->AnimationType();
    const AbilityDbo& dbo = ability->GetAbilityDbo();
    switch (dbo.Groups) {
        case AbilityGroups::Offense:
            // Two offense abilities are handled apart by id. This one attacks with no genesis, so
            // it does not need one in its data.
            if (dbo.Id.Str() == SlamId) {
                source->Attack(output->SourceMonster, Genesis::None, attackType);
                break;
            }
            // Reflected damage hits the target at once, and the source plays no attack.
            if (dbo.Id.Str() == ReflectionId) {
                target->TakeDamage(output->TargetMonster, output->Magnitude, false,
                                   Feedback(*output), true);
                break;
            }
            // All remaining offense abilities animate like the other groups: an attack by the
            // source in the first genesis of the ability.
            [[fallthrough]];
        case AbilityGroups::Defense:
        case AbilityGroups::Control:
        case AbilityGroups::Support:
            // Guards the access to element 0 below.
            if (dbo.Genesis.empty())
                throw std::runtime_error("BattleSystem: ability " + dbo.Id.Str() +
                                         " has no genesis");
            source->Attack(output->SourceMonster, dbo.Genesis[0], attackType);
            break;
        default:
            break;
    }
    // Reached by every branch that does not throw, including the two special abilities. There is
    // one slot, so a newer ability replaces the effects of an earlier one. The disposal check
    // keeps a late lookup from refilling what OnScopeEnd cleared.
    if (!IsDisposed())
        _vfxOutput = std::make_shared<VfxOutput>(output, group);
}

void BattleSystem::HandlePlayVfx() {
    // A PlayVfxEvent before the first ability has nothing to play. The coroutine gets its own
    // reference, so replacing the slot does not affect effects already playing.
    if (_vfxOutput)
        PlayVfxAsync(_vfxOutput).Forget();
}

tasks::Task<void> BattleSystem::PlayVfxAsync(std::shared_ptr<VfxOutput> output) {
    if (!_vfxControllerService)
        _vfxControllerService = services::GetService<IVfxControllerService>();
    // Missing effects are not an error here: the monsters' animations go on without them.
    if (!_vfxControllerService)
        co_return;
    std::optional<ActionOutputList> group;
    // Copies the list, because the slot may still hold this output and the copy is moved into the
    // call. Without a group the optional stays unset.
    if (output->SimultaneousAbilityOutputs)
        group = *output->SimultaneousAbilityOutputs;
    tasks::Task<void> play =
        _vfxControllerService->PlayEffectsAsync(output->ActionOutputDbo, std::move(group));
    co_await play;
}

void BattleSystem::ResolveUseItemOutput(const OutputPtr& output) {
    auto source = FindMonster(output->SourceMonster);
    if (!source)
        return;
    const ItemType type = output->Item.Type;
    // Only the player's own monsters have their slot quantities tracked, and only for skin items.
    // The records exist from the first begin-round message on.
    if (type == ItemType::Skin && IsSelfMonster(source) && _battleMonsters.SelfMonstersDbo) {
        // The side's record of the user carries its slot quantities.
        for (auto& record : *_battleMonsters.SelfMonstersDbo) {
            if (record.NftId.Str() != source->Id())
                continue;
            // The quantity is taken over from the output, not counted down: a slot showing 3
            // becomes 2 if the output says 2. Applying the same output twice therefore does no
            // harm.
            for (auto& slot : record.Items)
                if (slot.SlotId == output->ItemSlot.SlotId)
                    slot.Quantity = output->ItemSlot.Quantity;
        }
    }
    // Items of other types end here with no animation or effect.
    if (type != ItemType::Skin && type != ItemType::Miscellaneous)
        return;
    PlayItemOutputAsync(output).Forget();
}

tasks::Task<void> BattleSystem::PlayItemOutputAsync(OutputPtr output) {
    auto source = FindMonster(output->SourceMonster);
    auto target = FindMonster(output->TargetMonster);
    if (!source || !target)
        co_return;
    // The result is ignored on purpose: the item service, which it does not cover, is tested next,
    // and the effects service is optional at the end.
    EnsureServicesAssigned();
    if (!_itemService)
        throw std::runtime_error("BattleSystem: no item service");
    tasks::Task<std::shared_ptr<ItemData>> lookup =
        _itemService->GetItemDataAsync(output->Item.Id.Str());
    std::shared_ptr<ItemData> itemData = co_await lookup;
    // Taken after the lookup, so the anchors belong to the monsters as they are when the effect
    // starts.
    auto sourceAnchor = AnchorOf(*source);
    auto targetAnchor = AnchorOf(*target);
    const FeedbackList feedback = Feedback(*output);
    // The item's ability group decides who reacts: offense has the source attack and the target
    // take damage, defense acts on the source, control on both, support on the target.
    switch (output->Item.Modifier.AbilityGroup) {
        case AbilityGroups::Offense:
            source->Attack(output->SourceMonster, Genesis::None, AnimActionType::Generic);
            target->TakeDamage(output->TargetMonster, output->Magnitude, output->IsCritical,
                               feedback, true);
            break;
        case AbilityGroups::Defense:
            source->DefenseAbility(output->SourceMonster, output->Magnitude, output->IsCritical,
                                   feedback);
            break;
        case AbilityGroups::Control:
            source->ControlAbility(output->SourceMonster, output->Magnitude, output->IsCritical,
                                   feedback);
            target->ControlAbility(output->TargetMonster, output->Magnitude, output->IsCritical,
                                   feedback);
            break;
        case AbilityGroups::Support:
            target->UseItem(output->TargetMonster, output->Magnitude, feedback);
            break;
        default:
            break;
    }
    // Plays for every group, also for one without a case above. It is the last use of the anchors
    // and item data, so they are moved.
    if (_visualEffectsService)
        _visualEffectsService
            ->PlayItemEffectAsync(std::move(sourceAnchor), std::move(targetAnchor), false,
                                  std::move(itemData))
            .Forget();
}

// Null means the id was never spawned or the battle is over; callers treat both as nothing to do.
std::shared_ptr<IMonster> BattleSystem::FindMonster(const MonsterDbo& record) const {
    const auto found = _monsters.find(record.NftId.Str());
    return found == _monsters.end() ? nullptr : found->second;
}

// Compares the object and not the id, which works because the sides and the id map hold the same
// spawned monsters. It answers false until the loader's event has delivered the sides.
bool BattleSystem::IsSelfMonster(const std::shared_ptr<IMonster>& monster) const {
    if (!_battleMonsters.SelfMonsters)
        return false;
    for (const auto& entry : *_battleMonsters.SelfMonsters)
        if (entry.Monster == monster)
            return true;
    return false;
}

// ---- mission snapshots --------------------------------------------------------------------

tasks::Task<std::optional<std::vector<MissionDbo>>> BattleSystem::FetchMissionList() {
    if (!_progressData)
        _progressData = services::GetService<IProgressData>();
    // No value stands for not available, and the callers then keep the snapshot they have. An
    // empty list is a valid answer and does replace it.
    if (!_progressData)
        co_return std::nullopt;
    tasks::Task<MissionValue> fetch = _progressData->FetchMissions();
    MissionValue missions = co_await fetch;
    if (missions.Missions.IsNull())
        co_return std::nullopt;
    co_return missions.Missions.Items();
}

// Taken at the start of the match, so that it can be set against the snapshot from the end.
tasks::Task<void> BattleSystem::SavePreBattleMissionData() {
    tasks::Task<std::optional<std::vector<MissionDbo>>> fetch = FetchMissionList();
    auto missions = co_await fetch;
    if (missions)
        _preBattleMissionData = std::move(*missions);
}

// Started by the server's end message alone; a quit by itself takes no snapshot.
tasks::Task<void> BattleSystem::SavePostBattleMissionData() {
    tasks::Task<std::optional<std::vector<MissionDbo>>> fetch = FetchMissionList();
    auto missions = co_await fetch;
    if (missions)
        _postBattleMissionData = std::move(*missions);
}

}  // namespace gorvane
