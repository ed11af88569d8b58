// Playing back a 20-round battle of six monsters: every ActionOutput message of the match goes
// through the battle service (grouping, the 250 ms spacing on the frame clock, the ability and
// item lookups, the monsters' reactions and the stored effect) while the frames run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Battle/BattleSystem.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/UserDataFakes.h"

namespace {

using namespace gorvane;

// With six turns a round this makes 20 × 6 = 120 messages. Each is followed by 90 frames, so one
// battle runs 10,800 frames, or 180 seconds of game time.
constexpr int kRounds = 20;
constexpr float kFrame = 1.0f / 60;

// A monster that takes the server's records as a scene monster would: health and points.
class PlayedMonster : public testing::RecordMonster {
public:
    using RecordMonster::RecordMonster;
    // Counts the calls that reached this monster: attacks, hits, regenerations and resets.
    int reactions = 0;
    void Attack(const MonsterDbo&, Genesis, AnimActionType) override { ++reactions; }
    void TakeDamage(const MonsterDbo& dbo, float, bool, const FeedbackList&, bool) override {
        Take(dbo);
    }
    void RegenHealth(const MonsterDbo& dbo, float, const FeedbackList&) override { Take(dbo); }
    void RegenAbilityPoints(const MonsterDbo& dbo, float) override { Take(dbo); }
    void ResetMonster(const MonsterDbo& dbo) override { Take(dbo); }

private:
    // Overwrites the two values with those of the server's record and calculates nothing, so the
    // amounts passed to TakeDamage and the regeneration calls have no effect on them.
    void Take(const MonsterDbo& dbo) {
        record.CurrentHealthPoints = dbo.CurrentHealthPoints;
        record.CurrentAbilityPoints = dbo.CurrentAbilityPoints;
        ++reactions;
    }
};

// Hands the monsters back unchanged in a finished task, so setting up a side never waits.
class PlayerData : public testing::FakeMonsterRoster {
public:
    tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) override {
        return tasks::FromResult(std::move(monsters));
    }
};

// Spawning hands out the prepared monsters by id.
class Roster : public testing::IdleMonsterPersistence {
public:
    // Filled by the benchmark before the battle is set up. An id that was not prepared makes at()
    // throw, so a mistake in the ids stops the run and does not go unnoticed.
    std::map<std::string, std::shared_ptr<IMonster>> monsters;
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonstersInBattleAsync(bool, MonsterDbo dbo, int,
                                                                      int) override {
        return tasks::FromResult(monsters.at(dbo.NftId.Str()));
    }
};

class Abilities : public IAbilityService {
public:
    // Knows only the abilities added by the benchmark; asking for another id throws from at().
    std::map<std::string, std::shared_ptr<AbilityReferences>> byId;
    void Add(const std::string& id, AbilityGroups groups, AbilityTargetingType targeting) {
        AbilityDbo dbo;
        dbo.Id = id;
        dbo.Groups = groups;
        dbo.TargetingType = targeting;
        dbo.Genesis = json::List<Genesis>{Genesis::Fire};
        auto references = std::make_shared<AbilityReferences>(dbo);
        // VfxReference() gives a const reference, and the cast writes through it. This puts an
        // empty effect record into the ability, so that it carries one without loading an asset.
        const_cast<std::shared_ptr<VfxCoreData>&>(references->VfxReference()) =
            std::make_shared<VfxCoreData>();
        byId[id] = references;
    }
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        return tasks::FromResult(byId.at(id));
    }
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo>) override {
        return tasks::CompletedTask();
    }
};

class Effects : public IVfxControllerService {
public:
    // Counts PlayEffectsAsync only. The PlayEffects overload above it does nothing and is not
    // counted.
    int played = 0;
    void UpdateMonsterPositions(MonsterAbility&) override {}
    void PlayEffects(std::shared_ptr<RoundAbility>) override {}
    tasks::Task<void> PlayEffectsAsync(std::shared_ptr<ActionOutputDbo>,
                                       std::optional<ActionOutputList>) override {
        ++played;
        return tasks::CompletedTask();
    }
    tasks::Task<void> InstantiateVfxAsync(std::optional<std::vector<IMonsterWithPhoto>>,
                                          std::optional<std::vector<IMonsterWithPhoto>>) override {
        return tasks::CompletedTask();
    }
};

// Needed so that the battle finds a service of this type. The match contains no item output, and
// the call would complete at once.
class ItemEffects : public IBattleVisualEffectsService {
public:
    tasks::Task<void> PlayItemEffectAsync(std::shared_ptr<engine::GameObject>,
                                          std::shared_ptr<engine::GameObject>, bool,
                                          std::shared_ptr<ItemData>) override {
        return tasks::CompletedTask();
    }
};

// Makes one output with fixed numbers: the source at 80 health, the target at 60, a magnitude of
// 12 and one default feedback entry. Nothing adds up over the rounds, so no record ever arrives
// with zero health and the last round costs the same kind of work as the first.
std::shared_ptr<ActionOutputDbo> Output(ActionType type, const std::string& source,
                                        const std::string& target, const std::string& ability,
                                        AbilityTargetingType targeting) {
    auto output = std::make_shared<ActionOutputDbo>();
    output->Type = type;
    output->SourceMonster.NftId = source;
    output->SourceMonster.CurrentHealthPoints = 80;
    output->TargetMonster.NftId = target;
    output->TargetMonster.CurrentHealthPoints = 60;
    output->Ability.Id = ability;
    output->Ability.TargetingType = targeting;
    output->Magnitude = 12;
    output->DamageFeedbackInfosDbos = json::List<DamageFeedbackInfosDbo>{DamageFeedbackInfosDbo{}};
    return output;
}

// One turn per monster per round: an ability (every third one at the whole other side, three
// outputs), a burn tick, a health and an ability-point regeneration.
std::vector<std::shared_ptr<ActionOutputMessage>> Match(const std::vector<std::string>& self,
                                                        const std::vector<std::string>& enemy) {
    std::vector<std::shared_ptr<ActionOutputMessage>> messages;
    for (int round = 0; round < kRounds; ++round)
        for (int turn = 0; turn < 6; ++turn) {
            // Even turns belong to the own side and odd turns to the enemy, and turn / 2 picks the
            // monster. Turn 3, for example, is enemy[1], "npc-102", acting against the own side.
            // This needs three monsters on each side.
            const bool mine = turn % 2 == 0;
            const auto& side = mine ? self : enemy;
            const auto& other = mine ? enemy : self;
            const std::string& source = side[turn / 2];
            auto message = std::make_shared<ActionOutputMessage>();
            message->Actions = json::List<std::shared_ptr<ActionOutputDbo>>::Empty();
            // Holds for two of the six turns in every round, in round 0 for turns 0 and 3. Such a
            // message has 3 + 3 = 6 outputs, the others 1 + 3 = 4, so a round has 2 × 6 + 4 × 4 =
            // 28 and the whole match 560.
            if ((round + turn) % 3 == 0) {
                for (const auto& target : other)
                    message->Actions.push_back(Output(ActionType::Ability, source, target,
                                                      "ab-quake", AbilityTargetingType::AllEnemys));
            } else {
                // The target changes with the turn: turn 4 strikes other[1], turn 5 strikes
                // other[2].
                message->Actions.push_back(Output(ActionType::Ability, source, other[turn % 3],
                                                  "ab-ember", AbilityTargetingType::Single));
            }
            // The burn tick has no ability id and lands on the first monster of the other side in
            // every turn.
            message->Actions.push_back(Output(ActionType::AbilityEffect, source, other[0], {},
                                              AbilityTargetingType::Single));
            message->Actions.push_back(
                Output(ActionType::HealthRegen, source, source, {}, AbilityTargetingType::Single));
            message->Actions.push_back(Output(ActionType::AbilityPointsRegen, source, source, {},
                                              AbilityTargetingType::Single));
            messages.push_back(std::move(message));
        }
    return messages;
}

void BM_PlayTwentyRoundBattle(benchmark::State& state) {
    const std::vector<std::string> self{"101", "102", "103"};
    const std::vector<std::string> enemy{"npc-101", "npc-102", "npc-103"};
    log::SetConsoleEnabled(false);  // the battle's log lines are written, not printed
    // This total grows over all the battles that are run, while the two counts below it are set
    // anew by each battle and end up describing the last one.
    std::size_t outputs = 0;
    int reactions = 0;
    int effectsPlayed = 0;
    for (auto _ : state) {
        // Setup is kept out of the measured time. Each pass gets a new world, new doubles and a
        // new battle, so no battle starts with what an earlier one left behind.
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        services::RegisterService<IGlobalDatabaseService>(
            std::make_shared<testing::CatalogueDouble>());
        RegisterUserData(std::make_shared<PlayerData>());
        auto abilities = std::make_shared<Abilities>();
        // The two ids must be the ones that Match writes into its outputs, with the same targeting
        // types.
        abilities->Add("ab-ember", AbilityGroups::Offense, AbilityTargetingType::Single);
        abilities->Add("ab-quake", AbilityGroups::Offense, AbilityTargetingType::AllEnemys);
        services::RegisterService<IAbilityService>(abilities);
        auto effects = std::make_shared<Effects>();
        services::RegisterService<IVfxControllerService>(effects);
        services::RegisterService<IBattleVisualEffectsService>(std::make_shared<ItemEffects>());
        // Comes after the abilities and effects are registered, so those doubles are already there
        // for the battle service to find.
        auto battle = BattleSystem::Provide();
        auto roster = std::make_shared<Roster>();
        LoadingInfoMessage loading;
        loading.SelfUserBattleInfo.Monsters = json::List<MonsterDbo>::Empty();
        loading.EnemyUserBattleInfo.Monsters = json::List<MonsterDbo>::Empty();
        // Prepares a monster for each id and puts a record with nothing but that id into the
        // matching list. Comparing the address of the list with that of `self` tells which side is
        // being filled.
        for (const auto* side : {&self, &enemy})
            for (const auto& id : *side) {
                roster->monsters[id] = std::make_shared<PlayedMonster>(id);
                MonsterDbo dbo;
                dbo.NftId = id;
                (side == &self ? loading.SelfUserBattleInfo : loading.EnemyUserBattleInfo)
                    .Monsters.push_back(dbo);
            }
        services::RegisterService<IMonsterPersistence>(roster);
        // The sides as the loader hands them over (spawning completes at once here).
        tasks::Task<BattleMonstersData> spawn = battle->SetupMonstersAsync(loading);
        world->Frame(kFrame);
        // Result() is read here, so the spawn task has to be finished by now; the roster double
        // returns finished tasks for this.
        world->bus().Invoke(SetupBattleLoadingUIEvent{{}, {}, spawn.Result()});
        // Built before the timer resumes, so that making the 120 messages is not measured.
        const auto match = Match(self, enemy);
        state.ResumeTiming();

        // Each turn's message arrives 1.5 s after the previous one, as the embedded server
        // spaces them; the frames run at 60 per second throughout.
        for (const auto& message : match) {
            world->bus().Invoke(ActionOutputMessageReceivedEvent(message));
            world->bus().Invoke(PlayVfxEvent{});
            // 90 frames of 1/60 s make the 1.5 s between two turns. Even six outputs played one by
            // one, 250 ms apart, would need only 5 × 0.25 = 1.25 s, so a message has time to play
            // out before the next one arrives.
            for (int frame = 0; frame < 90; ++frame)
                world->Frame(kFrame);
            outputs += message->Actions.size();
        }
        effectsPlayed = effects->played;
        reactions = 0;
        // The cast is valid because the setup above puts only PlayedMonster objects into this map.
        for (const auto& [id, monster] : roster->monsters)
            reactions += std::static_pointer_cast<PlayedMonster>(monster)->reactions;

        // Teardown is not measured either. The battle is disposed of while its world still exists,
        // and only then does the world go. The timer is resumed at the end because the next pass
        // begins by pausing it.
        state.PauseTiming();
        battle->Dispose();
        world.reset();
        state.ResumeTiming();
    }
    // What one battle played: a check that the playback ran, not a rate.
    state.counters["reactions"] = reactions;
    // The two plain counters show the last battle, whereas outputs/s divides the total of all
    // battles by the measured time.
    state.counters["effects"] = effectsPlayed;
    state.counters["outputs/s"] =
        benchmark::Counter(static_cast<double>(outputs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayTwentyRoundBattle)->Unit(benchmark::kMillisecond);

}  // namespace
