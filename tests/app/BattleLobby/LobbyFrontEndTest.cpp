// The sample player's battle lobby through the headless front end: the headline of a full team,
// the info panel's energy badges and the cards' camera views, the back-to-home button's sound,
// one option popup at a time, and the equip rules (an item in one slot only, locked slots).
#include <gtest/gtest.h>

#include <string>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/UI/Graphic.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/BattleLobby/LobbyTeamPanels.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// A plain, case-sensitive substring search. The checks below therefore pass a path together with
// its label, so that a hit elsewhere in the state does not count.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The client's matchmaking service, whose first join asks for a match that does not exist.
class FirstJoinFails : public IMatchmakingService {
public:
    // The wrapper shares ownership of the real service, and every call except the first join
    // reaches it unchanged.
    explicit FirstJoinFails(std::shared_ptr<IMatchmakingService> inner)
        : _inner(std::move(inner)) {}
    // Counts attempts, not successes: it goes up before the inner call has a result.
    int joins = 0;
    tasks::Task<void> JoinMatchAsync(std::string matchId, bool isReconnection) override {
        // The post-increment picks the id: the first call sees 0 and sends "no-such-match", the
        // second sees 1 and passes the caller's id on. The failure thus comes from the real
        // service's own handling of an unknown match, not from an error made up here.
        return _inner->JoinMatchAsync(joins++ == 0 ? "no-such-match" : std::move(matchId),
                                      isReconnection);
    }
    std::string MatchPrefProperty() const override { return _inner->MatchPrefProperty(); }
    tasks::Task<void> StartMatchmakingAsync() override { return _inner->StartMatchmakingAsync(); }
    tasks::Task<void> StopMatchmakingAsync() override { return _inner->StopMatchmakingAsync(); }
    tasks::Task<void> LeaveMatchAsync() override { return _inner->LeaveMatchAsync(); }
    std::vector<std::shared_ptr<gameserver::UserPresence>> GetUserPresences() const override {
        return _inner->GetUserPresences();
    }
    tasks::Task<bool> TryToReconnectToOldMatch() override {
        return _inner->TryToReconnectToOldMatch();
    }
    tasks::Task<void> CreateMatchWithNpcRpc(bool isTraining) override {
        return _inner->CreateMatchWithNpcRpc(isTraining);
    }
    tasks::Task<std::string> CheckForOngoingMatch() override {
        return _inner->CheckForOngoingMatch();
    }
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return _inner->FetchMatch(); }
    tasks::Task<std::string> FetchUserAvatar(std::string userId) override {
        return _inner->FetchUserAvatar(std::move(userId));
    }
    std::int32_t FetchBattleMode() const override { return _inner->FetchBattleMode(); }
    void SetBattleMode(std::int32_t mode) override { _inner->SetBattleMode(mode); }
    void SetNumberRound(std::int32_t rounds) override { _inner->SetNumberRound(rounds); }
    void SetLootPotType(LootPotType pot) override { _inner->SetLootPotType(pot); }
    void Dispose() override { _inner->Dispose(); }

private:
    std::shared_ptr<IMatchmakingService> _inner;
};

class LobbyFrontEndTest : public testing::WorldTest {
protected:
    // The member is already built from the base fixture's world when this body runs, so each test
    // starts with a booted client.
    LobbyFrontEndTest() { frontEnd.Boot(); }
    std::string Run(const std::string& script) {
        return testing::RunFrontEndScript(frontEnd, script);
    }
    std::string State() { return frontEnd.ExecuteLine("state").output; }
    // The sample player (a team of three monsters of levels 3, 2 and 5) in the battle lobby.
    void OpenLobby() {
        const std::string out = Run(std::string(testing::kSamplePlayerSignInScript) +
                                    R"(click HomeScreen/Buttons/BattleArenaButton
wait-screen BattleLobby
wait-overlay gone
wait 10
)");
        // A failed ASSERT in a helper returns from the helper only, so the calling test has to
        // check HasFatalFailure itself.
        ASSERT_EQ(frontEnd.failures(), 0) << out;
        // The intro does not show on every visit, so its button is clicked only when the state
        // lists it.
        if (Has(State(), "IntroDialogueScreen/Panel/SkipButton"))
            Run("click IntroDialogueScreen/Panel/SkipButton\nwait-screen BattleLobby\nwait 10\n");
        // The newline in the searched text ends the name, so a screen whose name merely begins
        // with BattleLobby does not match.
        ASSERT_TRUE(Has(State(), "active: BattleLobby\n")) << State();
    }
    // Gives null while the scene is not loaded. The pointer is not owning, so it is of use only as
    // long as the lobby scene stays loaded.
    static engine::GameObject* Lobby() {
        auto scene = engine::Engine::Current()->scenes().GetSceneByName("BattleLobby");
        return scene ? scene->FindRoot("BattleLobbyScreen") : nullptr;
    }
    app::FrontEnd frontEnd{world()};
};

// The sample player signs in once per process (its intros are seen afterwards): one test.
TEST_F(LobbyFrontEndTest, PanelsShowTheirArtPopupsShowOneAtATimeAndAnItemTakesOneOpenSlot) {
    OpenLobby();
    ASSERT_FALSE(HasFatalFailure());
    const std::string lobby = State();
    EXPECT_FALSE(Has(lobby, "Select a Monster")) << "a team is selected\n" << lobby;
    EXPECT_TRUE(Has(lobby, "BattleLobbyScreen/Headline/")) << lobby;

    engine::GameObject* root = Lobby();
    ASSERT_TRUE(root);
    auto* back = root->transform().Find("Options/BackToHomeButton");
    ASSERT_TRUE(back);
    auto sound = back->GetComponent<ButtonAudioPlayer>();
    ASSERT_TRUE(sound) << "the back-to-home button has its click sound";
    EXPECT_EQ(sound->_audioDatas, UIAudioNames::CommonButtonClick);

    // A filled card shows the monster: its card camera draws into the card's view, and the
    // info panel's abilities carry their element's energy badge.
    ASSERT_EQ(Run("click BattleLobbyScreen/TeamCards/Slot0\nwait 30\n").find("error"),
              std::string::npos);
    auto card = root->transform().Find("TeamCards/Slot0")->GetComponent<MonsterCardLobby>();
    ASSERT_TRUE(card && card->_cameraRef);
    ASSERT_TRUE(card->_cameraRef->texture());
    // Compares the texture objects themselves: a view showing some other texture would pass a null
    // check but not this one.
    EXPECT_EQ(card->_cameraRef->_rawImageRender->texture(), card->_cameraRef->texture());
    auto* badge = root->transform().Find("MonsterInfo/Abilities/Ability0/GenesisBadge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->activeSelf());
    auto energy = badge->transform().Find("Genesis")->GetComponent<ui::Image>()->sprite();
    ASSERT_TRUE(energy);
    // With a start position of 0, rfind can match only at the very beginning, so 0 means the
    // sprite's name starts with the prefix; a match further in gives npos.
    EXPECT_EQ(energy->name().rfind("IC_Energy_", 0), 0u) << energy->name();
    bool logged = false;
    for (const auto& e : logs.Entries())
        logged = logged || Has(e.message, "file: MonsterDataInfoManager:101  abilities[i + 1]: ");
    EXPECT_TRUE(logged);
    EXPECT_EQ(frontEnd.failures(), 0);

    // One option popup at a time.
    const std::string popups = Run(R"(click BattleLobbyScreen/Options/RoundsButton
wait 2
state
click BattleLobbyScreen/Options/LootPotButton
wait 2
state
click BattleLobbyScreen/ItemSlots/ItemSlot0
wait 30
state
)");
    ASSERT_EQ(frontEnd.failures(), 0) << popups;
    // Cuts out the i-th state, counted from 0, using the echoed "> state" lines as borders. For i
    // = 1 the loop stops at the second echo and the part runs up to the third; for i = 2 there is
    // no further echo, so it runs to the end. The script prints three states, so i must stay
    // within 0 to 2.
    const auto at = [&](int i) {
        std::size_t from = 0;
        for (int k = 0; k <= i; ++k)
            from = popups.find("> state", from + 1);
        const std::size_t to = popups.find("> state", from + 1);
        return popups.substr(from, to == std::string::npos ? std::string::npos : to - from);
    };
    EXPECT_TRUE(Has(at(0), "BattleLobbyScreen/RoundsPopup/OneRound: button")) << at(0);
    EXPECT_FALSE(Has(at(1), "BattleLobbyScreen/RoundsPopup/")) << at(1);
    EXPECT_TRUE(Has(at(1), "BattleLobbyScreen/LootPotPopup/Pot1000: button")) << at(1);
    EXPECT_FALSE(Has(at(2), "BattleLobbyScreen/LootPotPopup/")) << at(2);
    EXPECT_TRUE(Has(at(2), "BattleLobbyScreen/EquipPopup/")) << at(2);
    // The loot pot button, off since its click, is back once its popup was closed for another.
    EXPECT_TRUE(Has(at(2),
                    "BattleLobbyScreen/Options/LootPotButton: button text=\"Loot Pot\" "
                    "interactable=true"))
        << at(2);

    // Chow For Now sits in slot 0; the strongest monster (level 5) opens slot 1, not slot 2.
    const auto equip = [&](const char* slot, const char* item) {
        // The state is printed before the long wait, soon enough to still hold the notice the
        // confirm click raised; the wait then keeps that notice apart from the next call's.
        const std::string out = Run(std::string("click BattleLobbyScreen/ItemSlots/") + slot +
                                    "\nclick BattleLobbyScreen/EquipPopup/Grid/" + item + R"(
wait 10
click BattleLobbyScreen/EquipPopup/DetailPanel/ConfirmButton
wait 60
state
wait 5s
)");
        // An EXPECT, because an ASSERT needs a function returning void and this lambda returns the
        // state.
        EXPECT_EQ(frontEnd.failures(), 0) << out;
        return testing::LastState(out);
    };
    const std::string locked = equip("ItemSlot2", "item-potion");
    EXPECT_TRUE(Has(locked, "Potion is already equipped!")) << locked;
    // Besides the notice, the slot's own label is checked: an empty text means that nothing was
    // put in.
    EXPECT_TRUE(Has(locked, "BattleLobbyScreen/ItemSlots/ItemSlot2: button text=\"\"")) << locked;
    const std::string open = equip("ItemSlot1", "guardTonic");
    // The slot shows the item's id, guardTonic, while the notices use its display name, Guard
    // Tonic.
    EXPECT_TRUE(Has(open, "BattleLobbyScreen/ItemSlots/ItemSlot1: button text=\"guardTonic\""))
        << open;
    // Builds on the step before, which left the tonic in slot 1. The refusal must also leave slot
    // 0 as it was, with chowForNow still in it.
    const std::string twice = equip("ItemSlot0", "guardTonic");
    EXPECT_TRUE(Has(twice, "Guard Tonic is already equipped!")) << twice;
    EXPECT_TRUE(Has(twice, "BattleLobbyScreen/ItemSlots/ItemSlot0: button text=\"chowForNow\""))
        << twice;
}

TEST_F(LobbyFrontEndTest, AFailedJoinIsReportedAndTheLobbyJoinsTheNextMatch) {
    const std::string job =
        testing::MainJobScriptForNewGuest("SecondTry", "lobby-failed-join-device");
    // Runs the job only up to the training match click, which leaves the new guest in the lobby
    // with no match joined.
    const std::string road =
        Run(job.substr(0, job.find("click BattleLobbyScreen/TrainingMatchButton")));
    ASSERT_EQ(frontEnd.failures(), 0) << road;
    auto real = services::GetService<IMatchmakingService>();
    ASSERT_TRUE(real);
    auto failing = std::make_shared<FirstJoinFails>(real);
    // Swapped in only now, so that the training button's click is what uses up the bad id, not
    // something on the way to the lobby.
    services::ServiceLocator::Current()->Register<IMatchmakingService>(failing);

    // A fixed wait, since no new screen is expected to open after a refused join.
    const std::string first = Run(R"(click BattleLobbyScreen/TrainingMatchButton
wait 2s
state
)");
    // One click makes one attempt: the lobby does not retry by itself during the wait.
    EXPECT_EQ(failing->joins, 1);
    const std::string refused = testing::LastState(first);
    EXPECT_TRUE(Has(refused, "ErrorPopover/Panel/Message")) << refused;
    EXPECT_TRUE(Has(refused, "history: BattleLobby (additive)")) << refused;
    // The lobby's own "BattleLobby (additive)" does not contain this text, as "Lobby" comes
    // between the two words.
    EXPECT_FALSE(Has(refused, "Battle (additive)")) << refused;

    const std::string second = Run(R"(click ErrorPopover/Panel/CloseButton
wait 1s
click BattleLobbyScreen/TrainingMatchButton
wait-screen Battle
)");
    EXPECT_EQ(frontEnd.failures(), 0) << second;
    // The second click went through the same wrapper, this time with the real id.
    EXPECT_EQ(failing->joins, 2);
    // Puts the real service back. Only EXPECTs stand between the swap and this line, so a failed
    // check above does not skip it.
    services::ServiceLocator::Current()->Register<IMatchmakingService>(real);
}

}  // namespace
}  // namespace gorvane
