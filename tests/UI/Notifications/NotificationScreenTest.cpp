// The notification inbox: which stored and live notifications become rows and in which tab,
// their icons, accepting and removing rows, the change-log tab's trim, count and marker, and
// opening a change log.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Dbos/ChangeLogDbo.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Services/INotificationService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Core/UISystem.h"
#include "UI/Notifications/NotificationRows.h"
#include "UI/Notifications/NotificationScene.h"
#include "UI/Notifications/NotificationScreen.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane {
namespace {

using Json = nlohmann::json;

// Serves the inbox a listing held in memory. Deleting never shrinks `stored`, so a test reads
// deletions from `deleted` and would get the same listing from a second fetch.
class FakeNotifications : public INotificationService {
public:
    std::vector<gameserver::Notification> stored;
    std::vector<std::string> deleted;
    // Read at the time of the fetch, so it has to be set before the inbox opens.
    bool fail = false;

    // Hands out a copy of `stored`, so later edits to the vector do not reach a list already
    // fetched. The failure travels inside the returned task and is not thrown from the call
    // itself.
    tasks::Task<NotificationList> FetchNotifications(bool) override {
        if (fail)
            return tasks::Task<NotificationList>::FromException(
                std::make_exception_ptr(std::runtime_error("unreachable")));
        return tasks::FromResult(
            NotificationList(std::make_shared<std::vector<gameserver::Notification>>(stored)));
    }
    // Only server-side deletions are recorded; a call with the flag off leaves no trace for a test
    // to see.
    void DeleteNotification(std::string id, bool deleteFromServer) override {
        if (deleteFromServer)
            deleted.push_back(id);
    }
    void Dispose() override {}
};

// The player data side of the inbox. Removals made here land in `removed`, apart from
// FakeNotifications::deleted, so a test can tell which of the two services was used.
class FakeUserDatabase : public testing::FakeInbox {
public:
    std::vector<std::string> removed;
    std::map<std::string, std::string> changeLogs;

    tasks::Task<void> RemoveNotification(gameserver::Notification notification) override {
        removed.push_back(notification.Id);
        return tasks::CompletedTask();
    }
    // An unknown version gives a completed task holding null, not a failed one. The change-log
    // test relies on this for its row without a record.
    tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) override {
        auto found = changeLogs.find(version);
        std::shared_ptr<ChangeLogDbo> log;
        if (found != changeLogs.end()) {
            log = std::make_shared<ChangeLogDbo>();
            log->Version = version;
            log->Content = found->second;
        }
        return tasks::FromResult(log);
    }
};

// Adds nothing to TestScreen; its own type lets a test recognise the active screen by a cast.
class TestChangeLogScreen : public testing::TestScreen {};

// The constructor registers the scenes, services and listeners, so a test only has to fill the
// fakes and then call OpenInbox. The fakes are shared pointers, and the inbox therefore works on
// the same objects the test edits and inspects.
class NotificationScreenTest : public testing::PopoverTest {
protected:
    NotificationScreenTest() {
        // The inbox gets screen data named "ChangeLogs", the name under which TestChangeLogScreen
        // is registered just below. The two must agree for the popup to open as that type.
        engine().scenes().Register(kNotificationsScene, [](engine::Scene& scene) {
            BuildNotificationScene(scene, testing::MakeScreenData("ChangeLogs"));
        });
        testing::RegisterScreenScene<TestChangeLogScreen>("ChangeLogs");
        locator().Register<INotificationService>(notifications);
        RegisterUserData(locator(), userDatabase);
        locator().Register<IItemService>(items);
        locator().Register<IItemIconLoader>(icons);
        // The mail id is kept even when it is empty, so `accepted` has one entry for each event
        // raised.
        listeners.Add<NotificationAcceptedEvent>(
            [this](const NotificationAcceptedEvent& e) { accepted.push_back(e.MailId.Str()); });
        listeners.Add<ChangeLogEvent>([this](const ChangeLogEvent& e) {
            changeLogsShown.push_back(e.ChangeLog->Content.Str());
        });
    }
    // The handlers capture `this` and write to `accepted` and `changeLogsShown`. Both vectors are
    // declared after `listeners` and so are destroyed before it; removing the handlers here means
    // none can run on a dead vector.
    ~NotificationScreenTest() override { listeners.RemoveAll(); }

    // Item data of `id` under its key (or, `exact`, under its exact id), with the icon
    // "<id>Icon".
    void AddItem(const std::string& id, bool exact = false) {
        // A reference to the map's own entry, not a copy of the pointer.
        auto& data = items->Add(id, id, "0");
        if (exact) {
            // The copy has to come before the erase, which destroys the entry `data` refers to.
            // Afterwards the item can be found only by exact id, and since `exact` is no longer
            // empty, FakeItemService stops falling back to the keyed data for exact lookups.
            items->exact[id] = data;
            items->data.erase(id);
        }
    }

    // Opens the inbox as home does (a popup) and lets it list the stored notifications.
    std::shared_ptr<NotificationScreen> OpenInbox() {
        // The spec and the flags stand in for what home passes, so the tests take the same opening
        // route.
        ScreenSpec screenSpec{testing::MakeScreenData(kNotificationsScene), true, false};
        auto opened = Await(ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, true));
        Step(3);
        // Null when the screen that opened is of another type, which is why the tests assert the
        // result before using it.
        return std::dynamic_pointer_cast<NotificationScreen>(opened);
    }

    // A string is stored as it stands and other JSON is dumped to text. Dumping the string too
    // would put quotes around it, and "not json" would then be a valid JSON string instead of
    // unreadable content.
    static gameserver::Notification Make(const std::string& id, int code, const Json& content) {
        gameserver::Notification n;
        n.Id = id;
        n.Subject = "Subject " + id;
        n.Code = code;
        n.Content = content.is_string() ? content.get<std::string>() : content.dump();
        return n;
    }
    // With nullopt the "received" key is left out altogether, which the inbox treats differently
    // from false. `extra` is merged last and wins on equal keys: Reward(false, {{"coin", 7}})
    // gives type 0, quantity 5, received false and coin 7.
    static Json Reward(std::optional<bool> received, Json extra = Json::object()) {
        Json reward{{"type", 0}, {"quantity", 5}};
        if (received)
            reward["received"] = *received;
        reward.update(extra);
        return reward;
    }
    // Content with exactly one reward; `extra` goes into that reward, not into the gift around it.
    static Json Gift(std::optional<bool> received, Json extra = Json::object()) {
        return Json{{"type", 101},
                    {"persistent", false},
                    {"rewards", Json::array({Reward(received, std::move(extra))})}};
    }
    // The version is also the key under which FakeUserDatabase looks up the text.
    static Json ChangeLog(const std::string& version) {
        return Json{{"type", 1002}, {"persistent", true}, {"version", version}};
    }

    // Keeps the order of the rows, so comparing the result checks order as well as membership.
    static std::vector<std::string> Ids(
        const std::vector<std::shared_ptr<INotificationContentTemplate>>& rows) {
        std::vector<std::string> ids;
        for (const auto& row : rows)
            ids.push_back(row->Id());
        return ids;
    }
    // Counts hidden parents too: a widget that is active itself but sits under an inactive object
    // is not shown. A null widget counts as not shown.
    static bool Shown(const std::shared_ptr<engine::Component>& widget) {
        return widget && widget->gameObject()->activeInHierarchy();
    }
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    std::shared_ptr<FakeUserDatabase> userDatabase = std::make_shared<FakeUserDatabase>();
    std::shared_ptr<testing::FakeItemService> items = std::make_shared<testing::FakeItemService>();
    std::shared_ptr<testing::FakeIconLoader> icons = std::make_shared<testing::FakeIconLoader>();
    services::ListenerSet listeners;
    std::vector<std::string> accepted;
    std::vector<std::string> changeLogsShown;
};

TEST_F(NotificationScreenTest, StoredNotificationsAreFilteredReadOrRemoved) {
    // The entries are chosen in near pairs. "shown", "received" and "no-received-flag" differ only
    // in the received flag; "no-rewards" and "persistent" both lack rewards, but only the
    // persistent one becomes a row; "hidden" and "friend" both have negative codes, yet only
    // "friend" is removed.
    notifications->stored = {
        Make("shown", 3, Gift(false)),
        Make("received", 3, Gift(true)),
        Make("no-rewards", 3, Json{{"type", 101}, {"persistent", false}}),
        Make("no-received-flag", 3, Gift(std::nullopt)),
        Make("not-json", 1, std::string("not json")),
        Make("hidden", -1, Gift(false)),
        Make("persistent", 1, Json{{"type", 101}, {"persistent", true}}),
        Make("request", 2, Gift(false)),
        Make("log", 1, ChangeLog("0.2.0")),
        Make("friend", -2, Json{{"username", "kai"}}),
    };
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    // Rows keep the order of the stored list, and the indexes used further down depend on it.
    EXPECT_EQ(Ids(inbox->RewardRows()),
              (std::vector<std::string>{"shown", "persistent", "request"}));
    EXPECT_EQ(Ids(inbox->ChangeLogRows()), std::vector<std::string>{"log"});
    EXPECT_EQ(userDatabase->removed,
              (std::vector<std::string>{"no-rewards", "no-received-flag", "not-json", "friend"}))
        << "unreadable ones are deleted (a friend request too: the friend list keeps it); "
           "received and hidden ones stay on the server";

    // The templates follow the code: a gift is a claim row, a request has a reject button.
    auto rows = inbox->RewardRows();
    auto gift = std::dynamic_pointer_cast<NotificationInfo>(rows[0]);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->_acceptButton->gameObject()->Child("Label")->GetComponent<ui::Label>()->text(),
              "Claim");
    // The 5 is the quantity that Reward() puts into each reward.
    EXPECT_EQ(gift->_itemText->text(), "5");
    EXPECT_TRUE(std::dynamic_pointer_cast<NotificationRequest>(rows[2]));
    auto persistent = std::dynamic_pointer_cast<NotificationInfo>(rows[1]);
    EXPECT_EQ(persistent->_itemText->text(), "") << "no reward, no quantity";
    EXPECT_FALSE(persistent->_itemIcon->sprite());
    // Holds although this row's content says "persistent": true.
    EXPECT_FALSE(persistent->IsPersistant()) << "reward rows are never persistent";

    // State after a successful listing: the loading text is gone, the tabs are unlocked and the
    // rewards tab is in front.
    EXPECT_FALSE(Shown(inbox->_loadingText));
    EXPECT_TRUE(inbox->_rewardToggle->isOn());
    EXPECT_TRUE(inbox->_changeLogsToggle->interactable());
    EXPECT_TRUE(Shown(inbox->_notificationListRewards));
    EXPECT_FALSE(Shown(inbox->_notificationListChangeLogs));
}

TEST_F(NotificationScreenTest, CoinRewardsTakeTheirIcons) {
    AddItem("potion");
    AddItem("f2pSlot");
    AddItem("casinoSpin");
    // Registered by exact id only, so its icon can appear only through the exact lookup. The other
    // three are only in the keyed data and need the ordinary lookup.
    AddItem("CR 2000", true);
    struct Case {
        const char* id;
        Json reward;
        const char* icon;  // "" for none
    };
    // Checks which of item and coin decides the icon. With both present, coin 6 overrides the
    // potion while coin 7 gives way to it; coin 7 alone falls back to "f2pSlot". Coin 0 finds no
    // item data here and leaves the icon empty.
    const std::vector<Case> cases{
        {"credits-with-item", {{"item", "potion"}, {"coin", 6}}, "CR 2000Icon"},
        {"slot-with-item", {{"item", "potion"}, {"coin", 7}}, "potionIcon"},
        {"slot", {{"coin", 7}}, "f2pSlotIcon"},
        {"casino", {{"coin", 5}}, "casinoSpinIcon"},
        {"gvt-unknown", {{"coin", 0}}, ""},
        {"item", {{"item", "potion"}}, "potionIcon"},
    };
    for (const auto& c : cases)
        notifications->stored.push_back(Make(c.id, 1, Gift(false, c.reward)));
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    auto rows = inbox->RewardRows();
    // An assertion, not an expectation, because the loop below indexes `rows` by the size of
    // `cases`.
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto row = std::dynamic_pointer_cast<NotificationInfo>(rows[i]);
        const auto& sprite = row->_itemIcon->sprite();
        // FakeIconLoader names each sprite after the reference it was asked for, so the name shows
        // which item was chosen. A missing sprite compares as the empty string.
        EXPECT_EQ(sprite ? sprite->name() : std::string(), cases[i].icon) << cases[i].id;
    }
    inbox->CloseSelf();
    Step(2);
    // Compares the totals instead of a fixed number, so the test does not depend on how often the
    // shared potion icon is loaded.
    EXPECT_EQ(icons->loads, icons->releases) << "icons are given back when the inbox closes";
}

TEST_F(NotificationScreenTest, AcceptingRowsRemovesThemAndTheLastShowsTheSign) {
    // The mail id sits at the top level of the content, beside the rewards; the accept event
    // carries it.
    Json mail = Gift(false);
    mail["mailId"] = "mail-7";
    notifications->stored = {Make("mail", 3, mail),
                             Make("plain", 1, Json{{"type", 101}, {"persistent", true}})};
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    EXPECT_FALSE(Shown(inbox->_noNotificationsSign));

    ASSERT_TRUE(Click("NotificationScreen/RewardsList/Viewport/Content/Row1/AcceptButton"));
    Step();
    EXPECT_EQ(accepted, std::vector<std::string>{"mail-7"});
    EXPECT_EQ(Ids(inbox->RewardRows()), std::vector<std::string>{"plain"});
    EXPECT_FALSE(Shown(inbox->_noNotificationsSign));

    // The remaining row is still Row2: row objects keep their names when an earlier row is
    // removed.
    ASSERT_TRUE(Click("NotificationScreen/RewardsList/Viewport/Content/Row2/AcceptButton"));
    Step();
    // The second row has no mail id, so its event carries an empty one, but it is raised all the
    // same.
    EXPECT_EQ(accepted, (std::vector<std::string>{"mail-7", ""}));
    EXPECT_TRUE(inbox->RewardRows().empty());
    EXPECT_TRUE(Shown(inbox->_noNotificationsSign));

    // A live notification adds a row again and hides the sign.
    bus().Invoke(ReceivedNotificationEvent{
        std::make_shared<gameserver::Notification>(Make("live", -1, Gift(false)))});
    Step();
    // The same code, -1, kept the "hidden" entry out of the stored listing in the first test.
    EXPECT_EQ(Ids(inbox->RewardRows()), std::vector<std::string>{"live"})
        << "live notifications are not filtered by code";
    EXPECT_FALSE(Shown(inbox->_noNotificationsSign));
}

TEST_F(NotificationScreenTest, TheChangeLogTabTrimsCountsAndClearsItsMarker) {
    for (int i = 1; i <= 7; ++i)
        notifications->stored.push_back(
            Make("log" + std::to_string(i), 1, ChangeLog("0." + std::to_string(i))));
    // Set before opening, because the marker is judged against this count once the rows are
    // listed: 7 rows are more than 5, so it lights.
    prefs::Preferences::Instance()->SetInt(NotificationScreen::ChangeLogCountKey, 5);
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(Shown(inbox->_changeLogNotfier)) << "7 rows, 5 seen";

    ASSERT_TRUE(driver.SetToggle("NotificationScreen/Tabs/ChangeLogsToggle", true).ok);
    Step();
    EXPECT_EQ(notifications->deleted, std::vector<std::string>{"log1"}) << "the earliest";
    // One of the seven was trimmed when the tab changed. The seen count saved below is the 6 that
    // remain, not the 7 listed at first.
    EXPECT_EQ(inbox->ChangeLogRows().size(), 6u);
    EXPECT_FALSE(Shown(inbox->_changeLogNotfier));
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt(NotificationScreen::ChangeLogCountKey), 6);
    EXPECT_TRUE(Shown(inbox->_notificationListChangeLogs));
    EXPECT_FALSE(Shown(inbox->_notificationListRewards));
    // The rewards list is empty here, but the sign follows the tab in front, which has rows.
    EXPECT_FALSE(Shown(inbox->_noNotificationsSign));

    // Back to rewards: another change of the tab trims one more.
    ASSERT_TRUE(driver.SetToggle("NotificationScreen/Tabs/RewardsToggle", true).ok);
    Step();
    // The trim also runs when leaving the change-log tab, so "log2" goes although its list is no
    // longer in front.
    EXPECT_EQ(notifications->deleted, (std::vector<std::string>{"log1", "log2"}));
    EXPECT_TRUE(Shown(inbox->_noNotificationsSign)) << "the rewards tab is empty";

    // A live change log lights the marker, also while its tab is shown.
    ASSERT_TRUE(driver.SetToggle("NotificationScreen/Tabs/ChangeLogsToggle", true).ok);
    Step();
    bus().Invoke(ReceivedNotificationEvent{
        std::make_shared<gameserver::Notification>(Make("log8", 1, ChangeLog("0.8")))});
    Step();
    EXPECT_TRUE(Shown(inbox->_changeLogNotfier));
}

TEST_F(NotificationScreenTest, OpeningAChangeLogShowsThePopupAndKeepsTheRow) {
    userDatabase->changeLogs["0.2.0"] = "# New";
    // Only "0.2.0" has a stored text; the lookup for "9.9" comes back null.
    notifications->stored = {Make("log", 1, ChangeLog("0.2.0")),
                             Make("unknown", 1, ChangeLog("9.9"))};
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(driver.SetToggle("NotificationScreen/Tabs/ChangeLogsToggle", true).ok);
    Step();
    auto rows = inbox->ChangeLogRows();
    ASSERT_EQ(rows.size(), 2u);
    auto row = std::dynamic_pointer_cast<NotificationInfo>(rows[0]);
    EXPECT_EQ(row->_buttonText->text(), "Open");

    // The row without a record is clicked first, while `changeLogsShown` is still empty, so a
    // popup raised by mistake would be noticed. The steps after it give the lookup time to finish
    // before its absence is checked.
    ASSERT_TRUE(Click("NotificationScreen/ChangeLogsList/Viewport/Content/Row2/AcceptButton"));
    Step(3);
    EXPECT_TRUE(changeLogsShown.empty()) << "no record, no popup";
    ASSERT_TRUE(Click("NotificationScreen/ChangeLogsList/Viewport/Content/Row1/AcceptButton"));
    // Waits for the event, within a limit, because the text is fetched by a task before the popup
    // is raised.
    EXPECT_TRUE(RunUntil([&] { return !changeLogsShown.empty(); }, 30));
    EXPECT_EQ(changeLogsShown, std::vector<std::string>{"# New"});
    EXPECT_TRUE(std::dynamic_pointer_cast<TestChangeLogScreen>(ui->ActiveScreen()));
    // Unlike an accepted reward row, an opened change log stays in the list.
    EXPECT_EQ(inbox->ChangeLogRows().size(), 2u);
    EXPECT_TRUE(accepted.empty()) << "change-log rows raise nothing";
}

TEST_F(NotificationScreenTest, AFailedListingKeepsTheLoadingTextAndLockedTabs) {
    // Has to precede OpenInbox, which triggers the fetch. The screen itself still opens; only its
    // listing fails.
    notifications->fail = true;
    auto inbox = OpenInbox();
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(Shown(inbox->_loadingText));
    EXPECT_FALSE(inbox->_rewardToggle->interactable());
    bus().Invoke(ReceivedNotificationEvent{
        std::make_shared<gameserver::Notification>(Make("live", 3, Gift(false)))});
    Step();
    // Live notifications become rows even though the listing never arrived.
    EXPECT_EQ(Ids(inbox->RewardRows()), std::vector<std::string>{"live"});
}

}  // namespace
}  // namespace gorvane
