// The service test scripts: the battle-team key table on a fake player data service, the logout
// key, the looping tween's stop, the picture through a gateway, the mission card tester, the
// effect spawner and the battle debug menu.
#include <gtest/gtest.h>

#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Developers/TestScripts/BattleDebugHudManager.h"
#include "Developers/TestScripts/ServiceTestScripts.h"
#include "Platform/Json/Json.h"
#include "Platform/Tasks/Unobserved.h"
#include "UI/Missions/MissionInfoTemplate.h"
#include "tests/Developers/DevToolsTestSupport.h"
#include "tests/Platform/Http/HttpTestSupport.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/UserDataFakes.h"

namespace gorvane {
namespace {

// Answers the roster and the saved teams from memory and records every team it is asked to save.
class FakePlayerData : public testing::FakeMonsterRoster, public testing::FakeBattleTeam {
public:
    // Keeps insertion order, which is the order the scripts are expected to take monsters in.
    json::OrderedMap<std::string, MonsterDbo> roster;
    std::vector<BattleTeamDbo> teams;
    // One line per save, as "team:ids", followed by " named" or " mode" when those fields are set.
    std::vector<std::string> sent;

    // Keys run backwards while ids run forwards: for three monsters the entries are key9/m1,
    // key8/m2 and key7/m3. A script that sorted by key would send m3 first and fail the table.
    // This works for up to nine monsters, while the number in the key is a single digit above 0.
    void SetRoster(int count) {
        roster = {};
        for (int i = 1; i <= count; ++i) {
            MonsterDbo monster;
            monster.NftId = "m" + std::to_string(i);
            roster.insert_or_assign("key" + std::to_string(10 - i), monster);  // not by key
        }
    }
    void SetTeams(int count) {
        teams.clear();
        for (int i = 1; i <= count; ++i) {
            BattleTeamDbo team;
            team.Id = "t" + std::to_string(i);
            teams.push_back(team);
        }
    }

    // Hands out a copy, so a map that a script still holds does not change when the next row calls
    // SetRoster. The argument is ignored.
    ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool) override {
        return std::make_shared<const json::OrderedMap<std::string, MonsterDbo>>(roster);
    }
    ReadOnlyList<BattleTeamDbo> FetchBattleTeams() override {
        return std::make_shared<const std::vector<BattleTeamDbo>>(teams);
    }
    tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) override {
        std::string ids;
        // A null list is told apart from an empty one: null becomes "none", while an empty list
        // would leave nothing after the colon.
        if (payload.MonsterIds.IsNull()) {
            ids = "none";
        } else {
            for (const auto& id : payload.MonsterIds)
                ids += (ids.empty() ? "" : ",") + id.Str();
        }
        // A null team id is written as "new", so a new team of two monsters reads "new:m1,m2" and
        // a save of team t1 without a list reads "t1:none". As no expected line has a suffix, the
        // table also shows that the keys set neither a name nor a mode.
        sent.push_back((payload.TeamId.IsNull() ? std::string("new") : payload.TeamId.Str()) + ":" +
                       ids + (payload.TeamName.IsNull() ? "" : " named") +
                       (payload.BattleMode == BattleMode::None ? "" : " mode"));
        // The answer is ready at once, so a key that saves several teams can send them all in the
        // frame of the press.
        return tasks::FromResult(SetBattleTeamResponse{});
    }
};

class ServiceTestScriptsTest : public testing::KeyWorldTest {};

TEST_F(ServiceTestScriptsTest, TheTeamKeysSaveTeamsFromTheRosterAndTheSavedTeams) {
    auto data = std::make_shared<FakePlayerData>();
    RegisterUserData(locator(), data);
    engine::GameObject::Create("Teams")->AddComponent<SetBattleTeamTest>();
    Step();
    struct Case {
        int digit, monsters, teams;
        std::vector<std::string> sent;
    };
    // Taken before the table; the rows together may add one failure.
    const std::size_t failuresBefore = tasks::UnobservedFailureCount();
    // Key 0 saves the first team with no monster list. Keys 1 to 3 make a new team from that many
    // monsters at the front of the roster. Key 4 gives each saved team the first three. Keys 0 and
    // 4 send nothing when there are no saved teams.
    for (const Case& c : {
             Case{0, 3, 2, {"t1:none"}}, Case{0, 3, 0, {}}, Case{1, 3, 0, {"new:m1"}},
             Case{2, 3, 1, {"new:m1,m2"}}, Case{3, 4, 1, {"new:m1,m2,m3"}},
             Case{4, 3, 2, {"t1:m1,m2,m3", "t2:m1,m2,m3"}}, Case{4, 3, 0, {}},
             Case{3, 2, 0, {}},  // the roster is one short: the row fails before sending
             Case{5, 3, 2, {}},  // not a team key
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "key " << c.digit << " monsters " << c.monsters << " teams " << c.teams);
        data->SetRoster(c.monsters);
        data->SetTeams(c.teams);
        // Emptied per row, so that what is compared came from this key press.
        data->sent.clear();
        Press(engine::DigitKey(c.digit));
        EXPECT_EQ(data->sent, c.sent);
    }
    // Several rows send nothing, but just one of them is an error: key 3 with two monsters. The
    // rows without teams and the unused key must stay quiet.
    EXPECT_EQ(tasks::UnobservedFailureCount(), failuresBefore + 1) << "the short roster";

    // Two keys in one frame: two saves, the lower digit first.
    data->SetRoster(3);
    data->sent.clear();
    // Pressed in the order 2, 1 with no frame between them, so the script sees both in the same
    // frame. The expected order follows the digits, not the presses.
    engine().keyboard().Press(engine::KeyCode::Alpha2);
    engine().keyboard().Press(engine::KeyCode::Alpha1);
    Step();
    EXPECT_EQ(data->sent, (std::vector<std::string>{"new:m1", "new:m1,m2"}));
}

TEST_F(ServiceTestScriptsTest, WithoutAPlayerDataServiceEveryKeyFails) {
    engine::GameObject::Create("Teams")->AddComponent<SetBattleTeamTest>();
    Step();
    const std::size_t before = tasks::UnobservedFailureCount();
    // No player data service was registered in this test. The key handler runs as a task that
    // nobody awaits, so the error is counted there and does not come out of the frame step.
    Press(engine::KeyCode::Alpha1);
    EXPECT_EQ(tasks::UnobservedFailureCount(), before + 1);
}

// Counts the logouts and completes each at once, so the script's next step does not have to wait.
class CountingLogout : public testing::IdleAuthenticationService {
public:
    int logouts = 0;
    tasks::Task<void> Logout() override {
        ++logouts;
        return tasks::CompletedTask();
    }
};

TEST_F(ServiceTestScriptsTest, TheAKeyLogsOutOnceAndOnlyWithAnAuthenticationService) {
    auto object = engine::GameObject::Create("Disconnect");
    object->AddComponent<DisconnectTest>();
    Step();
    // Without a service the key logs a message and the component stays, ready for a later press.
    Press(engine::KeyCode::A);
    EXPECT_TRUE(logs.Contains("DisconnectTest: there is no authentication service"));
    EXPECT_TRUE(object->GetComponent<DisconnectTest>()) << "it stays in place";

    auto auth = std::make_shared<CountingLogout>();
    // Registered after the component has started, and the next A press finds it: the service is
    // looked up when the key is pressed, not kept from start-up.
    locator().Register<IAuthenticationService>(auth);
    Press(engine::KeyCode::B);
    EXPECT_EQ(auth->logouts, 0);
    Press(engine::KeyCode::A);
    // The first logout removes the component, so this second press reaches nobody and the count
    // stays at 1.
    Press(engine::KeyCode::A);
    EXPECT_EQ(auth->logouts, 1);
    EXPECT_FALSE(object->GetComponent<DisconnectTest>());
}

TEST_F(ServiceTestScriptsTest, EscapeEasesTheLoopingScaleBackAndStopsIt) {
    auto holder = engine::GameObject::Create("Holder");
    auto script = engine::GameObject::Create("Script")->AddComponent<ScaleTweenTestScript>();
    // Set before the first frame, because the tween on this object is created at start-up.
    script->_buttonHolder = holder;
    Step();
    ASSERT_TRUE(script->_scaleTween);
    // The scale takes one second to grow from 1 to 1.3 and one more to return, so a full loop is
    // two seconds. The tolerance covers the frames not landing exactly on those moments.
    StepSeconds(1.0);
    EXPECT_NEAR(holder->transform().localScale.x, 1.3f, 0.02f);
    StepSeconds(1.0);
    EXPECT_NEAR(holder->transform().localScale.x, 1.0f, 0.02f) << "and back";
    // Stops partway through the growth, so that easing back has a distance to cover.
    StepSeconds(0.5);
    engine().keyboard().Press(engine::KeyCode::Escape);
    Step();
    EXPECT_TRUE(script->_scaleTween->IsPlaying()) << "the key going down does nothing";
    engine().keyboard().Release(engine::KeyCode::Escape);
    Step();
    // The ease back has to be finished within this time, after which the tween no longer plays.
    StepSeconds(0.6);
    EXPECT_FALSE(script->_scaleTween->IsPlaying());
    // The settled value is compared with itself a second later and must be exactly equal; a loop
    // still running would have moved it.
    const float settled = holder->transform().localScale.x;
    StepSeconds(1.0);
    EXPECT_EQ(holder->transform().localScale.x, settled) << "nothing animates any more";
}

class PictureTest : public testing::LoopbackWorldTest {};

TEST_F(PictureTest, TheIpfsAddressGoesThroughTheGatewayAndThePictureIsShown) {
    std::vector<std::string> paths;
    // Red is x * 100 and green is y, so a pixel's colour tells which column and row of the picture
    // it came from.
    const std::string png = testing::EncodePng(3, 2, [](int x, int y) {
        return engine::Color32{static_cast<std::uint8_t>(x * 100), static_cast<std::uint8_t>(y), 0,
                               255};
    });
    server.Route("/ipfs/", [&](const http::LoopbackRequest& request, http::LoopbackResponse& r) {
        paths.push_back(request.path);
        r.status = 200;
        r.body = png;
    });
    auto object = engine::GameObject::Create("Picture");
    // The download begins when the object is switched on, so the content id, gateway address and
    // image are set first.
    object->SetActive(false);
    auto test = object->AddComponent<ImageWebRequestTest>();
    test->_contentId = "bafyexample";
    test->BaseUrl = server.BaseUrl() + "/ipfs/";
    test->_yourImage = engine::GameObject::Create("Image")->AddComponent<ui::Image>();
    object->SetActive(true);
    Step();
    ASSERT_TRUE(RunRealUntil([&] { return test->Download().IsCompleted(); }));
    EXPECT_EQ(paths, (std::vector<std::string>{"/ipfs/bafyexample/2004.png"}));
    std::vector<std::string> substrings;
    // A search limited to position 0 is a "starts with" test; other log lines are passed over.
    for (const auto& entry : logs.Entries())
        if (entry.message.rfind("Substring: ", 0) == 0)
            substrings.push_back(entry.message);
    // The pieces of the address split at "/". The empty one lies between the two slashes after
    // "ipfs:".
    EXPECT_EQ(substrings,
              (std::vector<std::string>{"Substring: ipfs:", "Substring: ", "Substring: bafyexample",
                                        "Substring: 2004.png"}));
    auto sprite = test->_yourImage->sprite();
    ASSERT_TRUE(sprite);
    // The sprite spans the full 3 x 2 picture, and its pivot is the corner at (0, 0), not the
    // centre.
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0, 0}));
    // Column 2 gives red 200. Green 0 means picture row 0, the top one, although it is read at y =
    // 1 of the texture.
    EXPECT_EQ(sprite->texture()->GetPixel32(2, 1), (engine::Color32{200, 0, 0, 255}))
        << "the top row is the last row of the texture";
    // The id and the next piece are kept and the rest is dropped: "cid/dir/file.png" becomes
    // "cid/dir". In the download above the next piece was the file itself, so nothing was lost.
    EXPECT_EQ(test->GatewayAddress("ipfs://cid/dir/file.png"), test->BaseUrl + "cid/dir")
        << "a longer path keeps its first segment";
}

TEST_F(PictureTest, FailuresAreLoggedAndThePictureStays) {
    server.Route("/ipfs/", [](const http::LoopbackRequest&, http::LoopbackResponse& r) {
        r = http::LoopbackResponse::Text(404, "gone");
    });
    // A loopback port on which no server is expected, so the connection itself fails and there is
    // no HTTP status to log.
    const std::string refused = "http://127.0.0.1:1/ipfs/";
    struct Case {
        std::string base;
        const char* logged;
    };
    // The first row ends with an HTTP answer, the second without one. The second names no text, as
    // the wording of a connection error is not fixed.
    for (const Case& c : {Case{server.BaseUrl() + "/ipfs/", "ImageWebRequestTest: HTTP/1.1 404"},
                          Case{refused, ""}}) {
        SCOPED_TRACE(c.base);
        logs.Clear();
        auto object = engine::GameObject::Create("Picture");
        object->SetActive(false);
        auto test = object->AddComponent<ImageWebRequestTest>();
        test->_contentId = "cid";
        test->BaseUrl = c.base;
        test->_yourImage = engine::GameObject::Create("Image")->AddComponent<ui::Image>();
        object->SetActive(true);
        Step();
        ASSERT_TRUE(RunRealUntil([&] { return test->Download().IsCompleted(); }));
        // The image had no sprite to begin with, and a failed download must not give it one. The
        // task still completes in both cases.
        EXPECT_FALSE(test->_yourImage->sprite());
        EXPECT_TRUE(logs.Contains(log::Level::Error, c.logged));
    }
}

TEST_F(ServiceTestScriptsTest, EveryClickAddsASampleMissionThatAnimatesToComplete) {
    auto container = engine::GameObject::Create("Missions");
    auto button = engine::GameObject::Create("Button")->AddComponent<ui::Button>();
    auto tester = engine::GameObject::Create("Tester")->AddComponent<UI_Animation_Tester>();
    // The template, button and container are assigned before the first frame; the click handler is
    // in place after it.
    tester->_missionTemplate = MissionInfoTemplate::Template();
    tester->_missionCardTestButton = button;
    tester->_missionContainer = container;
    Step();
    button->onClick.Invoke();
    // Gives the new card a frame to start before its texts and bar are read.
    Step();
    ASSERT_EQ(container->children().size(), 1u);
    auto card = container->children().front()->GetComponent<MissionInfoTemplate>();
    EXPECT_EQ(card->_missionTitleText->PlainText(), "Test Mission");
    EXPECT_EQ(card->_progressionText->PlainText(), "5 of 5");
    // The text shows the final count at once while the bar is still near 1, so the two disagree
    // until the animation ends.
    EXPECT_LT(card->_progressSlider->value(), 2) << "the bar starts at the mission's 1 of 5";
    // Longer than the bar's animation, which must have reached 5 by now.
    StepSeconds(1.5);
    EXPECT_FLOAT_EQ(card->_progressSlider->value(), 5);
    button->onClick.Invoke();
    // Checked without another frame: the card is added within the click itself.
    EXPECT_EQ(container->children().size(), 2u);
}

TEST_F(ServiceTestScriptsTest, TheSpawnerSkipsTheFirstTemplateAndFailsAfterTheLast) {
    auto mon1 = engine::GameObject::Create("Mon1");
    mon1->transform().localPosition = {2, 3, 0};
    mon1->transform().localEulerAngles = {0, 180, 0};
    auto manager = engine::GameObject::Create("Mock")->AddComponent<BattleMockManager>();
    // A plain pointer into the object made above, so that object has to live as long as the
    // manager uses it.
    manager->mon1 = &mon1->transform();
    // The builders do nothing, because the test looks at the name and placement of what is spawned
    // and not at its content.
    for (const char* name : {"VFX_Zero", "VFX_One", "VFX_Two", "VFX_Three"})
        manager->vfxs.push_back({name, [](engine::GameObject&) {}});
    // The counter is raised before it is used as an index. The first call takes index 1, so
    // VFX_Zero at index 0 is passed over, and each spawned object takes the position and rotation
    // of `mon1`.
    for (const char* expected : {"VFX_One", "VFX_Two", "VFX_Three"}) {
        auto spawned = manager->CallMissile();
        EXPECT_EQ(spawned->name(), expected);
        EXPECT_EQ(spawned->transform().position(), (engine::Vector3{2, 3, 0}));
        EXPECT_EQ(spawned->transform().localEulerAngles, (engine::Vector3{0, 180, 0}));
    }
    EXPECT_EQ(manager->count, 3);
    // The count goes from 3 to 4, and the last of the four templates is at index 3. The access
    // throws after the counter was raised, which is why the next check finds 4 and not 3.
    EXPECT_THROW(manager->CallMissile(), std::out_of_range);
    EXPECT_EQ(manager->count, 4);
}

// Notes the two input calls in the order they come. The remaining calls do nothing but complete at
// once or return an empty value.
class RecordingMatch : public IMatchService {
public:
    std::vector<std::string> sent;
    tasks::Task<void> SendInputAsync(ActionInputPayload payload) override {
        // Tells a null action list from one that is set, since the debug button is expected to
        // send no actions at all.
        sent.push_back(std::string("input:") + (payload.Actions.IsNull() ? "none" : "list"));
        return tasks::CompletedTask();
    }
    tasks::Task<void> SendInputPlayerIsDone(std::string from) override {
        sent.push_back("done:" + from);
        return tasks::CompletedTask();
    }
    tasks::Task<void> QuitMatch() override { return tasks::CompletedTask(); }
    tasks::Task<void> PingMatch() override { return tasks::CompletedTask(); }
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return nullptr; }
    std::int32_t FetchBattleMode() const override { return 0; }
    tasks::Task<void> SendRequestToReceiveNewLoadMessage() override {
        return tasks::CompletedTask();
    }
    void Dispose() override {}
};

TEST_F(ServiceTestScriptsTest, TheDebugMenuTogglesItsOverlaysAndSendsDebugInputs) {
    auto match = std::make_shared<RecordingMatch>();
    locator().Register<IMatchService>(match);
    auto panel = engine::GameObject::Create("DebugPanel")->AddComponent<debugpanel::DebugPanel>();
    auto overlay = engine::GameObject::Create("MatchDebug");
    // This overlay starts hidden and the frame rate graph below starts shown, so the clicks try
    // the toggle in both directions.
    overlay->SetActive(false);
    auto fps = engine::GameObject::Create("FpsGraph");
    auto hudObject = engine::GameObject::Create("BattleDebugHud");
    // Inactive until the fields are set. `_destroyOnStart` in particular must be false before
    // start-up, or the object would remove itself as the last part of the test shows.
    hudObject->SetActive(false);
    auto hud = hudObject->AddComponent<BattleDebugHudManager>();
    hud->_debugCanvas = overlay;
    hud->_fpsGraphCanvas = fps;
    hud->_debugUiRoot = panel;
    hud->_debugText = engine::GameObject::Create("Text")->AddComponent<ui::Label>();
    hud->_destroyOnStart = false;
    hudObject->SetActive(true);
    Step();

    // Finds a menu entry by its path in the panel and invokes its handler. The entries are there
    // only after the menu has started, so this is used after the first frame.
    auto click = [&](const char* name) {
        auto* object =
            panel->gameObject()->transform().Find(std::string("DebugMenu/Page0/") + name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<ui::Button>()->onClick.Invoke();
    };
    EXPECT_EQ(panel->gameObject()
                  ->transform()
                  .Find("DebugMenu/Title")
                  ->GetComponent<ui::Label>()
                  ->PlainText(),
              "Debug Menu");
    click("OpenCloseMatchDebugMenu");
    EXPECT_TRUE(overlay->activeSelf());
    click("OpenCloseMatchDebugMenu");
    EXPECT_FALSE(overlay->activeSelf());
    click("OpenCloseFrameRateGraph");
    EXPECT_FALSE(fps->activeSelf());
    click("SendInput");
    click("SendInputPlayerIsDone");
    // Each button sent exactly one message, in click order, and opening or closing the overlays
    // sent nothing.
    EXPECT_EQ(match->sent, (std::vector<std::string>{"input:none", "done:Debug Is Done"}));

    // The handler is called directly, without the event bus. The compact JSON comes out indented
    // by two spaces per level, with "b" still before "a": the keys keep their order and are not
    // sorted.
    hud->HandleDebugMessageReceived(DebugMessageReceivedEvent(R"({"b": 1, "a": {"c": [true]}})"));
    EXPECT_EQ(hud->_debugText->PlainText(),
              "{\n  \"b\": 1,\n  \"a\": {\n    \"c\": [\n      true\n    ]\n  }\n}");

    // As shipped it removes itself before its first frame.
    auto shipped = engine::GameObject::Create("Shipped");
    // None of its fields are touched, so `_destroyOnStart` has its default. The whole object goes,
    // not just the component.
    shipped->AddComponent<BattleDebugHudManager>();
    Step();
    EXPECT_TRUE(shipped->IsDestroyed());
}

}  // namespace
}  // namespace gorvane
