// The battle lobby's rules that a player reads off the screen: the battle-mode headline with the
// count it showed last, the online banner's thresholds, the team store (duplicates out, the
// battle mode kept, the match buttons following the answer), the one-request-at-a-time team
// changes, and the small texts of the team panels.
#include <gtest/gtest.h>

#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Payloads/SetBattleMonstersPayload.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/BattleLobby/BattleLobbyScreen.h"
#include "UI/BattleLobby/LobbyTeamPanels.h"
#include "UI/BattleLobby/MatchmakingControls.h"
#include "UI/Core/ScreenSceneParts.h"
#include "tests/Support/CountingIntros.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Stores teams on request; each answer waits until the test gives it.
class TeamDatabase : public testing::FakeBattleTeam, public testing::FakeWallet {
public:
    // Grows together with pending: index i in both belongs to the same request, and Answer takes
    // that index.
    std::vector<SetBattleMonstersPayload> stored;
    std::vector<std::shared_ptr<tasks::CompletionSource<SetBattleMonstersResponse>>> pending;

    // The returned task stays open until Answer, which lets a test look at the lobby while a store
    // is still under way.
    tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) override {
        stored.push_back(payload);
        pending.push_back(std::make_shared<tasks::CompletionSource<SetBattleMonstersResponse>>());
        return pending.back()->GetTask();
    }
    LootPotType FetchUserReservedPot() override { return LootPotType::None; }
    // An index that was never requested throws from at() instead of passing unnoticed.
    void Answer(std::size_t i, bool success) {
        SetBattleMonstersResponse response;
        response.Success = success;
        pending.at(i)->TrySetResult(response);
    }
};

// Does nothing on any call; it is there so that components which look up an audio service find
// one.
class SilentAudio : public IAudioService {
public:
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {}
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

class JoinRecorder : public testing::IdleMatchmakingService {
public:
    // Filled before the outcome is decided, so a failed join is listed too. A rejoin carries a
    // suffix that sets it apart from a first join.
    std::vector<std::string> joins;
    int npcMatches = 0;
    // The match reported as unfinished; empty means there is none.
    std::string ongoing;
    int failingJoins = 0;  // the next joins that fail
    tasks::Task<void> JoinMatchAsync(std::string id, bool rejoin) override {
        joins.push_back(id + (rejoin ? " (rejoin)" : ""));
        if (failingJoins > 0) {
            --failingJoins;
            // The failure travels inside the task and is not thrown at the call, so the lobby
            // meets it where it handles the task.
            return tasks::Task<void>::FromException(
                std::make_exception_ptr(std::runtime_error("the match is full")));
        }
        return tasks::CompletedTask();
    }
    tasks::Task<void> CreateMatchWithNpcRpc(bool) override {
        ++npcMatches;
        return tasks::CompletedTask();
    }
    tasks::Task<std::string> CheckForOngoingMatch() override { return tasks::FromResult(ongoing); }
};

class LobbyTablesTest : public testing::WorldTest {
protected:
    // Wires up just the labels and buttons these tests read and leaves Setup to the tests that
    // need it. The user data is registered before the screen is created.
    LobbyTablesTest() {
        RegisterUserData(database);
        lobby = scene_parts::AddScreenRoot<BattleLobbyScreen>("BattleLobbyScreen");
        auto& root = *lobby->gameObject();
        lobby->_battleModeOutdatedNumber = scene_parts::AddLabel(root, "Outdated");
        lobby->_battleModeUpdatedNumber = scene_parts::AddLabel(root, "Updated");
        lobby->_battleModeText = scene_parts::AddLabel(root, "Mode");
        lobby->_findMatchButton = scene_parts::AddButton(root, "Find");
        lobby->_startNpcMatchButton = scene_parts::AddButton(root, "Training");
    }
    static std::string Plain(const std::shared_ptr<ui::Label>& label) { return label->PlainText(); }
    // The services the lobby's set-up needs, with `matchmaking`.
    static void RegisterLobbyServices(std::shared_ptr<IMatchmakingService> matchmaking) {
        // Has to run before lobby->Setup(). The tests that call neither use the screen's text and
        // team methods directly.
        auto* locator = services::ServiceLocator::Current();
        locator->Register<IAuthenticationService>(
            std::make_shared<testing::IdleAuthenticationService>());
        locator->Register<IAudioService>(std::make_shared<SilentAudio>());
        locator->Register<IMonsterPersistence>(std::make_shared<testing::IdleMonsterPersistence>());
        locator->Register<IMatchmakingService>(std::move(matchmaking));
        locator->Register<IIntroDialogueProgressService>(
            std::make_shared<testing::CountingIntros>());
    }

    std::shared_ptr<TeamDatabase> database = std::make_shared<TeamDatabase>();
    std::shared_ptr<BattleLobbyScreen> lobby;
};

TEST_F(LobbyTablesTest, TheHeadlineFollowsTheCountItShowedLast) {
    struct Case {
        int stored;  // "LobbyMonstersSelected" before the change (-1: never stored)
        std::vector<std::string> team;
        const char* outdated;
        const char* updated;  // nullptr: left as it was ("-")
        const char* suffix;
    };
    // Going from 1 to 3 swaps "1V1" for "3V3" while a shared " BATTLE" stays in place. To or from
    // no monster there is no number to swap, so the whole phrase changes and the suffix is empty.
    // An unchanged count writes a single label and animates nothing. The spacing is part of the
    // expected text.
    const Case cases[] = {
        {-1, {}, "Select a Monster", nullptr, ""},
        {0, {"a"}, "Select a Monster", "1V1  BATTLE", ""},
        {2, {"a", "b"}, "2V2", nullptr, "  BATTLE"},
        {1, {"a", "b", "c"}, "1V1", "3V3", " BATTLE"},
        {3, {}, "3V3  BATTLE", "Select a Monster", ""},
        // Empty ids are no monsters; the count is of the filled slots.
        {2, {"a", "", "b"}, "2V2", nullptr, "  BATTLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "stored " << c.stored << ", team of " << c.team.size());
        // The preferences are shared and outlive a row, so each row either sets the stored count
        // or deletes the key.
        auto prefs = prefs::Preferences::Instance();
        if (c.stored >= 0)
            prefs->SetInt(BattleLobbyScreen::MonstersSelectedPref, c.stored);
        else
            prefs->DeleteKey(BattleLobbyScreen::MonstersSelectedPref);
        // A marker that shows whether the updated label was written at all.
        lobby->_battleModeUpdatedNumber->SetText("-");
        // {"a", "", "b"} counts as 2, although the team has three slots.
        int filled = 0;
        for (const auto& id : c.team)
            filled += id.empty() ? 0 : 1;
        lobby->BattleTextAnimation(filled);
        // Stored after the headline was written: the animation compares with the old count, and
        // storing first would make both equal, so nothing would ever animate.
        prefs->SetInt(BattleLobbyScreen::MonstersSelectedPref, filled);
        EXPECT_EQ(Plain(lobby->_battleModeOutdatedNumber), c.outdated);
        EXPECT_EQ(Plain(lobby->_battleModeUpdatedNumber), c.updated ? c.updated : "-");
        EXPECT_EQ(Plain(lobby->_battleModeText), c.suffix);
        // A count that was never stored is treated as 0.
        const auto headline = BattleLobbyScreen::HeadlineFor(filled, std::max(c.stored, 0));
        EXPECT_EQ(headline.animates, c.updated != nullptr);
        // Once the headline has settled only the label in the middle shows.
        StepSeconds(lobby->duration + 0.1);
        EXPECT_EQ(lobby->_battleModeUpdatedNumber->enabled(), headline.animates);
        EXPECT_EQ(lobby->_battleModeOutdatedNumber->enabled(), !headline.animates);
    }
}

TEST_F(LobbyTablesTest, TheOnlineBannerNamesTheCrowd) {
    // Both sides of each limit are covered: 9 and 10, 29 and 30. A negative count falls into the
    // lowest group.
    const std::pair<int, const char*> cases[] = {
        {0, "FEW USERS ONLINE"},   {9, "FEW USERS ONLINE"},      {10, "MANY USERS ONLINE"},
        {29, "MANY USERS ONLINE"}, {30, "SEVERAL USERS ONLINE"}, {5000, "SEVERAL USERS ONLINE"},
        {-3, "FEW USERS ONLINE"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(BattleLobbyScreen::UsersOnlineText(count), text) << count;
}

TEST_F(LobbyTablesTest, TheStoredTeamDropsRepeatsAndKeepsTheSlotCountAsItsMode) {
    SetBattleMonstersResponse answered;
    int callbacks = 0;
    // Slots are "m1", "", "m1" and "m2" with a mode of 4. The blank and the repeat are dropped,
    // leaving two ids, but the mode stays 4 as passed and is not derived from the two that remain.
    // The task is let go on purpose, since the database answers only further down.
    lobby
        ->SetCurrentBattleTeamAsync({"m1", "", "m1", "m2"}, 4,
                                    [&](const SetBattleMonstersResponse& r) {
                                        answered = r;
                                        ++callbacks;
                                    })
        .Forget();
    ASSERT_EQ(database->stored.size(), 1u);
    std::vector<std::string> ids;
    for (const auto& id : database->stored[0].MonstersId)
        ids.push_back(id.Str());
    EXPECT_EQ(ids, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(static_cast<int>(database->stored[0].BattleMode), 4);
    EXPECT_FALSE(lobby->_startNpcMatchButton->interactable()) << "off while the store runs";

    database->Answer(0, true);
    // The lobby picks up the answer within this frame; the callback and the buttons are checked
    // after it.
    Step();
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(answered.Success);
    EXPECT_TRUE(lobby->_startNpcMatchButton->interactable());
    EXPECT_TRUE(lobby->_findMatchButton->interactable());

    // A refused store turns both off; a team of no monster leaves them off even when stored.
    lobby->SetCurrentBattleTeamAsync({"m1"}, 1, nullptr).Forget();
    database->Answer(1, false);
    Step();
    EXPECT_FALSE(lobby->_startNpcMatchButton->interactable());
    lobby->SetCurrentBattleTeamAsync({"", ""}, 2, nullptr).Forget();
    database->Answer(2, true);
    Step();
    // Two blank slots leave an empty list, which is still sent to be stored. The buttons depend on
    // both the answer and the team, so success alone does not turn them on.
    EXPECT_TRUE(database->stored[2].MonstersId.empty());
    EXPECT_FALSE(lobby->_startNpcMatchButton->interactable());
    EXPECT_FALSE(lobby->_findMatchButton->interactable());
}

TEST_F(LobbyTablesTest, TeamChangesGoOutOneAtATimeInTheirOrder) {
    auto persistence = std::make_shared<testing::IdleMonsterPersistence>();
    services::ServiceLocator::Current()->Register<IMonsterPersistence>(persistence);
    std::vector<std::vector<std::string>> sent;
    // Keeps the response callback of each event, so the test decides when a change counts as
    // answered.
    std::vector<std::function<void(const SetBattleMonstersResponse&)>> answers;
    // Declared after the vectors its listener writes to, so it is destroyed before them.
    services::ListenerSet listeners;
    listeners.Add<SetMonstersToBattleEvent>([&](const SetMonstersToBattleEvent& e) {
        sent.push_back(e.MonstersId);
        answers.push_back(e.ResponseAction);
    });
    auto manager = engine::GameObject::Create("Cards")->AddComponent<MonsterCardLobbyManager>();
    manager->Setup();
    ASSERT_EQ(sent.size(), 1u) << "the set-up sends the stored team";

    MonsterDbo first, second;
    first.NftId = json::Text("m1");
    second.NftId = json::Text("m2");
    // Both requests are made while the change sent by the set-up is still unanswered, so both have
    // to wait.
    manager->RequestChangeTeam({first}).Forget();
    manager->RequestChangeTeam({first, second}).Forget();
    Step(3);
    EXPECT_EQ(sent.size(), 1u) << "waits for the first answer";
    answers[0](SetBattleMonstersResponse{});  // a failed store still releases the guard
    Step(2);
    // One answer releases one request. The second change does not replace the first: {"m1"} goes
    // out before {"m1", "m2"}, each as its own event.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (std::vector<std::string>{"m1"}));
    answers[1](SetBattleMonstersResponse{});
    Step(2);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(LobbyTablesTest, TheLobbyJoinsOnlyTheMatchItAskedForAndOffersTheUnfinishedOne) {
    auto matchmaking = std::make_shared<JoinRecorder>();
    // Set before the lobby's set-up, which is when it looks for an unfinished match and asks the
    // question.
    matchmaking->ongoing = "old-match";
    RegisterLobbyServices(matchmaking);
    std::vector<std::string> questions;
    // Holds the confirmation callback, so that the player's yes can come long after the question.
    std::function<void(bool)> answer;
    services::ListenerSet listeners;
    listeners.Add<ConfirmationEvent>([&](const ConfirmationEvent& e) {
        questions.push_back(e.Message.Str());
        answer = e.OnConfirm;
    });
    lobby->Setup();
    // Loading takes more than one call, so frames are run until the lobby reports that it is done.
    ASSERT_TRUE(RunUntil([&] { return lobby->FinishedLoading(); }));
    ASSERT_EQ(questions, (std::vector<std::string>{"Do you want to reconnect to the match?"}));

    services::Raise(MatchmakingMatchEvent{json::Text("someone-elses")});
    EXPECT_TRUE(matchmaking->joins.empty()) << "the lobby started no search";
    lobby->HandleMatchWithNpcRpc();
    EXPECT_EQ(matchmaking->npcMatches, 1);
    // Accepted because the training match was requested just before. The first match uses up that
    // request, so the one after it is ignored.
    services::Raise(MatchmakingMatchEvent{json::Text("training")});
    services::Raise(MatchmakingMatchEvent{json::Text("training-again")});
    EXPECT_EQ(matchmaking->joins, (std::vector<std::string>{"training"})) << "one join";

    // The unfinished match ended meanwhile: the second check finds nothing to rejoin.
    matchmaking->ongoing.clear();
    answer(true);
    Step(3);
    // Still just "training": a rejoin would have added a second entry.
    EXPECT_EQ(matchmaking->joins.size(), 1u);
}

TEST_F(LobbyTablesTest, AFailedJoinLeavesTheLobbyOpenForTheNextMatch) {
    auto matchmaking = std::make_shared<JoinRecorder>();
    RegisterLobbyServices(matchmaking);
    lobby->Setup();
    ASSERT_TRUE(RunUntil([&] { return lobby->FinishedLoading(); }));

    // Counts down with each join, so the first one fails and the next goes through.
    matchmaking->failingJoins = 1;
    lobby->HandleMatchWithNpcRpc();
    services::Raise(MatchmakingMatchEvent{json::Text("full")});
    // Gives the failure time to reach the lobby before checking that the screen is still there.
    Step(2);
    EXPECT_FALSE(lobby->IsDestroyed());
    // A new request is needed, as the failed join does not keep the old one open. Its first match
    // is joined and the second ignored, just as after a successful search.
    lobby->HandleMatchWithNpcRpc();
    services::Raise(MatchmakingMatchEvent{json::Text("training")});
    services::Raise(MatchmakingMatchEvent{json::Text("training-again")});
    EXPECT_EQ(matchmaking->joins, (std::vector<std::string>{"full", "training"}));
}

// A roster whose battle team the test sets.
class TeamRoster : public testing::IdleMonsterPersistence {
public:
    BattleTeam team{};
    const BattleTeam& MonsterBattleTeam() const override { return team; }
    // Clears the team first, so slots beyond the given ids become blank. It writes without
    // checking the bound, so no more ids may be passed than the team has slots. It raises no
    // change event; a test does that itself.
    void Fill(std::initializer_list<const char*> ids) {
        team = {};
        std::size_t i = 0;
        for (const char* id : ids)
            team[i++].NftId = json::Text(id);
    }
};

// Adds the search calls to the recorded joins: how often it was started and stopped, and each
// battle mode that was set.
class StopRecorder : public JoinRecorder {
public:
    int stops = 0;
    int starts = 0;
    std::vector<std::int32_t> modes;
    tasks::Task<void> StopMatchmakingAsync() override {
        ++stops;
        return tasks::CompletedTask();
    }
    tasks::Task<void> StartMatchmakingAsync() override {
        ++starts;
        return tasks::CompletedTask();
    }
    void SetBattleMode(std::int32_t mode) override { modes.push_back(mode); }
};

TEST_F(LobbyTablesTest, TheFindMatchControlFollowsTheTeamAndTheSearch) {
    auto* locator = services::ServiceLocator::Current();
    auto roster = std::make_shared<TeamRoster>();
    auto matchmaking = std::make_shared<StopRecorder>();
    locator->Register<IMonsterPersistence>(roster);
    locator->Register<IAudioService>(std::make_shared<SilentAudio>());
    locator->Register<IMatchmakingService>(matchmaking);
    // Filled before Setup, because the set-up already reads the team for its first text.
    roster->Fill({"a", "b"});
    auto object = engine::GameObject::Create("FindMatch");
    auto find = object->AddComponent<FindMatchManager>();
    find->_findMatchButton = scene_parts::AddButton(*object, "Button", "Find Match");
    // The caption label is the one created inside the button, so it is looked up there and not
    // added separately.
    find->_findMatchText =
        find->_findMatchButton->gameObject()->GetComponentInChildren<ui::Label>();
    find->_introductionText = scene_parts::AddLabel(*object, "Introduction");
    find->_canvasGroup = object->AddComponent<ui::CanvasGroup>();
    find->Setup();
    Step(2);
    EXPECT_EQ(find->_introductionText->PlainText(), "2V2 BATTLE READY, LETS GO");
    EXPECT_EQ(matchmaking->stops, 1) << "the set-up counts as a team change";
    EXPECT_TRUE(find->_findMatchButton->interactable());

    // Not searching: the cancel event does nothing.
    services::Raise(CancelMatchmakingEvent{});
    Step(2);
    EXPECT_EQ(matchmaking->stops, 1);

    // The first click starts the search with a mode of 2, taken from the two monsters in the team.
    // The same button then serves to cancel.
    find->_findMatchButton->onClick.Invoke();
    EXPECT_EQ(matchmaking->modes, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(matchmaking->starts, 1);
    EXPECT_EQ(find->CurrentState(), FindMatchState::FindingMatch);
    EXPECT_EQ(find->_introductionText->PlainText(), "FINDING A BATTLE...");
    EXPECT_EQ(find->_findMatchText->PlainText(), "CANCEL");

    // Emptying the team while searching stops the search and asks for a monster.
    roster->Fill({});
    // Changing the roster alone tells nobody; this event is what makes the control read the team
    // again.
    roster->OnTeamMembersChange().Invoke(0);
    Step(2);
    // One from the set-up and one for the running search.
    EXPECT_EQ(matchmaking->stops, 2);
    EXPECT_EQ(find->_introductionText->PlainText(), "START SELECTING A MONSTER.");
    EXPECT_EQ(find->_findMatchText->PlainText(), "Find Match");
    EXPECT_FLOAT_EQ(find->_canvasGroup->alpha(), 0.5f);
    EXPECT_FALSE(find->_findMatchButton->interactable());
}

TEST_F(LobbyTablesTest, TheOptionsShowTheReservedPot) {
    auto object = engine::GameObject::Create("Options");
    auto options = object->AddComponent<OptionsManager>();
    options->_modeText = scene_parts::AddLabel(*object, "Mode");
    options->_lootPotText = scene_parts::AddLabel(*object, "Pot");
    options->_lootPotOption = scene_parts::AddButton(*object, "PotButton");
    options->_toggleOn = engine::GameObject::Create("On", object.get());
    options->_toggleOff = engine::GameObject::Create("Off", object.get());
    options->Setup();
    // The click locks the option straight away, before any new pot is known.
    options->_lootPotOption->onClick.Invoke();
    EXPECT_FALSE(options->_lootPotOption->interactable()) << "off until the next reserved pot";
    // The free pot stands between paid ones, so the toggles have to change in both directions.
    const std::tuple<LootPotType, const char*, const char*> cases[] = {
        {LootPotType::Whale, "Ruthless", "25000"},
        {LootPotType::None, "Free", "0"},
        {LootPotType::HighHoller, "Ruthless", "50000"},
        {LootPotType::LittleFish, "Ruthless", "1000"},
    };
    for (const auto& [pot, mode, amount] : cases) {
        services::Raise(UpdateUserReservedPotEvent{pot});
        EXPECT_EQ(options->_modeText->PlainText(), mode);
        EXPECT_EQ(options->_lootPotText->PlainText(), amount);
        EXPECT_EQ(options->_toggleOn->activeSelf(), pot != LootPotType::None);
        EXPECT_EQ(options->_toggleOff->activeSelf(), pot == LootPotType::None);
        // The first row is the real proof, as the button was locked by the click above and nothing
        // clicks it again.
        EXPECT_TRUE(options->_lootPotOption->interactable());
    }
}

TEST(LobbyPanelTextsTest, TheInfoPanelAndCardsWriteTheirNumbers) {
    struct Xp {
        std::uint32_t level, xp, next;
        const char* text;
        float fill;
    };
    // The text gives what is left and the bar what is reached: 750 of 1000 leaves 250 and fills
    // 0.75. Level 90 is the last one and shows a full bar without a number. The fill is not
    // limited to 1, so 120 of 100 gives 1.2.
    const Xp cases[] = {
        {7, 750, 1000, "250 XP to Level 8", 0.75f},
        {89, 0, 4000, "4000 XP to Level 90", 0.0f},
        {90, 10, 10, "Max Level", 1.0f},
        // More experience than the next level needs reads as negative, not as a huge number.
        {3, 120, 100, "-20 XP to Level 4", 1.2f},
    };
    for (const Xp& c : cases) {
        const auto view = MonsterDataInfoManager::Experience(c.level, c.xp, c.next);
        EXPECT_EQ(view.text, c.text) << c.level;
        EXPECT_FLOAT_EQ(view.fill, c.fill) << c.level;
    }
    // 75.6 is rounded up to 76, not cut off to 75.
    EXPECT_EQ(MonsterCardLobby::StaminaText(0.756f), "76%");
    EXPECT_EQ(MonsterCardLobby::StaminaText(1.0f), "100%");
    EXPECT_EQ(MonsterCardLobby::StaminaText(0.0f), "0%");
    // Thirteen characters are shown whole. From fourteen on, the first nine are kept and three
    // dots added, so "Fourteen Chars" keeps its space before the dots. The umlauts show that
    // characters are counted, not bytes.
    EXPECT_EQ(MonsterProfile::ShownNickname("Thirteen Char"), "Thirteen Char");
    EXPECT_EQ(MonsterProfile::ShownNickname("Fourteen Chars"), "Fourteen ...");
    EXPECT_EQ(MonsterProfile::ShownNickname("ÄÖÜäöüßÄÖÜäöüß"), "ÄÖÜäöüßÄÖ...");
    // The first occurrence decides the place, so b stays ahead of a, and blanks are dropped.
    EXPECT_EQ(BattleLobbyScreen::RemoveDuplicateStrings({"b", "", "a", "b", "a", "c"}),
              (std::vector<std::string>{"b", "a", "c"}));
}

}  // namespace
}  // namespace gorvane
