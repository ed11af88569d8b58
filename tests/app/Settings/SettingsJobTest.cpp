// The settings popup through the front end: from home, the music volume changed, a logout, a new
// sign-in, and the volume kept.
#include <gtest/gtest.h>

#include "Audio/AudioSystem.h"
#include "Platform/Device/Device.h"
#include "Platform/Prefs/Preferences.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class SettingsJobTest : public testing::WorldTest {
protected:
    // Runs after frontEnd is constructed but before a test calls Boot, so the device identifier is
    // already in place when the front end starts and signs in.
    SettingsJobTest() { device::OverrideDeviceUniqueIdentifier("settings-job-device"); }

    std::string RunScript(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }
    static std::string MainJob() { return testing::MainJobScript(); }
    // Home's settings button opens the settings popup over it.
    std::string OpenSettings() {
        // Expects home to be showing with nothing over it. It ends with a state, so the caller can
        // read the slider straight from the result, both before the logout and after the new
        // sign-in.
        return RunScript(
            "click HomeScreen/TopBar/SettingsButton\nwait-screen Settings\nwait-overlay "
            "gone\nstate\n");
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(SettingsJobTest, TheMusicVolumeSetBeforeALogoutIsKeptAfterSigningInAgain) {
    frontEnd.Boot();
    std::string out = RunScript(MainJob());
    ASSERT_EQ(frontEnd.failures(), 0) << out;

    out = OpenSettings();
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The slider starts at 1, which makes the 0.3 found later proof of a kept change and not of a
    // default.
    EXPECT_TRUE(Has(out, "SettingsScreen/Panel/MusicSlider: slider value=1")) << out;
    // The volume is set and the logout clicked from the same open popup, with no separate step to
    // save or close it in between.
    out = RunScript(
        "set Settings:SettingsScreen/Panel/MusicSlider 0.3\n"
        "click Settings:SettingsScreen/Panel/LogoutButton\n"
        "wait-screen Authentication\nwait-overlay gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "active: Authentication\n")) << out;
    // The popup was open over home when the logout was clicked, so it has to be gone as well, not
    // merely covered by the sign-in screen.
    EXPECT_FALSE(Has(out, "== scene Settings ==")) << out;
    // The preference is stored as text, so it is compared with "0.3" and not with a number.
    // Reading it here, while signed out, shows that the logout did not clear it.
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("SettingsMusicVolume"), "0.3");

    // Signing in again takes the guest button, the consent popup and the pregame screen, whose
    // home button leads back to where OpenSettings can start.
    out = RunScript(
        "click AuthenticationScreen/BottomArea/PlayAsGuestButton\n"
        "wait 1s\nclick AuthenticationScreen/ConsentPopup/ContinueButton\n"
        "wait-screen Pregame\nwait 2s\nclick PregameScreen/HomeButton\nwait-screen HomeScene\n"
        "wait-overlay gone\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    out = OpenSettings();
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "SettingsScreen/Panel/MusicSlider: slider value=0.3")) << out;
    // The slider shows only what the popup displays; this checks that the audio system itself
    // plays music at the kept volume. The float comparison allows for rounding.
    EXPECT_FLOAT_EQ(AudioSystem::GetVolume(VolumeTypes::Music), 0.3f);
}

TEST_F(SettingsJobTest, ANewGuestFindsTheDaysMissionsAndTheCountdown) {
    frontEnd.Boot();
    // The guest gets a device name of its own, different from the one in the match test below, so
    // the missions here are those of a player who has not fought yet.
    std::string out =
        RunScript(testing::MainJobScriptForNewGuest("MissionSeeker", "missions-job-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    out = RunScript(
        "click HomeScreen/TopBar/MissionsButton\nwait-screen Missions\nwait-overlay gone\n"
        "wait 1s\nstate\n");
    // The progress of "Team up" is expected at 0/3, the starting point for the match test below.
    // The refresh text is matched only up to its colon, since the time after it keeps changing.
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Each card is reached by its place among the cards.
    for (const char* line : {"OngoingMissions/MissionCard/Title: label text=\"First steps\"",
                             "OngoingMissions/MissionCard[3]/Title: label text=\"Team up\"",
                             "OngoingMissions/MissionCard[3]/ProgressText: label text=\"0/3\"",
                             "MissionScreen/Content/TimeToReset: label text=\"Missions Refresh In:",
                             "MissionScreen/Content/MissionCoins: label text=\"0\""})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

// Each sample mission counts its own kind: a match against the computer (not a training match)
// is one battle of "Team up"; the others count knock-outs and damage, whatever the battle brought.
TEST_F(SettingsJobTest, AMatchAgainstTheComputerAdvancesTheMissionsOfItsKind) {
    frontEnd.Boot();
    std::string out =
        RunScript(testing::MainJobScriptForNewGuest("MissionPlayer", "missions-match-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Finding an opponent may take long, so the wait for Battle carries its own limit of 3600.
    // From there play-until repeats Attack and a target until BattleResult comes up; the * stands
    // for the part of the opponent's name that is not fixed. The missions are opened only after
    // returning home from the result.
    out = RunScript(
        "click HomeScreen/Buttons/BattleArenaButton\nwait-screen BattleLobby\nwait-overlay gone\n"
        "click BattleLobbyScreen/FindMatch/FindMatchButton\nwait-screen Battle 3600\n"
        "wait-overlay gone\nplay-until BattleResult BattleScreen/Hud/CommandBar/AttackGroup/Attack "
        "BattleScreen/Targets/Target_npc-*\nwait 1s\nclick BattleResultScreen/ExitButton\n"
        "wait-screen HomeScene\nwait-overlay gone\nclick HomeScreen/TopBar/MissionsButton\n"
        "wait-screen Missions\nwait-overlay gone\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The lines below leave out the card's index, so the order of the cards does not matter. One
    // finished match moves "Play three battles." from 0/3 to 1/3. The knock-out and damage
    // missions are checked by description alone, because their progress depends on how the battle
    // went.
    const std::string missions = testing::LastState(out);
    for (const char* line :
         {"/Description: label text=\"Knock out one monster.\"",
          "/Description: label text=\"Deal 150 damage in total.\"",
          "/Description: label text=\"Play three battles.\"", "/ProgressText: label text=\"1/3\""})
        EXPECT_TRUE(Has(missions, line)) << line << "\n" << missions;
    EXPECT_FALSE(Has(missions, "Use an energy item.")) << missions;
}

}  // namespace
}  // namespace gorvane
