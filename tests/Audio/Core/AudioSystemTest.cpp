/*
 * Plays sounds through the audio service in a test world, then inspects the sources it files by
 * clip name: their state, volume and play count. The base fixture creates the service with five
 * click sounds, and the derived one adds a button whose presses reach the service through the
 * audio players. Volumes come from stored preferences, so a test either stores a value before
 * playing or sends a settings event. Tests step the time themselves where a delay or the end of a
 * clip matters.
 */
#include <gtest/gtest.h>

#include "Audio/AudioSystem.h"
#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/SettingsSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Prefs/Preferences.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using audio::AudioSource;

class AudioSystemTest : public gorvane::testing::WorldTest {
protected:
    AudioSystemTest() {
        // The settings service registers at start-up, before any scene object.
        SettingsSystem::Setup();
        auto object = engine::GameObject::Create("AudioSystem");
        audioSystem = object->AddComponent<AudioSystem>();
        // The click sounds are set straight into the fields, so no data files are needed. A test
        // finds a click by its clip name, not by its enum name: CommonButtonClick is filed as
        // "Common".
        audioSystem->_commonButtonClick = AudioData::Create("Common", 0.2f);
        audioSystem->_confirmButtonClick = AudioData::Create("Confirm", 0.2f);
        audioSystem->_selectButtonClick = AudioData::Create("Select", 0.2f);
        audioSystem->_toggleIsOnClick = AudioData::Create("ToggleOn", 0.2f);
        audioSystem->_toggleIsOffClick = AudioData::Create("ToggleOff", 0.2f);
    }
    // Writes the preference itself and sends no event; use Change to have the services react.
    static void Store(std::string_view key, std::string_view value) {
        prefs::Preferences::Instance()->SetString(key, value);
    }
    // Both the settings service and the audio service listen for this event. The new value also
    // counts for sounds filed afterwards.
    void Change(std::string key, std::string value) {
        bus().Invoke(
            SettingsChangedEvent(json::Text(std::move(key)), json::Text(std::move(value))));
    }
    std::shared_ptr<AudioSource> Source(const std::string& clip) {
        return audioSystem->SourceOf(clip);
    }

    std::shared_ptr<AudioSystem> audioSystem;
    // Create takes the clip's name, its length in seconds and whether it loops. A minute of
    // looping music does not run out while a test steps the time.
    std::shared_ptr<AudioData> musicA = AudioData::Create("MusicA", 60, true);
    std::shared_ptr<AudioData> musicB = AudioData::Create("MusicB", 60, true);
};

TEST_F(AudioSystemTest, RegistersAndKeepsItsObjectAcrossLoads) {
    EXPECT_EQ(locator().Get<IAudioService>().get(), static_cast<IAudioService*>(audioSystem.get()));
    EXPECT_EQ(audioSystem->gameObject()->scene(), engine().scenes().dontDestroyOnLoadScene().get());
}

TEST_F(AudioSystemTest, MusicSilencesEverythingAndAPlayedSoundReusesItsSource) {
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    auto a = Source("MusicA");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(a->loop());

    audioSystem->PlayAudio(musicB, VolumeTypes::Music);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(Source("MusicB")->isPlaying());

    StepSeconds(1);
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    EXPECT_EQ(Source("MusicA"), a) << "one source per clip name";
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->time(), 0) << "played again from the start";
    EXPECT_FALSE(Source("MusicB")->isPlaying());
    // Three plays of two clip names leave two entries, because the replay found the source already
    // filed.
    EXPECT_EQ(audioSystem->Instances().size(), 2u);
}

TEST_F(AudioSystemTest, AClickIsSilencedByNewMusicAndReenabledByTheNextClick) {
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    audioSystem->PlayUiAudioData(UIAudioNames::CommonButtonClick);
    auto click = Source("Common");
    EXPECT_TRUE(click->isPlaying());
    EXPECT_TRUE(Source("MusicA")->isPlaying()) << "a click leaves the music alone";

    // New music disables every filed source, clicks as well as the earlier music. The next click
    // therefore has to enable its source again before it can be heard.
    audioSystem->PlayAudio(musicB, VolumeTypes::Music);
    EXPECT_FALSE(click->enabled());
    audioSystem->PlayUiAudioData(UIAudioNames::CommonButtonClick);
    EXPECT_TRUE(click->enabled());
    EXPECT_TRUE(click->isPlaying());
}

TEST_F(AudioSystemTest, VolumeIsMasterTimesCategoryWithMissingOrUnparsableAsOne) {
    struct Case {
        const char* master;  // nullptr: not stored
        const char* category;
        VolumeTypes type;
        float volume;
    };
    // A missing key, "abc", an empty text and "1,5" each count as 1, so "0.5" with "1,5" gives 0.5
    // x 1 = 0.5. "0" is a proper number and gives silence. The Master type leaves the category
    // out: 0.5 with "0.4" stays 0.5, while Ui gives 0.5 x 0.4 = 0.2.
    const Case cases[] = {
        {nullptr, nullptr, VolumeTypes::Ui, 1.0f}, {"0.5", "0.4", VolumeTypes::Ui, 0.2f},
        {"0.5", "0.4", VolumeTypes::Master, 0.5f}, {nullptr, "0.4", VolumeTypes::Music, 0.4f},
        {"abc", "0.4", VolumeTypes::Vfx, 0.4f},    {"0.5", "", VolumeTypes::Vfx, 0.5f},
        {"0.5", "1,5", VolumeTypes::Music, 0.5f},  {"0", "0.4", VolumeTypes::Ui, 0.0f},
    };
    for (const Case& c : cases) {
        // Every case starts with the keys deleted, or a value from the case before would stand in
        // for one that should be missing.
        prefs::Preferences::Instance()->DeleteKey("SettingsAudioVolume");
        for (auto key : {"SettingsUIVolume", "SettingsMusicVolume", "SettingsVFXVolume"})
            prefs::Preferences::Instance()->DeleteKey(key);
        if (c.master)
            Store("SettingsAudioVolume", c.master);
        // All three categories get the same value, so a case need not say which key belongs to its
        // type.
        if (c.category)
            for (auto key : {"SettingsUIVolume", "SettingsMusicVolume", "SettingsVFXVolume"})
                Store(key, c.category);
        EXPECT_FLOAT_EQ(AudioSystem::GetVolume(c.type), c.volume)
            << (c.master ? c.master : "-") << " x " << (c.category ? c.category : "-");
    }
}

TEST_F(AudioSystemTest, MasterOrMusicChangesSetEveryFiledSourceOtherKeysApplyLater) {
    Store("SettingsUIVolume", "0.6");
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    audioSystem->PlayUiAudioData(UIAudioNames::CommonButtonClick);
    // No master volume is stored, so it counts as 1 and the click plays at 1 x 0.6.
    EXPECT_FLOAT_EQ(Source("Common")->volume(), 0.6f);

    Change("SettingsMusicVolume", "0.8");
    Change("SettingsAudioVolume", "0.5");
    // A master or music change gives every filed source master times music, whatever its own
    // category: 0.5 x 0.8 = 0.4. The click loses its 0.6 this way.
    EXPECT_FLOAT_EQ(Source("MusicA")->volume(), 0.4f);
    EXPECT_FLOAT_EQ(Source("Common")->volume(), 0.4f) << "click sounds included";

    // A change of the UI volume is not pushed to filed sources. It shows only in the Confirm
    // source, filed after it at 0.5 x 0.2 = 0.1.
    Change("SettingsUIVolume", "0.2");
    EXPECT_FLOAT_EQ(Source("Common")->volume(), 0.4f) << "a filed click keeps its volume";
    audioSystem->PlayUiAudioData(UIAudioNames::ConfirmButtonClick);
    EXPECT_FLOAT_EQ(Source("Confirm")->volume(), 0.5f * 0.2f) << "a click filed later";

    Change("SettingsMuteAudio", "1");
    EXPECT_FALSE(Source("Confirm")->mute()) << "the mute setting is not applied";
}

TEST_F(AudioSystemTest, ADelayedSoundStartsAfterItsDelayEachTime) {
    auto delayed = AudioData::Create("Whoosh", 0.5f, false, 0.3f);
    // The second round reuses the filed source, which must wait for its delay again.
    for (int round = 0; round < 2; ++round) {
        audioSystem->PlayAudio(delayed, VolumeTypes::Vfx);
        auto source = Source("Whoosh");
        // 0.25 s is short of the 0.3 s delay. The next 0.1 s makes 0.35 s, past the delay but well
        // inside the 0.5 s clip, and the last full second lets the clip end before the next round.
        StepSeconds(0.25);
        EXPECT_FALSE(source->HasStarted()) << round;
        StepSeconds(0.1);
        EXPECT_TRUE(source->IsAudible()) << round;
        StepSeconds(1);
    }
}

TEST_F(AudioSystemTest, StopKeepsSourcesFiledAndClearSfxDropsOnlyVfx) {
    auto blast = AudioData::Create("Blast", 2);
    audioSystem->PlayAudio(blast, VolumeTypes::Vfx);
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    // The music has just silenced the blast, so it is played again to give StopAllAudios something
    // to stop.
    audioSystem->PlayAudio(blast, VolumeTypes::Vfx);
    auto blastSource = Source("Blast");
    audioSystem->StopAudio("MusicA");
    // Stopping a name that was never played must pass without an exception.
    audioSystem->StopAudio("Nothing");
    EXPECT_FALSE(Source("MusicA")->isPlaying());
    audioSystem->StopAllAudios();
    EXPECT_FALSE(blastSource->isPlaying());
    EXPECT_EQ(audioSystem->Instances().size(), 2u);
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    EXPECT_TRUE(Source("MusicA")->isPlaying()) << "a stopped sound plays again";

    // Clearing goes by the volume type a sound was played with. Unlike a stop, it destroys the
    // source and removes its entry, so the blast goes and the music stays.
    audioSystem->ClearSFX();
    EXPECT_EQ(audioSystem->Instances().size(), 1u);
    EXPECT_TRUE(Source("MusicA"));
    EXPECT_TRUE(blastSource->IsDestroyed());
    audioSystem->PlayAudio(blast, VolumeTypes::Vfx);
    // blastSource still holds the destroyed object, so the new source cannot reuse its address and
    // pass for the old one.
    EXPECT_NE(Source("Blast"), blastSource) << "a cleared sound gets a new source";
}

TEST_F(AudioSystemTest, MissingDataFailsTheCallAndAHandleListGetsThePlayingHandle) {
    EXPECT_THROW(audioSystem->PlayAudio(nullptr, VolumeTypes::Ui), std::invalid_argument);
    auto clipless = std::make_shared<AudioData>();
    EXPECT_THROW(audioSystem->PlayAudio(clipless, VolumeTypes::Ui), std::invalid_argument);
    // A click sound left unset fails the same way as null data, and so does an enum value that has
    // no sound, such as the 9 below.
    audioSystem->_selectButtonClick = nullptr;
    EXPECT_THROW(audioSystem->PlayUiAudioData(UIAudioNames::SelectButtonClick),
                 std::invalid_argument);
    EXPECT_THROW(audioSystem->PlayUiAudioData(static_cast<UIAudioNames>(9)), std::invalid_argument);

    // Each call appends a handle, even when it reuses a source, so two plays of one clip give two
    // equal entries.
    std::vector<AudioHandle> handles;
    audioSystem->PlayAudio(musicA, VolumeTypes::Music, &handles);
    audioSystem->PlayAudio(musicA, VolumeTypes::Music, &handles);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(handles[0].IsValid());
    EXPECT_EQ(handles[0], handles[1]) << "the same sound keeps its handle";
    EXPECT_FALSE(AudioHandle().IsValid());
    EXPECT_NE(AudioHandle::Create(), AudioHandle::Create());
}

TEST_F(AudioSystemTest, DisposeDestroysSourcesButObjectDestructionOnlyStopsListening) {
    audioSystem->PlayAudio(musicA, VolumeTypes::Music);
    auto source = Source("MusicA");
    audioSystem->Dispose();
    EXPECT_TRUE(source->IsDestroyed());
    EXPECT_TRUE(audioSystem->Instances().empty());
    EXPECT_EQ(locator().Get<IAudioService>(), nullptr);

    // Dispose took the service off the locator, so it is registered again by hand before its
    // object is destroyed.
    locator().Register<IAudioService>(audioSystem);
    engine::GameObject::Destroy(audioSystem->gameObject());
    EXPECT_EQ(bus().ListenerCount<SettingsChangedEvent>(), 1u)
        << "only the settings service listens";
    // The shared pointer keeps the component's memory alive after its game object is destroyed, so
    // the call itself is valid and must do nothing.
    EXPECT_NO_THROW(audioSystem->PlayAudio(musicA, VolumeTypes::Music))
        << "a destroyed service plays nothing";
}

TEST_F(AudioSystemTest, TheDesignersSoundsLoadFromTheDataFolder) {
    data::DataAssets assets;
    for (auto name : {"CommonButtonClick", "ConfirmButtonClick", "SelectButtonClick",
                      "ToggleOnClick", "ToggleOffClick"}) {
        std::shared_ptr<AudioData> data = AudioData::Load(assets, name);
        ASSERT_TRUE(data) << name;
        ASSERT_TRUE(data->AudioClip()) << name;
        // The clip must carry the asset's name, since sources are filed by clip name.
        EXPECT_EQ(data->AudioClip()->name(), name);
        EXPECT_GT(data->AudioClip()->length(), 0) << name;
        EXPECT_FALSE(data->Loop());
    }
    // Names that lead to no sound data, a path into another folder included, give null and do not
    // throw.
    EXPECT_EQ(AudioData::Load(assets, "../ScreenData/Loading"), nullptr);
    EXPECT_EQ(AudioData::Load(assets, "NoSuchSound"), nullptr);
}

// ---- click sounds ------------------------------------------------------------

class ClickSoundsTest : public AudioSystemTest {
protected:
    // Must stay declared before button, whose initialiser uses it: members are initialised in
    // order of declaration.
    std::shared_ptr<engine::GameObject> buttonObject = engine::GameObject::Create("Button");
    std::shared_ptr<ui::Button> button = buttonObject->AddComponent<ui::Button>();
    std::vector<std::string> trace;
};

TEST_F(ClickSoundsTest, TheActionRunsBeforeTheSoundAndARepeatedSetupPlaysOneSound) {
    AddButtonSounds::SetupButtonAudio(button, UIAudioNames::ConfirmButtonClick, [this] {
        // On the first press no source may be filed yet, hence the null check. "before" records
        // that the sound was not playing when the action ran.
        trace.push_back(Source("Confirm") && Source("Confirm")->isPlaying() ? "after" : "before");
    });
    // The second setup adds its action to the button but no second player, so one press runs two
    // actions and plays one sound.
    AddButtonSounds::SetupButtonAudio(button, UIAudioNames::ConfirmButtonClick,
                                      [this] { trace.push_back("second"); });
    EXPECT_EQ(buttonObject->GetComponents<ButtonAudioPlayer>().size(), 1u);
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "second"}));
    EXPECT_EQ(Source("Confirm")->playCount(), 1) << "one click sound per click";
    StepSeconds(1);
    button->Press();
    EXPECT_EQ(Source("Confirm")->playCount(), 2);
    EXPECT_EQ(Source("Confirm")->volume(), 1.0f);
}

TEST_F(ClickSoundsTest, ADataSoundIsAUiSoundAndEverySetupAddsAListener) {
    Store("SettingsUIVolume", "0.3");
    auto pop = AudioData::Create("Pop", 0.1f);
    AddButtonSounds::SetupButtonAudio(button, pop);
    button->Press();
    EXPECT_FLOAT_EQ(Source("Pop")->volume(), 0.3f);
    EXPECT_EQ(audioSystem->Instances().at("Pop").VolumeTypes, VolumeTypes::Ui);
    buttonObject->GetComponent<ButtonAudioPlayer>()->Setup(pop);
    button->Press();
    // The first press plays once. Calling Setup on the player directly adds a second listener, so
    // the next press plays twice: 1 + 2 = 3.
    EXPECT_EQ(Source("Pop")->playCount(), 3);
}

TEST_F(ClickSoundsTest, AMissingSoundIsLoggedNotThrownIntoTheButton) {
    audioSystem->_commonButtonClick = nullptr;
    bool ran = false;
    AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick, [&] { ran = true; });
    // PlayUiAudioData throws when the sound is missing. The player turns that into an error in the
    // log, so the press and its action still go through.
    EXPECT_NO_THROW(button->Press());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "ButtonAudioPlayer"));
}

TEST_F(ClickSoundsTest, WithoutAnAudioServiceAtSetupNothingPlays) {
    // The player needs the service at setup. Registering it again before the press comes too late,
    // and no source is filed.
    locator().Clear<IAudioService>();
    AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick);
    locator().Register<IAudioService>(audioSystem);
    button->Press();
    EXPECT_TRUE(audioSystem->Instances().empty());
}

TEST_F(ClickSoundsTest, TogglesPlayTheirOnAndOffSounds) {
    auto one = engine::GameObject::Create("One")->AddComponent<ui::Toggle>();
    // The first name is the sound for switching on and an optional second one is for switching
    // off, so with one name switching off is silent.
    one->gameObject()->AddComponent<ToggleAudioPlayer>()->Setup({UIAudioNames::ToggleOnClick});
    one->SetIsOn(true);
    EXPECT_EQ(Source("ToggleOn")->playCount(), 1);
    one->SetIsOn(false);
    EXPECT_EQ(Source("ToggleOn")->playCount(), 1) << "a single sound plays only when on";

    auto two = engine::GameObject::Create("Two")->AddComponent<ui::Toggle>();
    two->gameObject()->AddComponent<ToggleAudioPlayer>()->Setup(
        {UIAudioNames::SelectButtonClick, UIAudioNames::ToggleOffClick});
    two->SetIsOn(true);
    two->SetIsOn(false);
    EXPECT_EQ(Source("Select")->playCount(), 1);
    EXPECT_EQ(Source("ToggleOff")->playCount(), 1);
    // The toggle was off, so this does change its state, but listeners are not told and the count
    // stays at 1.
    two->SetIsOnWithoutNotify(true);
    EXPECT_EQ(Source("Select")->playCount(), 1);
}

}  // namespace
}  // namespace gorvane
