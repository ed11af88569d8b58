/*
 * Checks how player settings travel from a change event to the device's preferences, the service's
 * own map and the engine. Each change is stored as text exactly as given, and only a resolution or
 * graphics change also acts on the screen or the quality level. Reading goes the other way:
 * SettingsInfo and the service parse the stored text and fall back to a table of defaults when it
 * is missing or unusable. Stored text and effective value can therefore differ, and the tests
 * check both.
 */
#include <gtest/gtest.h>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Struct/SettingsInfo.h"
#include "Backend/Systems/SettingsSystem.h"
#include "Platform/Prefs/Preferences.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class SettingsSystemTest : public gorvane::testing::WorldTest {
protected:
    SettingsSystemTest() {
        // Setup places the service in the locator, so it has to run before the lookup. The cast to
        // the concrete class gives the tests access to more than the interface.
        SettingsSystem::Setup();
        service = std::dynamic_pointer_cast<SettingsSystem>(locator().Get<ISettingsService>());
    }
    void Change(std::string key, std::string value) {
        // Changes are sent over the event bus and not by a direct call, so these tests also cover
        // the service's subscription and its end after Dispose.
        bus().Invoke(
            SettingsChangedEvent(json::Text(std::move(key)), json::Text(std::move(value))));
    }
    static std::string Stored(std::string_view key) {
        // The marker tells a key that was never stored from one stored as an empty text.
        return prefs::Preferences::Instance()->GetString(key, "<none>");
    }

    std::shared_ptr<SettingsSystem> service;
};

TEST_F(SettingsSystemTest, DefaultsApplyOnADeviceWithNothingStored) {
    ASSERT_TRUE(service);
    EXPECT_EQ(SettingsInfo::GetText(SettingsInfo::GraphicsSettings), "5");
    EXPECT_EQ(service->GetQualitySettings(), 5);
    EXPECT_EQ(SettingsInfo::GetText(SettingsInfo::Resolution), "1920x1080");
    EXPECT_EQ(SettingsInfo::GetText(SettingsInfo::ServerSettings), "") << "no default";
    EXPECT_EQ(SettingsInfo::SettingsDefault.size(), 12u);
    // The order of the table matters as well as its size, so the first and last entries are
    // pinned.
    EXPECT_EQ(SettingsInfo::SettingsDefault.front().first, SettingsInfo::MuteAudio);
    EXPECT_EQ(SettingsInfo::SettingsDefault.back().first, SettingsInfo::GraphicsSettings)
        << "readers walk the graphics quality last";
}

TEST_F(SettingsSystemTest, AStoredTextThatIsNotANumberFallsBackToTheDefault) {
    struct Case {
        const char* stored;
        int quality;
        float volume;
    };
    // Quality takes whole numbers only, so "0.25" gives the default 5 there but 0.25 as a volume.
    // Spaces around a number are accepted, a decimal comma and "NaN" are not, and "1e400" is too
    // large for a float. A volume is not limited to 1: "2" reads as 2.0.
    const Case cases[] = {
        {"abc", 5, 1.0f}, {"", 5, 1.0f},    {"1,5", 5, 1.0f},   {"NaN", 5, 1.0f},
        {"2", 2, 2.0f},   {" 3 ", 3, 3.0f}, {"0.25", 5, 0.25f}, {"1e400", 5, 1.0f},
    };
    for (const Case& c : cases) {
        // The same text goes under both keys, so each row tests the whole-number reader and the
        // float reader together.
        prefs::Preferences::Instance()->SetString(SettingsInfo::GraphicsSettings, c.stored);
        prefs::Preferences::Instance()->SetString(SettingsInfo::AudioVolume, c.stored);
        EXPECT_EQ(service->GetQualitySettings(), c.quality) << '"' << c.stored << '"';
        EXPECT_EQ(SettingsInfo::GetFloat(SettingsInfo::AudioVolume), c.volume)
            << '"' << c.stored << '"';
    }
    // The number 0.5 would be a valid volume, so reading 1.0 shows that the default was used.
    prefs::Preferences::Instance()->SetFloat(SettingsInfo::AudioVolume, 0.5f);
    EXPECT_EQ(SettingsInfo::GetFloat(SettingsInfo::AudioVolume), 1.0f)
        << "a value that is not a text is not a stored setting";
    // The language default is the text "en", so there is no number to fall back to and the result
    // is empty.
    EXPECT_EQ(SettingsInfo::GetFloat(SettingsInfo::LanguageCode), std::nullopt)
        << "neither the stored text nor the default is a number";
}

TEST_F(SettingsSystemTest, ResolutionChangesAreStoredAndAppliedWindowed) {
    // Starts in full screen at another size, so that both the new size and the switch to a window
    // are visible.
    engine().screen().SetResolution(1920, 1080, true);
    Change("SettingsResolution", "1366x768");
    EXPECT_EQ(Stored("SettingsResolution"), "1366x768");
    EXPECT_EQ(engine().screen().width, 1366);
    EXPECT_EQ(engine().screen().height, 768);
    EXPECT_FALSE(engine().screen().fullScreen);

    Change("SettingsResolution", "800x600");
    EXPECT_EQ(Stored("SettingsResolution"), "800x600") << "stored even when unknown";
    EXPECT_EQ(engine().screen().width, 1366) << "an unknown resolution changes nothing";
}

TEST_F(SettingsSystemTest, GraphicsChangesSetTheQualityLevelWhenTheyAreWholeNumbers) {
    Change("SettingsGraphics", "2");
    EXPECT_EQ(engine().quality().level, 2);
    EXPECT_EQ(Stored("SettingsGraphics"), "2");
    EXPECT_EQ(service->GetQualitySettings(), 2);

    // The engine and the readers now disagree: the level stays at 2 from the earlier change, while
    // GetQualitySettings cannot parse "high" and returns 5.
    Change("SettingsGraphics", "high");
    EXPECT_EQ(Stored("SettingsGraphics"), "high");
    EXPECT_EQ(engine().quality().level, 2) << "not a whole number: the level stays";
    EXPECT_EQ(service->GetQualitySettings(), 5) << "and readers fall back to the default";
}

TEST_F(SettingsSystemTest, OtherKeysAreOnlyStoredAndTheMapKeepsTheLastValue) {
    // The starting values differ from the defaults of 1920x1080 and 5, so a key that wrongly
    // applied either default would show.
    engine().screen().SetResolution(960, 540, true);
    engine().quality().level = 1;
    Change("SettingsMusicVolume", "0.8");
    Change("SettingsMusicVolume", "0.3");
    Change("SomethingElse", "x");
    Change("SettingsVibrations", "0");
    EXPECT_EQ(Stored("SettingsMusicVolume"), "0.3");
    EXPECT_EQ(Stored("SomethingElse"), "x");
    EXPECT_EQ(engine().screen().width, 960);
    EXPECT_TRUE(engine().screen().fullScreen);
    EXPECT_EQ(engine().quality().level, 1);
    // The map holds only the keys that were changed, once each and with the last value. Defaults
    // are not in it until GetDevicePrefs loads them.
    const std::map<std::string, std::string, std::less<>> expected{
        {"SettingsMusicVolume", "0.3"}, {"SomethingElse", "x"}, {"SettingsVibrations", "0"}};
    EXPECT_EQ(service->Settings(), expected);
}

TEST_F(SettingsSystemTest, DisposeStopsListeningAndLeavesTheLocator) {
    // The fixture holds its own pointer, so the service can still be inspected after it has left
    // the locator.
    service->Dispose();
    EXPECT_EQ(locator().Get<ISettingsService>(), nullptr);
    Change("SettingsGraphics", "1");
    EXPECT_TRUE(service->Settings().empty());
    EXPECT_NE(engine().quality().level, 1);
    // The whole log text is compared, number included, so a change to that message has to be made
    // here too.
    EXPECT_TRUE(logs.Contains("file: SettingsSystem:144  Dispose: "));
}

TEST_F(SettingsSystemTest, SaveAndLoadHelpersUseTheDefaultsTable) {
    prefs::Preferences::Instance()->SetString("SettingsUIVolume", "0.4");
    // Fills the map with all 12 settings, taking the stored text where there is one ("0.4") and
    // the default where there is none ("en").
    service->GetDevicePrefs();
    EXPECT_EQ(service->Settings().size(), 12u);
    EXPECT_EQ(service->Settings().at("SettingsUIVolume"), "0.4");
    EXPECT_EQ(service->Settings().at("SettingsLanguageCode"), "en");
    // Writes the map back to the preferences. The language had not been stored before, so finding
    // "en" there shows that defaults are saved too.
    service->SaveAllSettings();
    EXPECT_EQ(Stored("SettingsLanguageCode"), "en");

    service->HandleOpenSurveyClick("https://example.org/survey");
    EXPECT_EQ(engine().application().openedUrls.back(), "https://example.org/survey");
}

TEST(SettingsInfoTest, TextureDividerByQuality) {
    // Each level from 0 to 3 halves the divider: 8, 4, 2, 1. Levels outside that range, such as -1
    // or the default 5, give 1, which leaves the size undivided.
    const std::pair<int, int> cases[] = {{0, 8}, {1, 4}, {2, 2}, {3, 1}, {-1, 1}, {5, 1}};
    for (auto [quality, divider] : cases)
        EXPECT_EQ(SettingsInfo::GetTextureDivider(quality), divider) << quality;
}

}  // namespace
}  // namespace gorvane
