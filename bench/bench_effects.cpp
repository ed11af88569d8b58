// One round of ability effects for six monsters (three a side): the effect records and pools
// made at loading, then per round every monster's ability played in turn (a flight with a
// follow-up splash, and a spawn on each enemy), the hits applied, and every object back in its
// pool.
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Gameplay/VFX/VfxSystem.h"
#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "tests/Support/MonsterDoubles.h"

namespace {

using namespace gorvane;

// A monster double whose position and transform both come from one scene object, so effects fly
// between real places. It counts the hits it takes instead of losing health.
class BenchMonster : public testing::RecordMonster {
public:
    BenchMonster(std::string id, engine::Vector3 position)
        : RecordMonster(id), object(engine::GameObject::Create(id)) {
        object->transform().localPosition = position;
        record.CurrentHealthPoints = 100;
    }
    std::shared_ptr<engine::GameObject> object;
    int hits = 0;
    engine::Vector3 Position() const override { return object->transform().position(); }
    engine::Transform* GetMonsterTransform() const override { return &object->transform(); }
    // Both ids must be keys of BenchAbilities::records, since GetAbilityDataAsync finds a record
    // by exact id.
    std::vector<AbilitySlotDbo> Abilities() const override {
        return {AbilitySlotDbo{1, false, json::Text("ab-bolt")},
                AbilitySlotDbo{1, false, json::Text("ab-storm")}};
    }
    // The arguments are ignored, so hits counts calls and not damage: an output with a Magnitude
    // of 5 adds one for each call.
    void TakeDamage(const MonsterDbo&, float, bool, const FeedbackList&, bool) override { ++hits; }
};

// Answers from memory with tasks that are already complete, so no loading delay enters the
// figures.
class BenchAbilities : public IAbilityService {
public:
    std::map<std::string, std::shared_ptr<AbilityReferences>> records;
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        // at() throws for an id that the bench did not add, where operator[] would quietly insert
        // a null record.
        return tasks::FromResult(records.at(id));
    }
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo>) override {
        return tasks::CompletedTask();
    }
};

// Builds one effect step, anchored at the body centre on both the caster's and the target's side.
// The template is looked up by name, so it must be registered before this is called.
VfxCoreInfo Step(const char* templ, VfxCastType cast, VfxSpawnType spawn) {
    VfxCoreInfo step;
    step.effect = FindVfxTemplate(templ);
    if (!step.effect)
        throw std::runtime_error(std::string("no template ") + templ);
    step.castType = cast;
    step.spawnType = spawn;
    step.castOriginType = VfxOriginType::MonsterBodyCenter;
    step.targetOriginType = VfxOriginType::MonsterBodyCenter;
    step.targetSpawnType = VfxSpawnType::Target;
    return step;
}

std::shared_ptr<AbilityReferences> Ability(const char* id, std::vector<VfxCoreInfo> steps) {
    AbilityDbo dbo;
    dbo.Id = id;
    dbo.Groups = AbilityGroups::Offense;
    dbo.Genesis = json::List<Genesis>{Genesis::Fire};
    auto record = std::make_shared<AbilityReferences>(dbo);
    auto vfx = std::make_shared<VfxCoreData>();
    vfx->_vfxCoreInfos = std::move(steps);
    record->SetVfxReference(vfx);
    return record;
}

// The world is declared first, so it is built before the members that hold scene objects and
// destroyed after them.
struct EffectsBench {
    engine::World world;
    std::shared_ptr<BenchAbilities> abilities = std::make_shared<BenchAbilities>();
    std::shared_ptr<VfxSystem> vfx;
    std::vector<std::shared_ptr<BenchMonster>> monsters;
    std::vector<IMonsterWithPhoto> near, far;

    EffectsBench() {
        log::SetConsoleEnabled(false);
        for (const auto& settings : SampleVfxTemplates())
            RegisterVfxTemplate(MakeVfxTemplate(settings));
        auto bolt = Step("VFX_Projectile", VfxCastType::Trajectory, VfxSpawnType::Default);
        // The burst hangs from the bolt's completed trajectory and is not a second step of the
        // ability, so it belongs to the end of the flight.
        bolt.completedTrajectoryVfxs.Value = {
            Step("VFX_Burst", VfxCastType::Spawn, VfxSpawnType::Target)};
        abilities->records["ab-bolt"] = Ability("ab-bolt", {bolt});
        // The storm has two steps of its own in one list: an impact on each enemy and a screen
        // effect.
        abilities->records["ab-storm"] =
            Ability("ab-storm", {Step("VFX_Impact", VfxCastType::Spawn, VfxSpawnType::EachEnemy),
                                 Step("VFX_Quake", VfxCastType::Screen, VfxSpawnType::Default)});
        world.locator().Register<IAbilityService>(abilities);
        auto object = engine::GameObject::Create("VfxSystem");
        // The object stays inactive while the component is added and given its cast origins, so it
        // is switched on only with its data in place.
        object->SetActive(false);
        vfx = object->AddComponent<VfxSystem>();
        vfx->_vfxCastOriginData = std::make_shared<CastOriginData>();
        // Step uses this one origin type for both ends, so a single entry is enough. Another
        // origin type in a step would need its own entry here.
        vfx->_vfxCastOriginData->_monsterCastOrigins = {
            {VfxOriginType::MonsterBodyCenter, {0, 1, 0}}};
        object->SetActive(true);
        for (int i = 0; i < 6; ++i) {
            // The first three stand at x = -1, -2, -3 and the others at 1, 2, 3: for i = 4 the
            // sign is positive and 4 % 3 + 1 gives x = 2.
            auto monster = std::make_shared<BenchMonster>(
                "m" + std::to_string(i),
                engine::Vector3{(i < 3 ? -1.0f : 1.0f) * float(i % 3 + 1), 0, 0});
            // The side lists share ownership of the same monsters, so indices 0 to 2 are near and
            // 3 to 5 far. Round relies on this split to choose targets.
            monsters.push_back(monster);
            (i < 3 ? near : far).push_back({monster, nullptr});
        }
    }

    // Steps the world until the task ends, for at most 600 frames, which is 10 seconds of scene
    // time. A task that is already complete costs no frame, and one that is unfinished or faulted
    // throws, so a broken setup gives no figures.
    void Run(const tasks::Task<void>& task) {
        for (int i = 0; i < 600 && !task.IsCompleted(); ++i)
            world.Frame(1.0f / 60);
        if (!task.IsCompleted() || task.IsFaulted())
            throw std::runtime_error("an effect task did not complete");
    }

    // Source and target are indices into monsters and must be 0 to 5, as operator[] does not check
    // them. The output carries only the monsters' ids.
    std::shared_ptr<ActionOutputDbo> Output(int source, int target, const char* ability) {
        auto output = std::make_shared<ActionOutputDbo>();
        output->SourceMonster.NftId = monsters[source]->Id();
        output->TargetMonster.NftId = monsters[target]->Id();
        output->Ability.Id = ability;
        output->Ability.Groups = AbilityGroups::Offense;
        output->Magnitude = 5;
        return output;
    }

    // Every monster acts once; frames run until every effect object is back in its pool.
    void Round() {
        for (int source = 0; source < 6; ++source) {
            // Each monster aims at its opposite number: 0 at 3, 1 at 4, 2 at 5, and 3 back at 0.
            const int target = source < 3 ? 3 + source : source - 3;
            // Even sources play the bolt and odd ones the storm, so a round holds three of each.
            auto play = vfx->PlayEffectsAsync(
                Output(source, target, source % 2 ? "ab-storm" : "ab-bolt"), std::nullopt);
            // The play must complete before the next monster starts. The 110 frames after it,
            // about 1.8 seconds of scene time, are a fixed count and part of the measured round.
            Run(play);
            // A turn: the flight, the splash and the hits, until the objects have returned.
            for (int frame = 0; frame < 110; ++frame)
                world.Frame(1.0f / 60);
        }
    }
};

void BM_InstantiateEffectsForSixMonsters(benchmark::State& state) {
    EffectsBench bench;
    for (auto _ : state) {
        auto setup = bench.vfx->InstantiateVfxAsync(bench.near, bench.far);
        bench.Run(setup);
        // The release is needed after every setup but is kept out of the timing, so only the
        // instantiation is measured.
        state.PauseTiming();
        bench.vfx->Pools()->ReleaseAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_InstantiateEffectsForSixMonsters)->Unit(benchmark::kMicrosecond);

void BM_OneRoundOfEffectsForSixMonsters(benchmark::State& state) {
    // One bench and one setup serve all the rounds, so the pools carry over from each round to the
    // next.
    EffectsBench bench;
    auto setup = bench.vfx->InstantiateVfxAsync(bench.near, bench.far);
    bench.Run(setup);
    for (auto _ : state)
        bench.Round();
    int hits = 0;
    for (const auto& monster : bench.monsters)
        hits += monster->hits;
    // This total is not divided by the iterations: if objects are reused, it stays level however
    // many rounds are run. A template without a pool adds nothing.
    std::size_t created = 0;
    for (const char* name : {"VFX_Projectile", "VFX_Burst", "VFX_Impact", "VFX_Quake"})
        if (auto pool = bench.vfx->Pools()->Find(name))
            created += pool->CountCreated();
    state.counters["hits/round"] = double(hits) / double(state.iterations());
    state.counters["objects made"] = double(created);
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_OneRoundOfEffectsForSixMonsters)->Unit(benchmark::kMillisecond);

}  // namespace
