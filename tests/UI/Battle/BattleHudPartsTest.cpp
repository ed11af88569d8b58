// Target selection, the command bar's buttons, the battle screen's end of match and popup,
// and the connection buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/Engine.h"
#include "UI/Battle/BattleScene.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Battle/MatchConnectionButtons.h"
#include "UI/Battle/MonsterInputSelection.h"
#include "UI/Battle/PlayerBattleHudManager.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Battle/BattleHudFixture.h"

namespace gorvane {
namespace {

using testing::BeginRound;
using testing::Slots;

// Builds the real battle scene over the doubles, then looks up the parts that the tests drive.
// Target picks are recorded from the bus, so a test checks what the rest of the game would hear
// and not just the state of a button. Selectors for the monsters are there only after SpawnAll has
// announced them.
class BattleHudPartsTest : public testing::BattleHudTest {
protected:
    BattleHudPartsTest() {
        // Registered before the scene is built, because the battle screen stays inert when it
        // finds no monster persistence.
        locator().Register<IMonsterPersistence>(
            std::make_shared<testing::IdleMonsterPersistence>());
        battle->Setup(2, 2);
        engine().BeginBuild(engine().scenes().activeScene());
        BuildBattleScene(*engine().scenes().activeScene(), nullptr);
        engine().EndBuild();
        // Looked up only after the build has ended. The scene owns the object, so this is a plain
        // pointer that must not outlive it.
        root = engine().scenes().activeScene()->FindRoot("BattleScreen");
        screen = root->GetComponent<BattleScreenSystem>();
        selection = root->GetComponentInChildren<MonsterInputSelectionManager>();
        panel = root->GetComponentInChildren<PlayerBattleHudManager>();
        picks = std::make_shared<std::vector<std::string>>();
        auto record = picks;
        pickListener = bus().Connect<SelectTargetMonsterEvent>(
            [record](const SelectTargetMonsterEvent& e) { record->push_back(e.TargetMonsterId); });
        // Gives the newly built objects one frame before a test body touches them.
        Step();
    }
    void SpawnAll() {
        for (int i = 0; i < 2; ++i) {
            // Both sides use the same indices, and the last argument tells them apart: true is the
            // player's side.
            bus().Invoke(LateMonsterSpawnedEvent(battle->self[i], i, true));
            bus().Invoke(LateMonsterSpawnedEvent(battle->enemy[i], i, false));
        }
    }
    // Looks through both sides, as ids are unique across them. An unknown id, or one not yet
    // spawned, gives null, which Tap doesn't check.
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
        // The acting monster needs a slot before its round begins, so the panel has an ability to
        // offer. The click that follows then has a turn to act in and switches picking on.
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
    services::Subscription pickListener;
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
    // This first pick also ends picking, so the tap on e0 that follows adds nothing and its
    // selector is no longer selectable.
    Tap("a1");  // the player's own monster can be picked
    Tap("e0");
    EXPECT_EQ(*picks, std::vector<std::string>{"a1"});
    EXPECT_TRUE(selection->TargetIndicator()->activeSelf());
    EXPECT_FALSE(Selector("e0")->Selectable());
}

TEST_F(BattleHudPartsTest, AFallenMonsterCannotBePickedUntilItsHealthReturns) {
    SpawnAll();
    SetPicking(true);
    // Only the event is raised, and the monster's own record stays at 10. The selector must
    // therefore go by the values it is told: from 10 to 0 hides it, from 0 to 4 brings it back.
    battle->enemy[0]->OnHealthChanged().Invoke(10, 0, 10, false, {});
    EXPECT_FALSE(Selector("e0")->gameObject()->activeSelf());
    battle->enemy[0]->OnHealthChanged().Invoke(0, 4, 4, false, {});
    EXPECT_TRUE(Selector("e0")->gameObject()->activeSelf());
    EXPECT_TRUE(Selector("e0")->Selectable());
}

TEST_F(BattleHudPartsTest, TheTurnMarkerFollowsTheActorAndStaysForAnUnknownOne) {
    SpawnAll();
    bus().Invoke(BeginRound("e1"));
    // Kept as a value, so the position can still be compared after a round begins for a monster
    // that no selector knows.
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
        gorvane::testing::KeepForTest(button->OnClickBattleButton.Add(
            [&](std::string, ActionType, bool actived) { reports.push_back(actived); }));
    }
    a._button->onClick.Invoke();
    EXPECT_EQ(a.State(), ButtonState::Activated);
    EXPECT_TRUE(a._selectedImage->activeSelf());
    // Choosing b resets a without a report from a. That is why three clicks give exactly three
    // reports: a on, b on, b off.
    b._button->onClick.Invoke();
    EXPECT_EQ(a.State(), ButtonState::Normal);
    EXPECT_FALSE(a.Actived);
    EXPECT_EQ(b.State(), ButtonState::Activated);
    b._button->onClick.Invoke();  // second click
    EXPECT_EQ(b.State(), ButtonState::Normal);
    EXPECT_EQ(reports, (std::vector<bool>{true, true, false}));
    // No frame is stepped in this test, so the scale tween has had no time to move the holder from
    // its rest size.
    EXPECT_EQ(b._buttonHolder->transform().localScale.x, 1.0f);
}

TEST_F(BattleHudPartsTest, HoverAnnouncesTheAbilityAndItsEnd) {
    std::vector<std::string> names;
    // The handler writes to `names` by reference. The listener is declared after the list and so
    // is destroyed before it.
    auto listener = bus().Connect<BattleAbilityDescriptionEvent>(
        [&](const BattleAbilityDescriptionEvent& e) { names.push_back(e.SourceName); });
    auto& button = *panel->_abilityButtons[0];
    button.Setup("A");
    ui::PointerEventData data;
    button.OnPointerEnter(data);
    button.OnPointerExit(data);
    // The end of a hover is the same event with an empty name, which is the form that makes the
    // description panel hide.
    EXPECT_EQ(names, (std::vector<std::string>{"A", ""}));
}

TEST_F(BattleHudPartsTest, ItemButtonsEmptyOnUseInAnyLetterCaseAndActionButtonsReportOnce) {
    auto& item = *panel->_itemButtons[0];
    item.Setup("Potion");
    item.RequestSetIconSprite("Potion");
    item.SetInteractable(true);
    EXPECT_TRUE(item.interactable());
    // The letter case differs on purpose: "POTION" must still match the button set up as "Potion"
    // and empty it.
    item.AfterUseItem("POTION");
    EXPECT_EQ(item.ItemName(), "");
    EXPECT_FALSE(item.interactable());

    auto& pass = *panel->_customInputActionButtons[1];
    int reports = 0;
    gorvane::testing::KeepForTest(
        pass.OnClick.Add([&](bool, std::optional<ActionInputPayload>) { ++reports; }));
    pass.Setup();
    // A repeated setup must not add a second click handler, otherwise the single click below would
    // be reported twice.
    pass.Setup();
    pass.Button->onClick.Invoke();
    EXPECT_EQ(reports, 1);
}

TEST_F(BattleHudPartsTest, AbilityButtonStatesSwapTheirArtAndTweenTheScale) {
    auto& button = *panel->_abilityButtons[0];
    // A missing sprite reads as an empty string, so a wrong state shows up as a failed comparison
    // and not as a crash.
    auto icon = [&] {
        return button._iconImage->sprite() ? button._iconImage->sprite()->name() : "";
    };
    auto cost = [&] {
        return button._costImage->sprite() ? button._costImage->sprite()->name() : "";
    };
    auto scale = [&] { return button._buttonHolder->transform().localScale.x; };
    // An empty slot: the fallback frame, no name.
    button.Setup("");
    button.SetInteractable(false);
    EXPECT_EQ(icon(), "AbilityButtonFrame_Deactivated");
    EXPECT_EQ(button.AbilityName(), "");

    button.Setup("A");
    // No frame is needed before this check, because the ability double returns its data in a task
    // that is already complete.
    EXPECT_EQ(button.AbilityName(), "A") << "named once its data has loaded";
    button.SetInteractable(false);
    EXPECT_EQ(icon(), "A off");
    EXPECT_EQ(cost(), "AbilityButtonCost_Deactivated");
    button.SetInteractable(true);
    EXPECT_EQ(icon(), "A on");
    EXPECT_EQ(cost(), "AbilityButtonCost_Normal");

    // Activated grows over the tween's half second; the second click eases it back.
    button._button->onClick.Invoke();
    EXPECT_EQ(cost(), "AbilityButtonCost_Activated");
    // Two frames in, the scale must have left 1 but still be short of 1.09, which shows that it
    // grows over time instead of jumping to 1.1.
    Step(2);
    EXPECT_GT(scale(), 1.0f);
    EXPECT_LT(scale(), 1.09f);
    StepSeconds(button._tweenDuration);
    EXPECT_NEAR(scale(), 1.1f, 0.02f);
    button._button->onClick.Invoke();
    EXPECT_EQ(cost(), "AbilityButtonCost_Normal");
    Step(2);
    EXPECT_GT(scale(), 1.01f);
    // The extra 0.3 seconds leave the shrinking room to finish, since the tolerance here is
    // tighter than for the growth.
    StepSeconds(button._tweenDuration + 0.3);
    EXPECT_NEAR(scale(), 1.0f, 1e-3);

    // No presentation data: no name, so no hover text either.
    abilities->missing = true;
    button.Setup("B");
    EXPECT_EQ(button.AbilityName(), "");
}

TEST_F(BattleHudPartsTest, AnItemButtonLoadsItsIconAndReleasesItWhenEmptiedOrDestroyed) {
    // This test loads icons through an installed content system and not through a double, so it
    // can count the references a button holds.
    auto content = content::ContentSystem::Create(content::ContentSettings::FromEnvironment());
    content::ContentSystem::Install(content);
    items->iconKey = "IC_GuardTonic";
    auto& item = *panel->_itemButtons[0];
    // Loading takes time, so the world runs until the icon appears or the limit is reached. The
    // callers assert the result before they use the icon.
    auto load = [&] {
        item.Setup("guardTonic");
        item.RequestSetIconSprite("guardTonic");
        return RunUntil([&] { return item.Icon() != nullptr; }, 60);
    };
    ASSERT_TRUE(load());
    EXPECT_EQ(item.Icon()->name(), "IC_GuardTonic");
    EXPECT_EQ(content->ReferenceCount("IC_GuardTonic"), 1);
    item.SetInteractable(true);
    EXPECT_EQ(item._iconImage->sprite(), item.Icon());
    EXPECT_TRUE(item._iconImage->gameObject()->activeSelf());

    item.AfterUseItem("GUARDTONIC");
    // Using up the item must give back its one reference. If it didn't, the second load below
    // would not end at a count of 1.
    EXPECT_EQ(content->ReferenceCount("IC_GuardTonic"), 0);
    EXPECT_FALSE(item.Icon());
    EXPECT_FALSE(item._iconImage->gameObject()->activeSelf());

    ASSERT_TRUE(load());
    EXPECT_EQ(content->ReferenceCount("IC_GuardTonic"), 1);
    engine::GameObject::Destroy(item.gameObjectPtr());
    // The count is checked only after a frame has run, which gives the destroyed object the chance
    // to release its icon.
    Step();
    EXPECT_EQ(content->ReferenceCount("IC_GuardTonic"), 0);
}

TEST_F(BattleHudPartsTest, TheAbilityAnimationStepsAsideByOrientationAndReturns) {
    struct Case {
        AnimationOrientation orientation;
        float x, y;
    };
    // Every step is 20 long. The diagonal one splits it evenly, 20 divided by the root of 2, or
    // 14.142136 on each axis, going left and up. GrowingDecreasing doesn't step at all and only
    // pulses.
    for (const Case& c : {Case{AnimationOrientation::Horizontal, -20, 0},
                          Case{AnimationOrientation::Vertical, 0, 20},
                          Case{AnimationOrientation::Diagonal, -14.142136f, 14.142136f},
                          Case{AnimationOrientation::GrowingDecreasing, 0, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        auto holder = engine::GameObject::Create("Holder");
        auto frame = engine::GameObject::Create("Frame");
        // Hidden first, so that an active frame later on can only come from the animation.
        frame->SetActive(false);
        auto animation = holder->AddComponent<AbilityButtonAnimationTest>();
        animation->_buttonHolder = holder;
        animation->_frameHolder = frame;
        animation->_sideStepY = 20;
        animation->_sideStepYDuration = 0.4f;
        animation->_returne = 0.2f;
        animation->_expansion = 0.5f;
        animation->_multplier = 1.2f;
        auto position = [&] { return holder->transform().position(); };
        auto distance = [&](float x, float y) {
            return std::hypot(position().x - x, position().y - y);
        };
        animation->Setup(c.orientation);
        animation->PlayAnimatin();
        Step();
        // The step is eased, not a jump: it starts after the return to rest and overshoots
        // (out-back) before it settles.
        EXPECT_LT(distance(0, 0), 1.0f);
        const bool steps = c.orientation != AnimationOrientation::GrowingDecreasing;
        float farthest = 0;
        for (int i = 0; i < 60; ++i) {
            Step();
            // The greatest distance is tracked on every frame, because the overshoot is over by
            // the time the holder settles. More than 20.5 for a step of 20 shows that it went past
            // its goal.
            farthest = std::max(farthest, distance(0, 0));
        }
        EXPECT_NEAR(position().x, c.x, 1e-3);
        EXPECT_NEAR(position().y, c.y, 1e-3);
        if (steps)
            EXPECT_GT(farthest, 20.5f);
        EXPECT_EQ(frame->activeSelf(), steps);
        // The pulse runs for ever between 1 and the multiplier.
        EXPECT_TRUE(animation->IsPulsing());
        // Both start outside the pulse's range of 1 to 1.2, so the first sample replaces them. The
        // limits of 1.02 and 1.18 allow for frames that miss the exact turning points.
        float smallest = 2, largest = 0;
        for (int i = 0; i < 120; ++i) {
            Step();
            smallest = std::min(smallest, holder->transform().localScale.x);
            largest = std::max(largest, holder->transform().localScale.x);
        }
        EXPECT_LT(smallest, 1.02f);
        EXPECT_GT(largest, 1.18f);
        EXPECT_TRUE(animation->IsPulsing());

        // The way back is out-circ over the step's duration: most of it in the first quarter.
        animation->AnimReturnInitialState();
        EXPECT_FALSE(frame->activeSelf());
        // A tenth of a second is a quarter of the 0.4 second step. Out-circ has then covered about
        // 0.66 of the way, leaving some 6.8 of 20, below the limit of 9; a linear return would
        // still be 15 away.
        StepSeconds(0.1);
        if (steps)
            EXPECT_LT(distance(0, 0), 0.45f * 20);
        StepSeconds(0.4);
        EXPECT_NEAR(distance(0, 0), 0, 1e-3);
        EXPECT_NEAR(holder->transform().localScale.x, 1.0f, 1e-3);
        EXPECT_FALSE(animation->IsPulsing());
    }
}

TEST_F(BattleHudPartsTest, TheAbilityAnimationRestartsItsPulseStopsForAttacksAndShakes) {
    auto holder = engine::GameObject::Create("Holder");
    // Away from the origin, so a return to rest can be told from a return to zero.
    holder->transform().SetPosition({3, 4, 0});
    auto frame = engine::GameObject::Create("Frame");
    auto animation = holder->AddComponent<AbilityButtonAnimationTest>();
    animation->_buttonHolder = holder;
    animation->_frameHolder = frame;
    animation->Setup(AnimationOrientation::GrowingDecreasing);
    animation->PlayAnimatin();
    // The first tween is kept so that, after the second play, it can be seen to have ended and to
    // have been replaced by another.
    auto first = animation->ScaleTween();
    StepSeconds(0.2);
    animation->PlayAnimatin();
    EXPECT_FALSE(first->IsActive()) << "the earlier pulse is completed";
    EXPECT_NE(animation->ScaleTween(), first);
    EXPECT_TRUE(animation->IsPulsing());

    // Stopping for an attack eases the scale back and ends the pulse; the rest stays.
    frame->SetActive(true);
    animation->StopAnimation();
    StepSeconds(animation->_returne + 0.1);
    EXPECT_NEAR(holder->transform().localScale.x, 1.0f, 1e-3);
    EXPECT_FALSE(animation->IsPulsing());
    EXPECT_TRUE(frame->activeSelf());

    // The shake comes after the return to rest and ends there.
    animation->AnimShake();
    // The return to rest takes the step's duration, so the shake can only be seen after that; the
    // small extra puts the samples inside it.
    StepSeconds(animation->_sideStepYDuration + 0.05);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        Step();
        // One moved frame out of ten is enough, since a shake may pass through its rest position
        // on any single frame.
        moved = moved || holder->transform().position().x != 3.0f;
    }
    EXPECT_TRUE(moved);
    StepSeconds(animation->_durationShake);
    EXPECT_NEAR(holder->transform().position().x, 3.0f, 1e-3);
    EXPECT_NEAR(holder->transform().position().y, 4.0f, 1e-3);
    EXPECT_EQ(animation->OriginalPosition().x, 3.0f);
}

// ---- the screen ----

TEST_F(BattleHudPartsTest, TheEndOfTheMatchClosesTheLoadingOnEveryEventAndEndsOnce) {
    int finished = 0;
    auto a = bus().Connect<FinishedLoadingEvent>([&](const FinishedLoadingEvent&) { ++finished; });
    screen->Setup();
    EXPECT_EQ(root->GetComponent<ui::Canvas>()->sortingLayerName(), "BattleHud");

    bus().Invoke(EndMatchMessageReceivedEvent(EndMatchMessage{}));
    StepSeconds(1.0);
    // The second message and the forced end must still close the loading, which makes three
    // reports in all, although the end of the match has already been handled.
    bus().Invoke(EndMatchMessageReceivedEvent(EndMatchMessage{}));
    bus().Invoke(ForceEndMatchEvent{});
    EXPECT_EQ(finished, 3);
    EXPECT_TRUE(screen->IsBattleResultScreenCalled());
    // Runs on before the screen is disposed, so work it put off at the end of the match happens
    // while it is still set up.
    StepSeconds(2.0);
    screen->Dispose();
}

TEST_F(BattleHudPartsTest, ThePopupEscapesTheNameAndTheTimerTruncates) {
    screen->Setup();
    // The name holds a tag on purpose. The plain text must show "<b>" literally in both places,
    // which it would not if the label took it as markup.
    bus().Invoke(PresenceLeaveMatchMessageReceivedEvent{json::Text("<b>Rex")});
    EXPECT_TRUE(screen->_waitOtherPlayerContainer->activeSelf());
    EXPECT_EQ(screen->_waitOtherPlayerText->PlainText(),
              "The <b>Rex lost connection to this battle.\nIf <b>Rex does not reconect in 90 "
              "seconds you win this battle.");
    // The fraction is cut towards zero: 90 minus 12.7 is 77.3 and shows 77, minus 0.4 shows 0, and
    // minus 1.5 shows -1, not -2. A time below zero isn't held at zero.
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
    // The text is rebuilt with an empty name when a player comes back, so the gaps with two spaces
    // are expected.
    EXPECT_EQ(screen->_waitOtherPlayerText->text(),
              "The  lost connection to this battle.\nIf  does not reconect in 90 seconds you win "
              "this battle.");
    screen->Dispose();
}

TEST_F(BattleHudPartsTest, WithoutARosterTheScreenStaysInert) {
    // Replaces the fixture's registration with null. Setup must then leave the screen unconnected,
    // so the forced end below reaches nothing.
    locator().Register<IMonsterPersistence>(std::shared_ptr<IMonsterPersistence>());
    screen->Setup();
    bus().Invoke(ForceEndMatchEvent{});
    EXPECT_FALSE(screen->IsBattleResultScreenCalled());
}

// ---- connection buttons ----

TEST_F(BattleHudPartsTest, QuitOnlyWhenConfirmedAndRefreshFollowsTheConnection) {
    auto quit = root->GetComponentInChildren<QuitBattleButton>();
    // A declined popover must not reach the match service, so the count stays at 0 until the
    // confirmed call makes it 1.
    quit->HandleConfirmPopoverButton(false);
    EXPECT_EQ(match->quits, 0);
    quit->HandleConfirmPopoverButton(true);
    EXPECT_EQ(match->quits, 1);

    auto refresh = root->GetComponentInChildren<RefreshConnectionButton>()->_button;
    // Refreshing is offered only while the connection is lost, and the socket's return takes the
    // offer back.
    bus().Invoke(LostMatchConnectionEvent{});
    EXPECT_TRUE(refresh->interactable());
    bus().Invoke(SocketConnectedEvent{});
    EXPECT_FALSE(refresh->interactable());
}

}  // namespace
}  // namespace gorvane
