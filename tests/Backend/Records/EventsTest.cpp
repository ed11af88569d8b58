/*
 * Checks how event objects turn their constructor arguments into fields: settings into text, an
 * item's stat text into a magnitude, debug bodies into parsed objects and message bodies into
 * copies. The events are built directly and read back through their public fields. One test
 * replaces the process-wide C++ locale, and a guard object restores the old one when its block
 * ends.
 */
#include <gtest/gtest.h>

#include <locale>

#include "Backend/Events/DeviceNumberFormat.h"
#include "Backend/Events/Events.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {
namespace {

// A device whose number format writes a decimal comma.
struct CommaFormat : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Scope guard for the global locale: it installs a locale and puts the earlier one back on
// destruction, also when a failed ASSERT or an exception leaves the block. Nested guards have to
// end in reverse order, because each restores what it found.
class DeviceLocale {
public:
    // std::locale::global returns the locale it replaces, so this one call both installs the new
    // locale and fills _previous.
    explicit DeviceLocale(std::locale locale) : _previous(std::locale::global(locale)) {}
    ~DeviceLocale() { std::locale::global(_previous); }

private:
    std::locale _previous;
};

TEST(Events, SettingsChangesAreStoredAsTexts) {
    EXPECT_EQ(SettingsChangedEvent("SettingsVibrations", true).SettingValue, "1");
    EXPECT_EQ(SettingsChangedEvent("SettingsPushNotifications", false).SettingValue, "0");
    // The literal has to be taken as text. A char pointer also converts to bool, and by that route
    // "en" would be stored as "1".
    EXPECT_EQ(SettingsChangedEvent("SettingsLanguageCode", "en").SettingValue, "en");
    EXPECT_EQ(SettingsChangedEvent("SettingsMusicVolume", 0.5f).SettingValue, "0.5");
    {
        // The locale owns the facet made with new and deletes it when the last locale using it is
        // gone, so no delete belongs here.
        DeviceLocale comma(std::locale(std::locale::classic(), new CommaFormat));
        SettingsChangedEvent volume("SettingsMusicVolume", 0.5f);
        EXPECT_EQ(volume.SettingKey, "SettingsMusicVolume");
        EXPECT_EQ(volume.SettingValue, "0.5") << "one invariant format, whatever the locale";
        EXPECT_FLOAT_EQ(DeviceNumberFormat::Parse(volume.SettingValue.Str()), 0.5f);
        // The comma is refused even while a comma locale is in force, so stored values are read
        // the same way on each device.
        EXPECT_THROW(DeviceNumberFormat::Parse("0,5"), std::invalid_argument);
    }
    EXPECT_THROW(DeviceNumberFormat::Parse("half"), std::invalid_argument);
}

TEST(Events, AStaminaItemGivesAHundredthOfItsStatValue) {
    // The text "25" becomes 25 / 100 = 0.25. Text that is no number throws out of the constructor,
    // so no event comes into being.
    EXPECT_FLOAT_EQ(StaminaPotionEvent("25").Magnitude, 0.25f);
    EXPECT_THROW(StaminaPotionEvent("lots"), std::invalid_argument);
}

TEST(Events, DebugBodiesMustBeObjects) {
    DebugMessageReceivedEvent debug(R"({"state":3,"players":[{"isReady":true}],"a":null})");
    EXPECT_EQ(debug.Message.size(), 3u);
    EXPECT_EQ(debug.Message.at("state"), 3);
    // The member "a" would come first in a sorted map; finding "state" there shows that the order
    // of the body is kept. The null member counts towards the size of 3.
    EXPECT_EQ(debug.Message.begin()->first, "state");
    // A well-formed array or text is refused just like the broken "{", because the top level has
    // to be an object.
    EXPECT_THROW(DebugMessageReceivedEvent("[1,2]"), json::JsonError);
    EXPECT_THROW(DebugMessageReceivedEvent("\"text\""), json::JsonError);
    EXPECT_THROW(DebugMessageReceivedEvent("{"), json::JsonError);
}

TEST(Events, ConstructorsTakeTheirArgumentsInTheirOwnOrder) {
    bool answered = false;
    // The callback stands between the message and the button. It captures answered by reference,
    // so the event must not call it after this test has ended.
    ConfirmationEvent confirm(
        "Leave?", [&](bool yes) { answered = yes; }, ConfirmationPopover::SELECT);
    EXPECT_EQ(confirm.Message, "Leave?");
    EXPECT_TRUE(confirm.Title.IsNull());
    EXPECT_EQ(json::EnumName(confirm.ConfirmButton), "SELECT");
    confirm.OnConfirm(true);
    EXPECT_TRUE(answered);

    ConfirmItemUseEvent use("potion", "nft-1");
    EXPECT_EQ(use.ItemId, "potion");
    EXPECT_EQ(use.MonsterId, "nft-1");

    UserBattleInfo self{.Nickname = "me"};
    UserBattleInfo enemy{.Nickname = "them"};
    // Both sides have the same type, so the compiler would accept them swapped; the two nicknames
    // are what would reveal it.
    SetupBattleHudEvent hud(self, enemy, 30, {}, {});
    EXPECT_EQ(hud.BattleTime, 30);
    EXPECT_EQ(hud.SelfUserBattleInfo.Nickname, "me");
    EXPECT_EQ(hud.EnemyUserBattleInfo.Nickname, "them");

    EXPECT_EQ(UpdateWalletEvent(1500).GVT, 1500);
    NotificationAcceptedEvent accepted("n-1", NotificationType::UserGift, "mail-9");
    // Reading Id through the base reference shows that the derived constructor passes the id on to
    // its base.
    const NotificationBaseEvent& base = accepted;
    EXPECT_EQ(base.Id, "n-1");
    EXPECT_EQ(accepted.MailId, "mail-9");
}

TEST(Events, MessageEventsKeepACopyOfTheBody) {
    BeginMatchMessage begin;
    begin.SelfMonsters.push_back(MonsterDbo{.NftId = "a"});
    // The capture has to exist before the event is built, since it is the construction that the
    // log line below belongs to.
    log::Capture capture;
    BeginMatchMessageReceivedEvent event(begin);
    EXPECT_TRUE(capture.Contains(log::Level::Info, "BeginMatchMessageReceivedEvent"));
    // Giving begin a new list must leave the event with the first one, which would fail if Message
    // were a reference to begin.
    begin.SelfMonsters = json::List<MonsterDbo>();
    EXPECT_EQ(event.Message.SelfMonsters[0].NftId, "a");

    std::vector<std::shared_ptr<gameserver::UserPresence>> presences(2);
    PresenceEnterMatchMessageReceivedEvent entered(presences);
    // Clearing the source leaves the event's own vector with its two entries, which are null
    // pointers here.
    presences.clear();
    EXPECT_EQ(entered.Presences.size(), 2u);
}

}  // namespace
}  // namespace gorvane
