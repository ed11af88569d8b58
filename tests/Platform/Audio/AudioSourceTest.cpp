/*
 * Drives an audio source through its states on simulated engine time, without listening to any
 * sound. Each test sets a half-second clip, steps the clock by chosen amounts and checks whether
 * the source counts as playing and whether it could be heard. These two differ: a delayed, muted
 * or zero-volume source is playing but not audible.
 */
#include <gtest/gtest.h>

#include "Platform/Audio/AudioSource.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::audio {
namespace {

class AudioSourceTest : public gorvane::testing::WorldTest {
protected:
    // Members are built in the order they are declared, so the object must stay above the source
    // that is added to it.
    std::shared_ptr<engine::GameObject> object = engine::GameObject::Create("Speaker");
    std::shared_ptr<AudioSource> source = object->AddComponent<AudioSource>();
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>("Click", 0.5f);
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthOnTheEngineClock) {
    source->SetClip(clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->IsAudible());
    // The steps straddle the clip's end at 0.5 s: 0.4 is before it and 0.4 + 0.15 = 0.55 is past
    // it.
    StepSeconds(0.4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4, 1e-6);
    StepSeconds(0.15);
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    StepSeconds(2.1);
    EXPECT_TRUE(source->isPlaying()) << "a looping source plays until stopped";
    // After 2.1 s the clip has run four full times (2.0 s), which leaves the position at 0.1.
    EXPECT_NEAR(source->time(), 0.1, 1e-3);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Only calls to Play are counted; the four loop restarts add nothing.
    EXPECT_EQ(source->playCount(), 2);
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelay) {
    source->SetClip(clip);
    source->PlayDelayed(0.3f);
    EXPECT_TRUE(source->isPlaying()) << "a scheduled play counts as playing";
    EXPECT_FALSE(source->HasStarted());
    EXPECT_FALSE(source->IsAudible());
    // With a delay of 0.3 s, the checks fall at 0.25 (waiting), 0.35 (audible) and 0.85, just
    // after the end at 0.3 + 0.5 = 0.8.
    StepSeconds(0.25);
    EXPECT_FALSE(source->HasStarted());
    StepSeconds(0.1);
    EXPECT_TRUE(source->IsAudible());
    StepSeconds(0.5);
    EXPECT_FALSE(source->isPlaying()) << "ends delay + length after the call";
}

TEST_F(AudioSourceTest, KeepsItsSettingsAndStopsWhenDisabledOrDestroyed) {
    source->SetClip(clip);
    source->SetVolume(1.5f);
    EXPECT_EQ(source->volume(), 1.0f);
    source->SetVolume(-2);
    EXPECT_EQ(source->volume(), 0.0f);
    source->Play();
    EXPECT_FALSE(source->IsAudible()) << "silent at volume 0";
    source->SetVolume(0.4f);
    source->SetMute(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(source->IsAudible()) << "muted";
    source->SetMute(false);
    EXPECT_TRUE(source->IsAudible());

    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "a disabled source does not play";
    source->SetEnabled(true);
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying()) << "an inactive object silences its sources";
    object->SetActive(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine::GameObject::Destroy(object);
    // The fixture's shared pointer keeps the component itself alive after its object is destroyed,
    // so its clip and volume can still be read.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), clip);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(clip);
    source->Play();
    source->SetClip(std::make_shared<AudioClip>("Other", 1));
    EXPECT_FALSE(source->isPlaying()) << "changing the clip stops the old one";
}

}  // namespace
}  // namespace gorvane::audio
