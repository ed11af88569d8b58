/*
 * Steps a test world frame by frame and checks when component hooks run, how scenes load and
 * unload, and what destruction does to objects, tokens and waiting coroutines. The small
 * components below record what the engine calls: Recorder writes to the fixture's trace through a
 * global pointer, Ticker to a list given by its test. A test builds objects, steps, and compares
 * the record with the expected order. Hooks of activation and destruction run inside the call that
 * causes them, while start, updates and scene building wait for a step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Platform/Engine/Engine.h"
#include "Platform/Tasks/Awaitables.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::engine {
namespace {

// Global because a Recorder's first hooks run inside AddComponent, before the test holds the
// component and could hand it a target. While it is null, Recorder notes nothing.
std::vector<std::string>* g_trace = nullptr;

class Recorder : public Component {
public:
    Recorder() { EnableUpdate(); }
    // A "?" in the trace shows that the hook ran before the test set a label.
    std::string label = "?";
    int updates = 0;

protected:
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void Start() override { Note("start"); }
    void Update(float) override {
        // Notes the first update alone, so a trace does not grow with the number of frames; the
        // counter goes on.
        if (updates++ == 0)
            Note("update");
    }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) {
        if (g_trace)
            g_trace->push_back(label + ":" + what);
    }
};

class EngineTest : public gorvane::testing::WorldTest {
protected:
    EngineTest() { g_trace = &trace; }
    // Runs before the trace and the base class are destroyed, so a hook called during that
    // teardown finds null and not a dead vector.
    ~EngineTest() override { g_trace = nullptr; }
    std::vector<std::string> trace;
};

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
    auto object = GameObject::Create("Object");
    auto recorder = object->AddComponent<Recorder>();
    EXPECT_EQ(trace, (std::vector<std::string>{"?:awake", "?:enable"}));
    trace.clear();
    recorder->label = "r";
    Step(2);
    // Two frames give one start and one noted update; the counter below shows that both frames
    // ticked.
    EXPECT_EQ(trace, (std::vector<std::string>{"r:start", "r:update"}));
    EXPECT_EQ(recorder->updates, 2);

    trace.clear();
    object->SetActive(false);
    Step();
    EXPECT_EQ(recorder->updates, 2) << "an inactive object does not tick";
    object->SetActive(true);
    GameObject::Destroy(object);
    // No step follows the second activation: disable, enable and destroy are all noted inside the
    // calls themselves, and an active object is disabled before it is destroyed.
    EXPECT_EQ(trace, (std::vector<std::string>{"r:disable", "r:enable", "r:disable", "r:destroy"}));
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_TRUE(recorder->IsDestroyed());
    EXPECT_EQ(recorder->gameObject(), object.get())
        << "a destroyed component still names its object";
}

TEST_F(EngineTest, SceneBuildersWireFieldsBeforeComponentsWake) {
    engine().scenes().Register("Lab", [](Scene&) {
        auto root = GameObject::Create("Root");
        auto child = GameObject::Create("Child", root.get());
        auto recorder = child->AddComponent<Recorder>();
        // Set after AddComponent, yet it appears in the awake entry below: during a scene build
        // the hooks are held back until the builder has returned. Outside a build the same order
        // gives "?:awake".
        recorder->label = "wired";
        auto hidden = GameObject::Create("Hidden", root.get());
        // Inactive before its component is added, so that component does not even wake with the
        // scene. Its awake and enable come when the object is first activated.
        hidden->SetActive(false);
        hidden->AddComponent<Recorder>()->label = "hidden";
    });
    auto op = engine().scenes().LoadSceneAsync("Lab");
    EXPECT_FALSE(op->isDone()) << "the scene is built at the next frame";
    EXPECT_TRUE(trace.empty());
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"wired:awake", "wired:enable", "wired:start",
                                               "wired:update"}));

    trace.clear();
    engine().scenes().FindObject("Lab:Root/Hidden")->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"hidden:awake", "hidden:enable"}));
    // A path without a scene name is also found; a path with the wrong scene name is not.
    EXPECT_NE(engine().scenes().FindObject("Root/Child"), nullptr);
    EXPECT_EQ(engine().scenes().FindObject("Root/Nope"), nullptr);
    EXPECT_EQ(engine().scenes().FindObject("Other:Root/Child"), nullptr);
}

TEST_F(EngineTest, UnloadDestroysTheScenesObjectsButKeepsThoseKeptAcrossLoads) {
    std::shared_ptr<GameObject> kept;
    std::shared_ptr<GameObject> plain;
    // The captured references are used during the step below, so both pointers are declared
    // outside the builder.
    engine().scenes().Register("Screen", [&](Scene&) {
        kept = GameObject::Create("Kept");
        kept->DontDestroyOnLoad();
        plain = GameObject::Create("Plain");
    });
    auto load = engine().scenes().LoadSceneAsync("Screen");
    Step();
    auto scene = load->scene();
    ASSERT_TRUE(scene && scene->isLoaded());
    EXPECT_EQ(engine().scenes().GetSceneByName("Screen"), scene);
    auto unload = engine().scenes().UnloadSceneAsync(scene);
    // The objects go inside the unload call and the scene can no longer be found by name, but the
    // operation itself reports done a frame later.
    EXPECT_TRUE(plain->IsDestroyed());
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_EQ(engine().scenes().GetSceneByName("Screen"), nullptr);
    Step();
    EXPECT_TRUE(unload->isDone());
}

// Wraps the wait in a task so that a test can look at its outcome. The operation is passed by
// value, which keeps it alive in the coroutine for as long as the wait lasts.
tasks::Task<void> AwaitLoad(std::shared_ptr<AsyncOperation> op) {
    co_await op->Completion();
}

TEST_F(EngineTest, LoadingAnUnknownSceneFailsItsOperation) {
    // An unknown name does not throw here; the failure arrives as an exception for whoever awaits
    // the operation.
    auto task = AwaitLoad(engine().scenes().LoadSceneAsync("Nowhere"));
    Step();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Nowhere"));
}

class Destroyer : public Component {
public:
    Destroyer() { EnableUpdate(); }
    std::shared_ptr<GameObject> victim;

protected:
    void Update(float) override {
        if (victim)
            GameObject::Destroy(victim);
        victim.reset();
    }
};

TEST_F(EngineTest, DestroyingAnotherObjectDuringTheUpdatePassIsSafe) {
    // Added before the victim's component, so it comes first in the update pass and destroys an
    // object whose turn is still ahead.
    auto killer = GameObject::Create("Killer")->AddComponent<Destroyer>();
    auto victim = GameObject::Create("Victim");
    auto recorder = victim->AddComponent<Recorder>();
    killer->victim = victim;
    victim.reset();
    Step(3);
    EXPECT_TRUE(recorder->IsDestroyed());
    // Allows for one tick at most, since the destruction falls in the first pass.
    EXPECT_LE(recorder->updates, 1);
    EXPECT_EQ(engine().UpdatingCount(), 1u);
}

class Waiter : public Component {
public:
    int resumed = 0;
    bool canceled = false;
    // Destroying the component cancels its token, which ends the wait with an exception before the
    // counter is touched.
    tasks::Task<void> WaitThenTouch() {
        try {
            co_await tasks::Delay(500, DestroyCancellationToken());
            ++resumed;
        } catch (const tasks::OperationCanceledException&) {
            canceled = true;
        }
    }
    // Without a token the wait runs its full time, past the destruction, so the coroutine has to
    // check for itself whether the component is still in use.
    tasks::Task<void> WaitIgnoringLifetime() {
        co_await tasks::Delay(500);
        if (IsDestroyed())
            co_return;  // the object is gone: do nothing harmful
        ++resumed;
    }
};

TEST_F(EngineTest, ContinuationsAfterTheOwnerIsDestroyedDoNoHarm) {
    auto object = GameObject::Create("Owner");
    auto waiter = object->AddComponent<Waiter>();
    waiter->WaitThenTouch().Forget();
    waiter->WaitIgnoringLifetime().Forget();
    // The plain pointer does not keep the component alive. It may still be read after the reset
    // below because the second coroutine holds the memory until its delay is over.
    Waiter* raw = waiter.get();
    std::weak_ptr<Waiter> weak = waiter;
    waiter.reset();
    GameObject::Destroy(object);
    object.reset();
    EXPECT_TRUE(raw->canceled) << "the lifetime token canceled the first wait";
    ASSERT_FALSE(weak.expired()) << "the second coroutine keeps the component's memory";
    // One second outlasts the delay of 500, so the second coroutine finishes and lets go of the
    // component.
    StepSeconds(1.0);
    EXPECT_TRUE(weak.expired());
}

TEST_F(EngineTest, SiblingOrderAndLookupsFollowTheHierarchy) {
    auto root = GameObject::Create("Root");
    auto a = GameObject::Create("A", root.get());
    auto b = GameObject::Create("B", root.get());
    b->SetAsFirstSibling();
    EXPECT_EQ(root->children().front(), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    auto grandchild = GameObject::Create("G", a.get());
    auto recorder = root->AddComponent<Recorder>();
    // The search climbs from G past A to Root, where the component sits.
    EXPECT_EQ(grandchild->GetComponentInParent<Recorder>(), recorder);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    grandchild->SetParent(b.get());
    EXPECT_EQ(grandchild->parent(), b.get());
    EXPECT_TRUE(a->children().empty());
    root->transform().localPosition = {10, 0, 0};
    root->transform().localScale = {2, 2, 2};
    b->transform().localPosition = {1, 1, 0};
    // The parent's scale applies to the local offset before its position is added: x is 10 + 2 * 1
    // = 12, y is 0 + 2 * 1 = 2.
    EXPECT_EQ(b->transform().position(), (Vector3{12, 2, 0}));
}

class Ticker : public Component {
public:
    Ticker() { EnableUpdate(); }
    std::string label;
    std::vector<std::string>* ticks = nullptr;
    std::function<void()> onTick;

protected:
    void Update(float) override {
        ticks->push_back(label);
        // The action is taken out of the field before it runs, so it runs once, even if the
        // component ticks again in the next frame.
        if (auto action = std::exchange(onTick, nullptr))
            action();
    }
};

TEST_F(EngineTest, ComponentsTickInEnableOrderAcrossChangesDuringThePass) {
    std::vector<std::string> ticks;
    std::vector<std::shared_ptr<Ticker>> tickers;
    // The list pointer has no fallback in Update, so it is set here before any step can tick the
    // component.
    auto add = [&](const std::string& label) {
        auto ticker = GameObject::Create(label)->AddComponent<Ticker>();
        ticker->label = label;
        ticker->ticks = &ticks;
        tickers.push_back(ticker);
        return ticker;
    };
    for (const char* label : {"a", "b", "c", "d", "e"})
        add(label);
    std::shared_ptr<Ticker> late;
    // Each step: what one ticker does during the next pass, and the order of the two frames
    // after it (what the pass did takes effect from the frame after).
    struct Case {
        const char* what;
        std::size_t actor;
        std::function<void()> action;
        std::vector<std::string> thisFrame;
        std::vector<std::string> nextFrame;
    };
    // The rows build on one another, and an actor is an index into tickers (a is 0, d is 3, f
    // becomes 5), not a place in the current order. A component disabled or destroyed before its
    // turn is skipped in the same pass: when b disables d, that frame already reads a, b, c, e.
    // One that is added or enabled waits for the next frame and goes to the end, which is why d
    // comes back behind f.
    const std::vector<Case> cases = {
        {"disable a later one",
         1,
         [&] { tickers[3]->SetEnabled(false); },
         {"a", "b", "c", "e"},
         {"a", "b", "c", "e"}},
        {"add one: ticks from the frame after its start",
         0,
         [&] { late = add("f"); },
         {"a", "b", "c", "e"},
         {"a", "b", "c", "e", "f"}},
        {"enable again: goes last",
         2,
         [&] { tickers[3]->SetEnabled(true); },
         {"a", "b", "c", "e", "f"},
         {"a", "b", "c", "e", "f", "d"}},
        {"destroy an earlier one",
         4,
         [&] { GameObject::Destroy(tickers[0]->gameObject()); },
         {"a", "b", "c", "e", "f", "d"},
         {"b", "c", "e", "f", "d"}},
        {"disable itself, then the next",
         2,
         [&] {
             tickers[2]->SetEnabled(false);
             tickers[4]->gameObject()->SetActive(false);
         },
         {"b", "c", "f", "d"},
         {"b", "f", "d"}},
        {"destroy the last one",
         1,
         [&] { GameObject::DestroyComponent(tickers[3].get()); },
         {"b", "f"},
         {"b", "f"}},
    };
    // Gets the starts and first ticks of the initial five out of the way before the order is
    // compared.
    Step(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tickers[c.actor]->onTick = c.action;
        ticks.clear();
        Step();
        EXPECT_EQ(ticks, c.thisFrame);
        ticks.clear();
        Step();
        EXPECT_EQ(ticks, c.nextFrame);
    }
    // b and f are left: a and d were destroyed, c and e are disabled, and neither kind counts as
    // updating.
    EXPECT_EQ(engine().UpdatingCount(), 2u);
}

TEST_F(EngineTest, NamesAndDestroyTokensOfObjectsAndComponents) {
    auto object = GameObject::Create("Holder");
    auto recorder = object->AddComponent<Recorder>();
    EXPECT_EQ(object->name(), "Holder");
    EXPECT_EQ(recorder->name(), "") << "a component has no name of its own";
    recorder->SetName("");
    EXPECT_EQ(recorder->name(), "");
    // A long name goes through heap storage in common string implementations, where a short one
    // does not. Emptying the object's name afterwards must leave the component's untouched.
    recorder->SetName("Named component with a name past the short size");
    object->SetName("");
    EXPECT_EQ(recorder->name(), "Named component with a name past the short size");
    EXPECT_EQ(object->name(), "");

    // Both tokens are taken while their owners live, so the checks after the destruction show that
    // tokens already handed out are canceled.
    auto objectBefore = object->DestroyCancellationToken();
    auto componentBefore = recorder->DestroyCancellationToken();
    EXPECT_TRUE(objectBefore.CanBeCanceled());
    EXPECT_FALSE(objectBefore.IsCancellationRequested());
    EXPECT_FALSE(componentBefore.IsCancellationRequested());
    auto other = GameObject::Create("Other")->AddComponent<Recorder>();
    auto otherToken = other->DestroyCancellationToken();
    GameObject::DestroyComponent(other.get());
    EXPECT_TRUE(otherToken.IsCancellationRequested()) << "removing a component cancels its token";
    // Cancellation does not spread upwards: the object that held the removed component lives on.
    EXPECT_FALSE(other->gameObject()->DestroyCancellationToken().IsCancellationRequested());

    GameObject::Destroy(object);
    EXPECT_TRUE(objectBefore.IsCancellationRequested());
    EXPECT_TRUE(componentBefore.IsCancellationRequested());
    EXPECT_TRUE(object->DestroyCancellationToken().IsCancellationRequested())
        << "asked for after the destruction: canceled already";
    auto unnamed = GameObject::Create("")->AddComponent<Recorder>();
    GameObject::Destroy(unnamed->gameObject());
    // This component's token was never asked for while it lived, so the first request must still
    // give one that is already canceled.
    EXPECT_TRUE(unnamed->DestroyCancellationToken().IsCancellationRequested());
}

}  // namespace
}  // namespace gorvane::engine
