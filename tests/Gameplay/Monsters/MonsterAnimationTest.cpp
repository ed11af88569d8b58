// The animation state machine's serving passes and the controller's table.
#include <gtest/gtest.h>

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Platform/Render2D/Animator.h"
#include "tests/Gameplay/Monsters/MonsterTestSupport.h"

namespace gorvane {
namespace {

using A = AnimActionType;

// Builds one monster by hand: an animator with five states, a single bone, and a controller and
// state machine that point at each other. The tests push requests into the machine, run its passes
// by calling UpdateStateMachine and move clip time with CompleteCycle or Advance. What the machine
// believes is read from currentAnimation, and what is really on screen from Playing, because the
// two can differ.
class MonsterAnimationTest : public testing::WorldTest {
protected:
    MonsterAnimationTest() {
        locator().Register<IAuthenticationService>(
            std::make_shared<testing::IdleAuthenticationService>());
        auto object = engine::GameObject::Create("Monster");
        animator = object->AddComponent<render2d::Animator>();
        auto states = std::make_shared<render2d::AnimatorController>();
        for (const char* name : {"Idle", "Attack", "Hurt", "Die", "Entrance"})
            states->states.push_back({name, 1.0f, true, {}});
        // Index 1 is Attack in the list above. Its event sits at 0.5, so a clip advanced to 0.4
        // has not raised it and one advanced to 0.6 has.
        states->states[1].events.push_back({0.5f, "StartVfx"});
        animator->runtimeAnimatorController = states;
        auto bone = engine::GameObject::Create("B_Arm", object.get());
        // The position is set before the machine is added, so the rest pose it later restores is
        // (1, 2, 0).
        bone->transform().localPosition = {1, 2, 0};
        controller = object->AddComponent<MonsterAnimationController>();
        machine = object->AddComponent<MonsterAnimationStateMachine>();
        // The machine and the controller need each other, and no prefab links them here, so both
        // references are set by hand.
        machine->_controller = controller;
        controller->_stateBhv = machine;
        // Maps the action numbers to the state names above. An action missing from this table has
        // no state to play, which a later test relies on.
        controller->SetupFakeData(R"({"monsterId": "7", "animations": [
            {"animationId": "Idle", "actionType": 300}, {"animationId": "Attack", "actionType": 0},
            {"animationId": "Hurt", "actionType": 401}, {"animationId": "Die", "actionType": 2},
            {"animationId": "Entrance", "actionType": 1}]})");
    }

    // The current state once one cycle has played.
    void CompleteCycle() { animator->Advance(1.01f); }
    std::string Playing() const { return animator->GetCurrentAnimatorStateInfo().name; }

    std::shared_ptr<render2d::Animator> animator;
    std::shared_ptr<MonsterAnimationController> controller;
    std::shared_ptr<MonsterAnimationStateMachine> machine;
};

TEST_F(MonsterAnimationTest, QueuedRequestsAreServedOneCyclePerPass) {
    Await(machine->Setup("7", false));
    ASSERT_TRUE(controller->isSetted);
    EXPECT_EQ(Playing(), "Idle");

    // While idling a request waits behind the queued idle: the first pass replays idle.
    machine->UpdateStateMachine();  // queues the idle entry
    // The queue is now [Idle, BasicAttack]. The next pass takes Idle and the one after it
    // BasicAttack, with no clip time needed in between because the machine is idling.
    machine->RequestChangeAnimation(A::BasicAttack, false);
    machine->UpdateStateMachine();
    EXPECT_EQ(machine->currentAnimation(), A::Idle);
    machine->UpdateStateMachine();
    EXPECT_EQ(machine->currentAnimation(), A::BasicAttack);
    EXPECT_EQ(Playing(), "Attack");

    // [Idle, Hurt, Die] behind a running special: the pass that sees the cycle done starts idle
    // then Hurt at once; Die waits for Hurt's cycle.
    machine->RequestChangeAnimation(A::Idle, false);  // dropped
    machine->UpdateStateMachine();                    // not done yet: nothing taken
    EXPECT_EQ(machine->currentAnimation(), A::BasicAttack);
    // One Idle is left, the one the machine appended itself; a second would mean that the request
    // above had been queued.
    ASSERT_EQ(machine->pendingAnimations(), (std::deque<A>{A::Idle}));
    machine->RequestChangeAnimation(A::ReceiveDamage, true);
    machine->RequestChangeAnimation(A::MonsterDie, true);
    // Checked before any pass has run: the request alone changes isAlive, while Die itself is
    // still last in the queue.
    EXPECT_FALSE(machine->isAlive()) << "a death request stops idling at once";
    CompleteCycle();
    machine->UpdateStateMachine();
    EXPECT_EQ(machine->currentAnimation(), A::ReceiveDamage);
    // The play history is needed because Idle is replaced by Hurt within the same pass, so the
    // current state alone could not show that Idle was started.
    EXPECT_EQ((std::vector<std::string>(animator->playHistory().end() - 2,
                                        animator->playHistory().end())),
              (std::vector<std::string>{"Idle", "Hurt"}));
    machine->UpdateStateMachine();
    EXPECT_EQ(machine->currentAnimation(), A::ReceiveDamage) << "Die waits for Hurt's cycle";
    CompleteCycle();
    machine->UpdateStateMachine();
    EXPECT_EQ(Playing(), "Die");
    CompleteCycle();
    machine->UpdateStateMachine();
    // For a living monster the machine would queue another Idle at this point. The empty queue is
    // what keeps the Die state showing.
    EXPECT_TRUE(machine->pendingAnimations().empty()) << "a dead monster appends no idle";
    EXPECT_EQ(Playing(), "Die");
}

TEST_F(MonsterAnimationTest, AnActionWithoutAStateBecomesCurrentAndPlaysNothing) {
    Await(machine->Setup("7", false));
    machine->UpdateStateMachine();
    machine->RequestChangeAnimation(A::Fart, false);
    // The first of these two passes serves the Idle queued before the request, and the second
    // takes the action itself. The current action then moves on while the animator stays in its
    // old state.
    machine->UpdateStateMachine();
    machine->UpdateStateMachine();
    EXPECT_EQ(machine->currentAnimation(), A::Fart);
    EXPECT_EQ(Playing(), "Idle");
}

TEST_F(MonsterAnimationTest, TheEntrancePlaysOncePerObjectAndRequestsRestoreTheRestPose) {
    Await(machine->Setup("7", true));
    EXPECT_EQ(Playing(), "Entrance");
    EXPECT_EQ(machine->boneCount(), 1u);
    // The same arguments give another result, because the object remembers that its entrance has
    // been played.
    Await(machine->Setup("7", true));
    EXPECT_EQ(Playing(), "Idle") << "the entrance played already";

    auto* bone = machine->gameObject()->Child("B_Arm");
    // Stands in for a clip that has moved the bone away from its rest position.
    bone->transform().localPosition = {9, 9, 9};
    // An Idle request adds nothing to the queue, yet it still puts the bones back, so the pose is
    // reset when the request is made and not when it is served.
    machine->RequestChangeAnimation(A::Idle, true);
    EXPECT_EQ(bone->transform().localPosition, (engine::Vector3{1, 2, 0}));
}

TEST_F(MonsterAnimationTest, TheAttackClipsEffectMomentRaisesPlayVfx) {
    int raised = 0;
    bus().Keep(bus().Connect<PlayVfxEvent>([&](const PlayVfxEvent&) { ++raised; }));
    Await(machine->Setup("7", false));
    // Played directly on the animator, so the event is shown to come from clip time and not from a
    // pass of the state machine.
    animator->Play("Attack");
    animator->Advance(0.4f);
    EXPECT_EQ(raised, 0);
    animator->Advance(0.2f);
    EXPECT_EQ(raised, 1);
    // From here frames pass without moving the clip, so it cannot reach the event a second time.
    animator->SetEnabled(false);
    Step(120);
    EXPECT_EQ(raised, 1) << "a disabled animator stands still";
}

TEST_F(MonsterAnimationTest, TableAnswersAreFilledUpToARepeatAndFailuresAreLogged) {
    // The entries field is the size of the table that comes back, and logged tells whether the RPC
    // error line is expected with it. A failure can still return a partial table.
    struct Case {
        const char* name;
        const char* payload;
        std::size_t entries;
        bool logged;
    };
    // In the repeat case 300 and 401 are stored, then the second 300 stops the filling and is
    // logged, which leaves 2 entries. An answer without an animations list gives an empty table
    // and is logged too.
    for (const Case& c : {
             Case{"whole", R"({"animations": [{"animationId": "Idle", "actionType": 300}]})", 1,
                  false},
             Case{"repeat", R"({"animations": [{"animationId": "Idle", "actionType": 300},
                                {"animationId": "Hurt", "actionType": 401},
                                {"animationId": "Again", "actionType": 300}]})",
                  2, true},
             Case{"no animations", R"({"monsterId": "7"})", 0, true},
         }) {
        // Cleared for each case, or an error logged by an earlier one would satisfy the check.
        logs.Clear();
        controller->SetupFakeData(c.payload);
        auto table = Await(controller->GetAnimationsReferenceRpc("7"));
        EXPECT_EQ(table.size(), c.entries) << c.name;
        EXPECT_EQ(logs.Contains("RPC ERROR - RPC getAnimationsRefRpc"), c.logged) << c.name;
    }
    // Without a session socket the fetch is logged and the monster still counts as ready.
    controller->_fakeData = false;
    // Earlier fetches have already set this flag, so it is lowered first; otherwise the last check
    // would pass without the failed fetch doing anything.
    controller->isSetted = false;
    EXPECT_TRUE(Await(controller->GetAnimationsReferenceRpc("7")).empty());
    EXPECT_TRUE(controller->isSetted);
}

}  // namespace
}  // namespace gorvane
