// The effects service on the virtual clock: preparing a match, the hit at the right moment,
// sounds, simultaneous groups, pool reuse and the release at the match's end.
#include <gtest/gtest.h>

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/VFX/VfxSystem.h"
#include "tests/Gameplay/Effects/EffectsTestSupport.h"

namespace gorvane::testing {
namespace {

// Fixture around one VfxSystem. A test files its effect descriptions in `abilities`, calls Stage
// to prepare the match, calls Play to start an action, then steps the virtual clock and reads the
// reactions kept by the monsters and the sounds kept by `audio`. Abilities go in before Stage,
// because preparing the match is what fills the pools from their templates.
class EffectsServiceTest : public WorldTest {
protected:
    EffectsServiceTest() {
        locator().Register<IAbilityService>(abilities);
        locator().Register<IAudioService>(audio);
        // The object stays inactive while the component is added and its origin data set, so that
        // whatever the system runs on activation already finds both services and the data.
        // Activating earlier would start it half configured.
        auto object = engine::GameObject::Create("VfxSystem");
        object->SetActive(false);
        vfx = object->AddComponent<VfxSystem>();
        vfx->_vfxCastOriginData = std::make_shared<CastOriginData>();
        // The offset is added to a monster's position: an enemy at (1, 0, 0) gets its body centre
        // at (1, 1, 0), which the first test checks.
        vfx->_vfxCastOriginData->_monsterCastOrigins = {
            {VfxOriginType::MonsterBodyCenter, {0, 1, 0}}};
        object->SetActive(true);
    }

    // Allies at x = -1, -2, ..., enemies at 1, 2, ...; every monster carries `ability`.
    void Stage(int allies, int enemies, const std::string& ability = "ab-test") {
        std::vector<IMonsterWithPhoto> near, far;
        for (int i = 0; i < allies + enemies; ++i) {
            const bool ally = i < allies;
            // Slots count from 0 on both sides. Stage(2, 2) gives a0 at x = -1 and a1 at -2 for i
            // = 0 and 1, then e0 at 1 and e1 at 2 for i = 2 and 3.
            const int slot = ally ? i : i - allies;
            auto monster = std::make_shared<StageMonster>(
                (ally ? "a" : "e") + std::to_string(slot),
                engine::Vector3{(ally ? -1.0f : 1.0f) * static_cast<float>(slot + 1), 0, 0},
                std::vector<std::string>{ability, ""});
            // A second Stage replaces monsters with the same id, so lookups by id reach the newest
            // ones. Ids that are not staged again stay in the map unless the test clears it.
            monsters[monster->Id()] = monster;
            (ally ? near : far).push_back({monster, nullptr});
        }
        Await(vfx->InstantiateVfxAsync(near, far));
    }

    // Builds the backend's result of an action. `health` is what the target has left afterwards,
    // not the damage dealt.
    static std::shared_ptr<ActionOutputDbo> Output(const std::string& source,
                                                   const std::string& target, float health,
                                                   const std::string& ability = "ab-test") {
        auto output = std::make_shared<ActionOutputDbo>();
        output->SourceMonster.NftId = source;
        output->TargetMonster.NftId = target;
        output->TargetMonster.CurrentHealthPoints = health;
        // Staged monsters start at 100 health, so the magnitude is the difference: health 60 gives
        // a magnitude of 40.
        output->Magnitude = 100 - health;
        output->Ability.Id = ability;
        output->Ability.Groups = AbilityGroups::Offense;
        return output;
    }

    // Plays the action and returns the game time at which it started.
    double Play(std::shared_ptr<ActionOutputDbo> output,
                std::optional<ActionOutputList> group = std::nullopt) {
        // Read before the call, so that game time passing inside Await counts towards the measured
        // delays.
        const double start = engine::CurrentTime().time;
        Await(vfx->PlayEffectsAsync(std::move(output), std::move(group)));
        return start;
    }

    std::shared_ptr<FixedAbilityService> abilities = std::make_shared<FixedAbilityService>();
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    std::shared_ptr<VfxSystem> vfx;
    std::map<std::string, std::shared_ptr<StageMonster>> monsters;
};

TEST_F(EffectsServiceTest, PreparingAMatchFilesBothSidesAndOneInstancePerTemplate) {
    const auto bolt = EffectTemplate("VFX_Bolt", 1, 0, true, true);
    auto step = SpawnStep(bolt, VfxSpawnType::Target);
    step.completedTrajectoryVfxs.Value = {
        SpawnStep(EffectTemplate("VFX_Splash", 1, 0), VfxSpawnType::Target)};
    // Two steps share the bolt template, and pools are filed by template name, so the bolt gets
    // one pool with one instance. The splash, reached only through the first step's follow-ups,
    // gets the second pool.
    abilities->Add("ab-test", Description({step, SpawnStep(bolt, VfxSpawnType::Self)}));
    Stage(1, 1);
    EXPECT_EQ(locator().Get<IVfxControllerService>().get(),
              static_cast<IVfxControllerService*>(vfx.get()));
    ASSERT_EQ(vfx->MonstersAbility()->Size(), 2u);
    const auto ally = vfx->MonstersAbility()->Find("a0");
    const auto enemy = vfx->MonstersAbility()->Find("e0");
    EXPECT_TRUE(ally->IsAlly);
    EXPECT_EQ(ally->IndexSpawn, IndexSpawned::Middle);
    EXPECT_FALSE(enemy->IsAlly);
    EXPECT_EQ(enemy->IndexSpawn, IndexSpawned::Middle);
    EXPECT_EQ(enemy->GetOriginPosition(VfxOriginType::MonsterBodyCenter),
              (engine::Vector3{1, 1, 0}));
    EXPECT_EQ(vfx->Pools()->PoolCount(), 2u) << "the template and its follow-up";
    EXPECT_EQ(vfx->Pools()->Find("VFX_Bolt")->CountCreated(), 1u);

    // The flags report what is missing: nullopt for the own side prints True, while an empty enemy
    // list still counts as given and prints False.
    Await(vfx->InstantiateVfxAsync(std::nullopt, std::vector<IMonsterWithPhoto>{}));
    EXPECT_TRUE(logs.Contains("Error: Is missing SelfMonsters [True] EnemyMonsters [False]"));
    // This ability has a record but no effect description. Preparing logs that and still
    // completes, otherwise the Await in Stage would not get through.
    abilities->Add("ab-none", nullptr);
    Stage(1, 0, "ab-none");
    EXPECT_TRUE(logs.Contains("Error: IsNull VfxSystem VfxReference[True]"));
}

TEST_F(EffectsServiceTest, TheHitArrivesAtStartPlusSoundDelayPlusTheFirstPositiveFeedbackTime) {
    // The two feedback times are tried in both orders and the smaller one wins, whichever step
    // holds it. With a sound the delay is added on top: 0.3 + 0.5 = 0.8 seconds.
    struct Case {
        float firstFeedback, secondFeedback;
        bool sound;
        double expectedDelay;  // < 0: no hit
    };
    const Case cases[] = {
        {0.5f, 1.2f, false, 0.5},
        {1.2f, 0.5f, false, 0.5},
        {0.5f, 1.2f, true, 0.8},
        {0, 0, false, -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Pools are filed by template name: each case has its own templates.
        const std::string suffix = std::to_string(++n);
        // A time of 0 also switches the template's feedback flag off, so in the last case neither
        // step can trigger a hit.
        auto first =
            SpawnStep(EffectTemplate("VFX_A" + suffix, 2, c.firstFeedback, c.firstFeedback > 0),
                      VfxSpawnType::Target);
        if (c.sound) {
            first._audioData = AudioData::Create("SFX_Hit", 0.5f);
            first._delayTimeToAudio = 0.3f;
        }
        auto second =
            SpawnStep(EffectTemplate("VFX_B" + suffix, 2, c.secondFeedback, c.secondFeedback > 0),
                      VfxSpawnType::Target);
        abilities->Add("ab-test", Description({first, second}));
        monsters.clear();
        Stage(1, 1);
        const double start = Play(Output("a0", "e0", 60));
        // Runs past the later feedback time of 1.2 seconds, even with the sound delay added, so a
        // second hit from the other step would show up in the count below.
        StepSeconds(2.5);
        auto& enemy = *monsters["e0"];
        if (c.expectedDelay < 0) {
            EXPECT_TRUE(enemy.reactions.empty()) << "no step has a feedback time";
            EXPECT_EQ(enemy.record.CurrentHealthPoints, 100);
            continue;
        }
        ASSERT_EQ(enemy.reactions.size(), 1u) << "applied once";
        EXPECT_EQ(enemy.reactions[0], "TakeDamage");
        EXPECT_EQ(enemy.magnitudes[0], 40);
        EXPECT_EQ(enemy.record.CurrentHealthPoints, 60);
        // The clock moves in frames, so an event can land a little after its exact time. One and a
        // half frames of tolerance covers that.
        EXPECT_NEAR(enemy.reactionTimes[0] - start, c.expectedDelay, 1.5 * kFrame)
            << c.firstFeedback;
        EXPECT_TRUE(monsters["a0"]->reactions.empty()) << "the source is not hit";
        if (c.sound) {
            ASSERT_EQ(audio->played.size(), 1u);
            EXPECT_NEAR(audio->played[0].second - start, 0.3, 1.5 * kFrame);
            audio->played.clear();
        }
    }
}

TEST_F(EffectsServiceTest, ASoundOnlyStepPlaysAfterItsSoundDelayWhateverItsStartTime) {
    VfxCoreInfo chime;
    // The start time of 2 seconds lies beyond the one second stepped below, so the sound could not
    // be heard in time if it waited for it. Without an effect object there is no hit either.
    chime.startExecutionTime = 2;
    chime._audioData = AudioData::Create("SFX_Chime", 0.5f);
    chime._delayTimeToAudio = 0.25f;
    abilities->Add("ab-test", Description({chime}));
    Stage(1, 1);
    const double start = Play(Output("a0", "e0", 60));
    StepSeconds(1);
    ASSERT_EQ(audio->played.size(), 1u);
    EXPECT_EQ(audio->played[0].first, "SFX_Chime");
    EXPECT_NEAR(audio->played[0].second - start, 0.25, 1.5 * kFrame);
    EXPECT_TRUE(monsters["e0"]->reactions.empty());
}

TEST_F(EffectsServiceTest, ASimultaneousGroupMarksEveryTarget) {
    abilities->Add(
        "ab-test",
        Description({SpawnStep(EffectTemplate("VFX_A", 1, 0.3f), VfxSpawnType::EachEnemy)}));
    Stage(2, 2);
    // The caster hits both enemies and itself.
    auto first = Output("a0", "e0", 70);
    // `first` is both the action played and a member of the group. Ally a1 is in no output and
    // must stay untouched.
    ActionOutputList group{first, Output("a0", "e1", 80), Output("a0", "a0", 90)};
    Play(first, group);
    StepSeconds(0.5);
    EXPECT_EQ(monsters["e0"]->record.CurrentHealthPoints, 70);
    EXPECT_EQ(monsters["e1"]->record.CurrentHealthPoints, 80);
    ASSERT_EQ(monsters["a0"]->reactions.size(), 1u)
        << "the source's pending hit is cleared first, then marked by the group";
    EXPECT_EQ(monsters["a0"]->record.CurrentHealthPoints, 90);
    EXPECT_TRUE(monsters["a1"]->reactions.empty());
    // The round keeps the source and target of the action passed first, not those of the last
    // group member.
    EXPECT_EQ(vfx->CurrentRoundAbility()->SourceMonster()->Id(), "a0");
    EXPECT_EQ(vfx->CurrentRoundAbility()->TargetMonster()->Id(), "e0");
}

TEST_F(EffectsServiceTest, PooledObjectsAreReusedAndTheMatchEndGivesUpThePools) {
    abilities->Add(
        "ab-test",
        Description({SpawnStep(EffectTemplate("VFX_A", 1, 0.3f), VfxSpawnType::Target)}));
    Stage(1, 1);
    auto pool = vfx->Pools()->Find("VFX_A");
    for (int round = 0; round < 3; ++round) {
        Play(Output("a0", "e0", 90 - 10 * round));
        // Longer than the template's destroy time of 1 second, so the instance is back in the pool
        // before the next round asks for one. A shorter step could make the pool create a second
        // instance.
        StepSeconds(1.2);
        EXPECT_EQ(pool->CountCreated(), 1u) << "the instance made in advance serves every round";
        EXPECT_EQ(pool->CountInactive(), 1u);
    }
    EXPECT_EQ(monsters["e0"]->reactions.size(), 3u);

    Play(Output("a0", "e0", 50));
    // The match ends after 0.1 seconds, before the hit due at 0.3, so the hit has to arrive
    // although its pool has already been given up.
    StepSeconds(0.1);
    bus().Invoke(EndMatchMessageReceivedEvent{EndMatchMessage{}});
    EXPECT_EQ(vfx->Pools()->PoolCount(), 0u);
    StepSeconds(1.2);
    EXPECT_EQ(monsters["e0"]->record.CurrentHealthPoints, 50)
        << "the playing effect finished normally";
    EXPECT_EQ(vfx->MonstersAbility()->Size(), 2u) << "the records stay";
    // The monster records survived the end of the match, so another action can still play and
    // makes its pool anew on demand.
    Play(Output("a0", "e0", 40));
    ASSERT_EQ(vfx->Pools()->PoolCount(), 1u);
    EXPECT_NE(vfx->Pools()->Find("VFX_A"), pool) << "a fresh pool";
    StepSeconds(1.2);
    EXPECT_EQ(monsters["e0"]->record.CurrentHealthPoints, 40);
}

TEST_F(EffectsServiceTest, MissingPartsPlayNothing) {
    abilities->Add(
        "ab-test",
        Description({SpawnStep(EffectTemplate("VFX_A", 1, 0.3f), VfxSpawnType::Target)}));
    abilities->Add("ab-bare", nullptr);
    Stage(1, 1);
    // In the logged line, True marks the part that is missing. An unknown target gives
    // TargetMonster[True], and an ability without a description gives VfxData[True].
    Play(Output("a0", "nobody", 10));
    Play(Output("a0", "e0", 10, "ab-bare"));
    StepSeconds(1);
    EXPECT_TRUE(
        logs.Contains("Error: Data not found => MonstersAbility[False] VfxData[False] "
                      "SourceMonster[False] TargetMonster[True]"));
    EXPECT_TRUE(logs.Contains("VfxData[True]"));
    EXPECT_TRUE(monsters["e0"]->reactions.empty());
    // The ability service returns a null record for an unknown id, unlike the bare ability, whose
    // record exists. The task is already faulted when the call returns, so no clock step is
    // needed.
    auto unknown = vfx->PlayEffectsAsync(Output("a0", "e0", 10, "ab-unknown"), std::nullopt);
    EXPECT_TRUE(unknown.IsFaulted()) << "an ability the catalogue does not know fails the playback";
    // There is nothing to check afterwards; the test passes if a null output is accepted without
    // an exception.
    vfx->PlayEffects(nullptr);
}

TEST_F(EffectsServiceTest, TheServiceEndsWithItsObject) {
    abilities->Add(
        "ab-test",
        Description({SpawnStep(EffectTemplate("VFX_A", 1, 0.3f), VfxSpawnType::Target)}));
    Stage(1, 1);
    Play(Output("a0", "e0", 60));
    // Destroyed while the hit at 0.3 seconds is pending. The fixture's shared pointer keeps the
    // component itself alive, so its emptied records can still be read below.
    engine::GameObject::Destroy(vfx->gameObjectPtr());
    EXPECT_EQ(locator().Get<IVfxControllerService>(), nullptr);
    EXPECT_EQ(vfx->MonstersAbility()->Size(), 0u);
    StepSeconds(1);
    EXPECT_TRUE(monsters["e0"]->reactions.empty()) << "no hit after the end";
}

}  // namespace
}  // namespace gorvane::testing
