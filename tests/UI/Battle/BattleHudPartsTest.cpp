// Target selection, the command bar's buttons, the battle screen's end of match and popup,
// and the connection buttons.
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "UI/Battle/BattleScene.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Battle/MatchConnectionButtons.h"
#include "UI/Battle/MonsterInputSelection.h"
#include "UI/Battle/PlayerBattleHudManager.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/UI/Battle/BattleHudFixture.h"

namespace gorvane {
namespace {

using testing::BeginRound;
using testing::Slots;

class BattleHudPartsTest : public testing::BattleHudTest {
protected:
    BattleHudPartsTest() {
        locator().Register<IMonsterPersistence>(
            std::make_shared<testing::IdleMonsterPersistence>());
        battle->Setup(2, 2);
        engine().BeginBuild(engine().scenes().activeScene());
        BuildBattleScene(*engine().scenes().activeScene(), nullptr);
        engine().EndBuild();
        root = engine().scenes().activeScene()->FindRoot("BattleScreen");
        screen = root->GetComponent<BattleScreenSystem>();
        selection = root->GetComponentInChildren<MonsterInputSelectionManager>();
        panel = root->GetComponentInChildren<PlayerBattleHudManager>();
        picks = std::make_shared<std::vector<std::string>>();
        auto record = picks;
        pickListener = bus().Connect<SelectTargetMonsterEvent>(
            [record](const SelectTargetMonsterEvent& e) { record->push_back(e.TargetMonsterId); });
        Step();
    }
    void SpawnAll() {
        for (int i = 0; i < 2; ++i) {
            bus().Invoke(LateMonsterSpawnedEvent(battle->self[i], i, true));
            bus().Invoke(LateMonsterSpawnedEvent(battle->enemy[i], i, false));
        }
    }
    std::shared_ptr<MonsterInputSelection> Selector(const std::string& id) {
        for (auto* list : {&selection->Near(), &selection->Far()})
            for (const auto& s : *list)
                if (s->MonsterId() == id)
                    return s;
        return nullptr;
    }
    void Tap(const std::string& id) { Selector(id)->_button->onClick.Invoke(); }
    void SetPicking(bool on) {
        // The command panel owns the picking event.
        panel->Setup();
        battle->SelfRecord(0).Abilities = Slots({"basic"}, {});
        bus().Invoke(BeginRound("a0"));
        if (on)
            panel->HandleCustomActionInputClick(true, std::nullopt);
    }

    engine::GameObject* root = nullptr;
    std::shared_ptr<BattleScreenSystem> screen;
    std::shared_ptr<MonsterInputSelectionManager> selection;
    std::shared_ptr<PlayerBattleHudManager> panel;
    std::shared_ptr<std::vector<std::string>> picks;
    services::Connection pickListener;
};

// ---- target selection ----

TEST_F(BattleHudPartsTest, OneTapPicksOneTargetOnEitherSide) {
    SpawnAll();
    ASSERT_EQ(selection->Near().size(), 2u);
    ASSERT_EQ(selection->Far().size(), 2u);
    // Placed at the side's anchor for the monster's index.
    EXPECT_EQ(Selector("e1")->gameObject()->transform().position().x, 5.0f);

    Tap("e0");  // picking is off
    EXPECT_TRUE(picks->empty());

    SetPicking(true);
    Tap("a1");  // the player's own monster can be picked
    Tap("e0");
    EXPECT_EQ(*picks, std::vector<std::string>{"a1"});
    EXPECT_TRUE(selection->TargetIndicator()->activeSelf());
    EXPECT_FALSE(Selector("e0")->Selectable());
}

TEST_F(BattleHudPartsTest, AFallenMonsterCannotBePickedUntilItsHealthReturns) {
    SpawnAll();
    SetPicking(true);
    battle->enemy[0]->OnHealthChanged().Invoke(10, 0, 10, false, {});
    EXPECT_FALSE(Selector("e0")->gameObject()->activeSelf());
    battle->enemy[0]->OnHealthChanged().Invoke(0, 4, 4, false, {});
    EXPECT_TRUE(Selector("e0")->gameObject()->activeSelf());
    EXPECT_TRUE(Selector("e0")->Selectable());
}

TEST_F(BattleHudPartsTest, TheTurnMarkerFollowsTheActorAndStaysForAnUnknownOne) {
    SpawnAll();
    bus().Invoke(BeginRound("e1"));
    const auto at = Selector("e1")->gameObject()->transform().position();
    EXPECT_TRUE(selection->CurrentTurnIndicator()->activeSelf());
    EXPECT_EQ(selection->CurrentTurnIndicator()->transform().position().x, at.x);
    bus().Invoke(BeginRound("nobody"));
    EXPECT_EQ(selection->CurrentTurnIndicator()->transform().position().x, at.x);
}

// ---- buttons ----

TEST_F(BattleHudPartsTest, AbilityButtonsActivateOnTheFirstClickAndKeepOneSelection) {
    auto& a = *panel->_abilityButtons[0];
    auto& b = *panel->_abilityButtons[1];
    std::vector<bool> reports;
    for (auto* button : {&a, &b}) {
        button->Setup(button == &a ? "A" : "B");
        button->SetInteractable(true);
        button->OnClickBattleButton.Add(
            [&](std::string, ActionType, bool actived) { reports.push_back(actived); });
    }
    a._button->onClick.Invoke();
    EXPECT_EQ(a.State(), ButtonState::Activated);
    EXPECT_TRUE(a._selectedImage->activeSelf());
    b._button->onClick.Invoke();
    EXPECT_EQ(a.State(), ButtonState::Normal);
    EXPECT_FALSE(a.Actived);
    EXPECT_EQ(b.State(), ButtonState::Activated);
    b._button->onClick.Invoke();  // second click
    EXPECT_EQ(b.State(), ButtonState::Normal);
    EXPECT_EQ(reports, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(b._buttonHolder->transform().localScale.x, 1.0f);
}

TEST_F(BattleHudPartsTest, HoverAnnouncesTheAbilityAndItsEnd) {
    std::vector<std::string> names;
    auto listener = bus().Connect<BattleAbilityDescriptionEvent>(
        [&](const BattleAbilityDescriptionEvent& e) { names.push_back(e.SourceName); });
    auto& button = *panel->_abilityButtons[0];
    button.Setup("A");
    ui::PointerEventData data;
    button.OnPointerEnter(data);
    button.OnPointerExit(data);
    EXPECT_EQ(names, (std::vector<std::string>{"A", ""}));
}

TEST_F(BattleHudPartsTest, ItemButtonsEmptyOnUseInAnyLetterCaseAndActionButtonsReportOnce) {
    auto& item = *panel->_itemButtons[0];
    item.Setup("Potion");
    item.RequestSetIconSprite("Potion");
    item.SetInteractable(true);
    EXPECT_TRUE(item.interactable());
    item.AfterUseItem("POTION");
    EXPECT_EQ(item.ItemName(), "");
    EXPECT_FALSE(item.interactable());

    auto& pass = *panel->_customInputActionButtons[1];
    int reports = 0;
    pass.OnClick.Add([&](bool, std::optional<ActionInputPayload>) { ++reports; });
    pass.Setup();
    pass.Setup();
    pass.Button->onClick.Invoke();
    EXPECT_EQ(reports, 1);
}

TEST_F(BattleHudPartsTest, TheAbilityAnimationStepsAsideByOrientationAndReturns) {
    struct Case {
        AnimationOrientation orientation;
        float x, y;
    };
    for (const Case& c : {Case{AnimationOrientation::Horizontal, -20, 0},
                          Case{AnimationOrientation::Vertical, 0, 20},
                          Case{AnimationOrientation::Diagonal, -14.142136f, 14.142136f},
                          Case{AnimationOrientation::GrowingDecreasing, 0, 0}}) {
        auto holder = engine::GameObject::Create("Holder");
        auto frame = engine::GameObject::Create("Frame");
        frame->SetActive(false);
        auto animation = holder->AddComponent<AbilityButtonAnimationTest>();
        animation->_buttonHolder = holder;
        animation->_frameHolder = frame;
        animation->Setup(c.orientation);
        animation->PlayAnimatin();
        EXPECT_NEAR(holder->transform().position().x, c.x, 1e-3);
        EXPECT_NEAR(holder->transform().position().y, c.y, 1e-3);
        EXPECT_EQ(frame->activeSelf(), c.orientation != AnimationOrientation::GrowingDecreasing);
        EXPECT_TRUE(animation->IsPulsing());
        animation->AnimReturnInitialState();
        EXPECT_EQ(holder->transform().position().x, 0.0f);
        EXPECT_FALSE(frame->activeSelf());
        EXPECT_FALSE(animation->IsPulsing());
    }
}

// ---- the screen ----

TEST_F(BattleHudPartsTest, TheEndOfTheMatchClosesTheLoadingOnEveryEventAndEndsOnce) {
    int finished = 0;
    auto a = bus().Connect<FinishedLoadingEvent>([&](const FinishedLoadingEvent&) { ++finished; });
    screen->Setup();
    EXPECT_EQ(root->GetComponent<ui::Canvas>()->sortingLayerName(), "BattleHud");

    bus().Invoke(EndMatchMessageReceivedEvent(EndMatchMessage{}));
    StepSeconds(1.0);
    bus().Invoke(EndMatchMessageReceivedEvent(EndMatchMessage{}));
    bus().Invoke(ForceEndMatchEvent{});
    EXPECT_EQ(finished, 3);
    EXPECT_TRUE(screen->IsBattleResultScreenCalled());
    StepSeconds(2.0);
    screen->Dispose();
}

TEST_F(BattleHudPartsTest, ThePopupEscapesTheNameAndTheTimerTruncates) {
    screen->Setup();
    bus().Invoke(PresenceLeaveMatchMessageReceivedEvent{json::Text("<b>Rex")});
    EXPECT_TRUE(screen->_waitOtherPlayerContainer->activeSelf());
    EXPECT_EQ(screen->_waitOtherPlayerText->PlainText(),
              "The <b>Rex lost connection to this battle.\nIf <b>Rex does not reconect in 90 "
              "seconds you win this battle.");
    for (const auto& [wait, passed, shown] :
         {std::tuple{90.0f, 12.7f, "77s remaining..."}, std::tuple{0.0f, 0.4f, "0s remaining..."},
          std::tuple{0.0f, 1.5f, "-1s remaining..."}}) {
        UserDisconnectedMessage message;
        message.timeToWait = wait;
        message.timePassed = passed;
        bus().Invoke(UserDisconnectMessageReceivedEvent(message));
        EXPECT_EQ(screen->_waitOtherPlayerTimerText->text(), shown);
    }
    bus().Invoke(PresenceEnterMatchMessageReceivedEvent({}));
    EXPECT_FALSE(screen->_waitOtherPlayerContainer->activeSelf());
    EXPECT_EQ(screen->_waitOtherPlayerText->text(),
              "The  lost connection to this battle.\nIf  does not reconect in 90 seconds you win "
              "this battle.");
    screen->Dispose();
}

TEST_F(BattleHudPartsTest, WithoutARosterTheScreenStaysInert) {
    locator().Register<IMonsterPersistence>(std::shared_ptr<IMonsterPersistence>());
    screen->Setup();
    bus().Invoke(ForceEndMatchEvent{});
    EXPECT_FALSE(screen->IsBattleResultScreenCalled());
}

// ---- connection buttons ----

TEST_F(BattleHudPartsTest, QuitOnlyWhenConfirmedAndRefreshFollowsTheConnection) {
    auto quit = root->GetComponentInChildren<QuitBattleButton>();
    quit->HandleConfirmPopoverButton(false);
    EXPECT_EQ(match->quits, 0);
    quit->HandleConfirmPopoverButton(true);
    EXPECT_EQ(match->quits, 1);

    auto refresh = root->GetComponentInChildren<RefreshConnectionButton>()->_button;
    bus().Invoke(LostMatchConnectionEvent{});
    EXPECT_TRUE(refresh->interactable());
    bus().Invoke(SocketConnectedEvent{});
    EXPECT_FALSE(refresh->interactable());
}

}  // namespace
}  // namespace gorvane
