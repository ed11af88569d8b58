// The settings popup: what an opening reads and raises, the controls, the buttons and the
// logout order.
#include <locale>

#include "Backend/Events/SessionEvents.h"
#include "UI/Settings/RedeemCodeScreen.h"
#include "UI/Settings/SettingsScreen.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Settings/SettingsFixture.h"

namespace gorvane {
namespace {

using Strings = std::vector<std::string>;

// Opens the settings popup over Home and follows its values through the controls, the change
// events, the stored preferences and the engine. The fixture notes each SettingsChangedEvent in
// raised, and OpenSettings empties that list first, so an expected list covers one opening and
// what follows it. Preferences are stored before the popup opens, because the opening is what
// reads them. Tests of stored values close the popup, let it settle and open a new one, so they
// compare what was saved and not what a live control still holds.
class SettingsScreenTest : public testing::SettingsWorldTest {
protected:
    // Signing in registers the player data service. Without that service the popup wires nothing,
    // as the last test shows.
    SettingsScreenTest() { SignIn(); }
};

TEST_F(SettingsScreenTest, AFirstOpeningSwitchesOnRaisesAtOnceAndAppliesTheQualityOnce) {
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    // The switches are off in the scene: setting them on is a change, raised at once, before
    // the quality level, which is raised once.
    EXPECT_EQ(raised, (Strings{"SettingsVibrations=1", "SettingsPushNotifications=1",
                               "SettingsGraphics=5"}));
    EXPECT_TRUE(settings->_vibrationToggle->_toggleReference->isOn());
    EXPECT_TRUE(settings->_notificationToggle->_toggleReference->isOn());
    EXPECT_TRUE(settings->_vibrationToggle->_onObjectRef->activeSelf());
    EXPECT_FALSE(settings->_vibrationToggle->_offObjectRef->activeSelf());
    // No volume is stored yet, so the four sliders show the default of 1. None of them appears in
    // the raised list, because showing a value is not a change.
    for (const auto& slider : {settings->_audioSlider, settings->_musicSlider, settings->_uiSlider,
                               settings->_vfxSlider})
        EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // Nothing is stored for the quality either, and the default is the last of six levels, 0 to 5.
    // The engine must have received the same level.
    EXPECT_EQ(settings->_textureQualityDropDown->value(), 5);
    EXPECT_EQ(settings->_textureQualityDropDown->options().size(), 6u);
    EXPECT_EQ(engine().quality().level, 5);
    EXPECT_EQ(settings->_screenResolutionDropDown->options().size(), 4u);
    EXPECT_EQ(settings->_screenResolutionDropDown->CurrentText(), "1920x1080");
    // The resolution row is hidden here although its list is filled, so filling the options must
    // not depend on the row being shown.
    EXPECT_FALSE(settings->_screenResolutionObject->activeSelf());
    EXPECT_TRUE(settings->_vibrationObject->activeSelf());
    EXPECT_EQ(Stored("SettingsVibrations"), "1");

    // Every opening starts from the scene's switches and applies the quality again.
    settings->HandleCloseButtonClick();
    Settle();
    // The list is emptied by OpenSettings, so the events below belong to the second opening alone,
    // although the same values are stored by now.
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(raised, (Strings{"SettingsVibrations=1", "SettingsPushNotifications=1",
                               "SettingsGraphics=5"}));
}

TEST_F(SettingsScreenTest, StoredOptionsShowSilentlyAndChangesAreRaisedStoredAndReadBack) {
    StorePref("SettingsVibrations", "0");
    StorePref("SettingsPushNotifications", "1");
    StorePref("SettingsMusicVolume", "0.5");
    StorePref("SettingsAudioVolume", "loud");  // unreadable: the default shows
    StorePref("SettingsGraphics", "1");
    StorePref("SettingsResolution", "960x540");
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    // The switches start off in the scene. The stored "1" for notifications is therefore a change
    // and is raised, while the stored "0" for vibrations matches the scene and is not.
    EXPECT_EQ(raised, (Strings{"SettingsPushNotifications=1", "SettingsGraphics=1"}))
        << "sliders and switches left off are silent";
    EXPECT_FALSE(settings->_vibrationToggle->_toggleReference->isOn());
    EXPECT_TRUE(settings->_vibrationToggle->_offObjectRef->activeSelf());
    EXPECT_FLOAT_EQ(settings->_musicSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(settings->_audioSlider->value(), 1.0f);
    EXPECT_EQ(settings->_textureQualityDropDown->value(), 1);
    EXPECT_EQ(settings->_screenResolutionDropDown->value(), 1);

    // Drops the two events of the opening, so the next list holds the player's changes alone, in
    // the order they are made.
    raised.clear();
    ASSERT_TRUE(
        Do(driver.SetToggle("Settings:SettingsScreen/Panel/VibrationRow/VibrationToggle", true)));
    ASSERT_TRUE(Do(driver.SetValue("Settings:SettingsScreen/Panel/MusicSlider", "0.25")));
    // Zero is a valid volume and must be stored as "0". When the popup opens again it has to read
    // back as 0 and not fall back to the default of 1.
    ASSERT_TRUE(Do(driver.SetValue("Settings:SettingsScreen/Panel/VFXSlider", "0")));
    ASSERT_TRUE(Do(driver.SetValue("Settings:SettingsScreen/Panel/TextureQuality", "2")));
    // Set on the dropdown itself and not through the driver, since the row is hidden in this
    // set-up. Index 2 is "1366x768", whose width the engine must then report.
    settings->_screenResolutionDropDown->SetValue(2);
    EXPECT_EQ(raised,
              (Strings{"SettingsVibrations=1", "SettingsMusicVolume=0.25", "SettingsVFXVolume=0",
                       "SettingsGraphics=2", "SettingsResolution=1366x768"}));
    EXPECT_EQ(engine().quality().level, 2);
    EXPECT_EQ(engine().screen().width, 1366);

    settings->HandleCloseButtonClick();
    Settle();
    // The old pointer belongs to the closed popup, so it is replaced before any value is read
    // back.
    settings = OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->_vibrationToggle->_toggleReference->isOn());
    EXPECT_FLOAT_EQ(settings->_musicSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(settings->_vfxSlider->value(), 0.0f);
    EXPECT_EQ(settings->_textureQualityDropDown->value(), 2);
    EXPECT_EQ(settings->_screenResolutionDropDown->CurrentText(), "1366x768");
}

// A device whose number format writes a decimal comma.
struct CommaFormat : std::numpunct<char> {
    // A stream that uses this facet writes 0.75 as "0,75", which is the text the test below must
    // not find in the preferences.
    char do_decimal_point() const override { return ','; }
};

TEST_F(SettingsScreenTest, VolumesAreWrittenAndReadInvariantlyUnderADecimalCommaLocale) {
    // The locale owns the new facet and deletes it, so nothing is freed here. The global locale is
    // set before the popup opens, so both the reading and the writing run under it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaFormat));
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    settings->_uiSlider->SetValue(0.75f);
    EXPECT_EQ(Stored("SettingsUIVolume"), "0.75");
    settings->HandleCloseButtonClick();
    Settle();
    settings = OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_FLOAT_EQ(settings->_uiSlider->value(), 0.75f);
    // The global locale belongs to the whole process, so the previous one is put back for the
    // tests that follow.
    std::locale::global(previous);
}

TEST_F(SettingsScreenTest, LogoutRaisesClosesStopsTheSoundsAndEndsOnTheLoginScreen) {
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    // The history is counted inside the handler. Two screens, Home and Settings, show that the
    // event is raised before the popup closes.
    listeners.Add<LogoutEvent>([this](const LogoutEvent&) {
        order.push_back("logout with " + std::to_string(History().size()) + " screens");
    });
    gorvane::testing::KeepForTest(
        ui->OnScreenChanged().Add([this](const std::shared_ptr<IUIScreen>&) {
            order.push_back("opened " + History().back());
        }));
    ASSERT_TRUE(Do(driver.Click("Settings:SettingsScreen/Panel/LogoutButton")));
    // Checked without Settle, so the popup must close within the click itself. The sounds and the
    // login screen follow while the next line waits.
    EXPECT_EQ(History(), Strings{"Home"}) << "the popup has closed itself";
    ASSERT_TRUE(Settle([&] { return ui->ActiveScreen() && History().back() == "Authentication"; }));
    // The recording audio service writes to the same list as the two listeners, so one comparison
    // fixes the order between the event, the sounds and the screens.
    EXPECT_EQ(order, (Strings{"logout with 2 screens", "stop all audio", "opened Loading",
                              "opened Authentication"}));
    EXPECT_FALSE(ui->History().back().Spec.IsAdditive);
}

TEST_F(SettingsScreenTest, AccountButtonsRequestTheDeletionOpenTheCouponAndTheProfile) {
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(Do(driver.Click("Settings:SettingsScreen/Panel/DeleteAccountButton")));
    Settle();
    const testing::Json metadata = testing::Json::parse(server->FindAccount(userId)->User.Metadata);
    // The fallback is false, so metadata without the field fails the comparison instead of
    // throwing.
    EXPECT_EQ(metadata.value("deletionRequested", false), true) << "sent at the first tap";
    EXPECT_EQ(History(), (Strings{"Home", "Settings"})) << "the popup stays";

    ASSERT_TRUE(Do(driver.Click("Settings:SettingsScreen/Panel/RedeemButton")));
    ASSERT_TRUE(Settle([&] { return Find<RedeemCodeScreen>() != nullptr; }));
    Settle();
    EXPECT_EQ(History().back(), "RedeemCode");
    EXPECT_TRUE(ui->History().back().Spec.IsAdditive);
    EXPECT_TRUE(Find<SettingsScreen>()) << "the settings popup stays below the coupon popup";
    Find<RedeemCodeScreen>()->CloseSelf();
    ASSERT_TRUE(Settle([&] {
        return History() == Strings{"Home", "Settings"};
    })) << "the overlay leaves once the coupon popup has said it is ready";

    int profiles = 0;
    listeners.Add<OpenProfileEvent>([&](const OpenProfileEvent&) { ++profiles; });
    ASSERT_TRUE(Do(driver.Click("Settings:SettingsScreen/Panel/EditProfileButton")));
    EXPECT_EQ(profiles, 1);
    EXPECT_EQ(History(), Strings{"Home"});
}

TEST_F(SettingsScreenTest, LinksOpenTheirAddressesAndAnEmptyAddressOpensNothing) {
    ASSERT_TRUE(OpenSettings());
    // Four presses and two addresses: a button with an empty address can still be pressed but adds
    // nothing to the list.
    for (const char* button : {"WebSiteButton", "RateAppButton", "TutorialButton", "DiscordButton"})
        ASSERT_TRUE(Do(driver.Click(std::string("Settings:SettingsScreen/Panel/") + button)));
    EXPECT_EQ(engine().application().openedUrls,
              (Strings{"https://www.gorvane.example/", "https://discord.gorvane.example/invite"}));
}

TEST_F(SettingsScreenTest, WithoutThePlayerDataServiceNothingIsWiredOrRaised) {
    // Removed after SignIn registered it and before the popup opens, so the set-up finds no
    // service.
    locator().Clear<IAccountData>();
    auto settings = OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(settings->_textureQualityDropDown->options().empty());
    ASSERT_TRUE(Do(driver.Click("Settings:SettingsScreen/Panel/CloseButton")));
    // The click goes through, but the close button has no handler either, so the popup stays in
    // the history.
    EXPECT_EQ(History(), (Strings{"Home", "Settings"}));
}

}  // namespace
}  // namespace gorvane
