/*
 * Checks which audio source a sound lands on, when delayed sounds start, and how scene behaviours
 * reach the manager. The fixture builds one manager with three clips and two sources, and the
 * tests read the sources back after stepping the world's clock. Because a playing source counts as
 * busy until its clip ends, the order of calls and steps decides which index each expectation
 * uses.
 */
#include <gtest/gtest.h>

#include "Audio/SoundManager.h"
#include "Platform/UI/Selectable.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using audio::AudioClip;
using audio::AudioSource;

class SoundManagerTest : public gorvane::testing::WorldTest {
protected:
    SoundManagerTest() {
        auto object = engine::GameObject::Create("Sounds");
        // Built like a scene: the fields are wired before the manager wakes.
        engine().BeginBuild(engine().scenes().activeScene());
        manager = object->AddComponent<SoundManager>();
        for (auto name : {"hit", "clickA", "clickB"})
            manager->clips.push_back(std::make_shared<AudioClip>(name, 1.0f));
        // Two sources are the smallest set that shows both the fallback to a second source and the
        // case where none is idle.
        for (int i = 0; i < 2; ++i)
            manager->sources.push_back(object->AddComponent<AudioSource>());
        engine().EndBuild();
    }
    std::shared_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, PlaysOnTheFirstIdleSourceAndNothingWhenAllAreBusy) {
    EXPECT_EQ(SoundManager::Current(), manager);
    EXPECT_EQ(manager->clipsPool().size(), 3u);
    manager->PlayClip("hit");
    manager->PlayClip("nothing");
    EXPECT_TRUE(manager->sources[0]->isPlaying());
    EXPECT_FALSE(manager->sources[1]->isPlaying());
    manager->PlayClip("clickA");
    EXPECT_EQ(manager->sources[1]->clip()->name(), "clickA");
    manager->PlayClip("clickB");
    // "hit" and "clickA" hold both sources, so "clickB" is dropped, not queued, and the sum stays
    // 2.
    EXPECT_EQ(manager->sources[0]->playCount() + manager->sources[1]->playCount(), 2)
        << "every source busy: nothing plays";
    // 1.1 seconds outlasts the 1.0 clips, so source 0 is idle again.
    StepSeconds(1.1);
    manager->PlayClip("clickB");
    EXPECT_EQ(manager->sources[0]->clip()->name(), "clickB");
}

TEST_F(SoundManagerTest, ASequencePlaysEachEntryAfterItsOwnDelay) {
    auto sequence = std::make_shared<SoundSequence>();
    sequence->audios = {"hit", "clickA"};
    sequence->delays = {0.5f, 0.2f};
    manager->PlaySequence(sequence);
    // Delays count from the start of the sequence, not from the previous entry: at 0.25 only
    // "clickA" (0.2) has started, so it takes source 0 although it is listed second.
    StepSeconds(0.25);
    EXPECT_EQ(manager->sources[0]->clip()->name(), "clickA");
    EXPECT_FALSE(manager->sources[1]->isPlaying());
    StepSeconds(0.3);
    EXPECT_EQ(manager->sources[1]->clip()->name(), "hit");

    manager->PlayClipWithDelay("missing", 0.1f).Forget();
    StepSeconds(0.2);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no clip named 'missing'"));
}

TEST_F(SoundManagerTest, BehavioursAskTheManagerWhenEnabled) {
    auto object = engine::GameObject::Create("Behaviour");
    engine().BeginBuild(engine().scenes().activeScene());
    auto button = object->AddComponent<ui::Button>();
    auto behaviour = object->AddComponent<SoundBehaviour>();
    behaviour->action = SoundAction::ButtonB;
    engine().EndBuild();
    button->Press();
    EXPECT_EQ(manager->sources[0]->clip()->name(), "clickB");

    auto delayed = engine::GameObject::Create("Delayed");
    engine().BeginBuild(engine().scenes().activeScene());
    auto later = delayed->AddComponent<SoundBehaviour>();
    later->action = SoundAction::Delay;
    later->clip = manager->clips[0];
    later->delay = 0.5f;
    engine().EndBuild();
    EXPECT_FALSE(manager->sources[1]->isPlaying());
    // "clickB" is still sounding on source 0 after 0.6 seconds, so the delayed "hit" goes to
    // source 1.
    StepSeconds(0.6);
    EXPECT_EQ(manager->sources[1]->clip()->name(), "hit");

    engine::GameObject::Destroy(manager->gameObject());
    EXPECT_EQ(SoundManager::Current(), nullptr);
    // The behaviour outlives the manager here, so its call has to cope with Current() being null.
    EXPECT_NO_THROW(later->SoundCTA());
}

}  // namespace
}  // namespace gorvane
