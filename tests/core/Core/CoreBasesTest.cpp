/*
 * Checks the small building blocks that scene code rests on: the mapping of engine hooks to a
 * system's methods, the test for destroyed objects, lookups among scene roots and parents, and the
 * switch that turns components off in a build. The tests build objects directly or through a
 * registered scene function, step frames so that hooks and scene loads run, and then read counters
 * or pointers.
 */
#include <gtest/gtest.h>

#include "core/Common/DisableOnBuild.h"
#include "core/Core/SceneSystem.h"
#include "core/Utility/FindComponentsExtensions.h"
#include "core/Utility/ObjectExtensions.h"
#include "core/Utility/SceneExtensions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class CountingSystem : public SceneSystem {
public:
    int setups = 0, lateSetups = 0, ticks = 0, disposes = 0;
    void Setup() override { ++setups; }
    void LateSetup() override { ++lateSetups; }
    void Tick(float) override { ++ticks; }
    void Dispose() override { ++disposes; }
};

// Replaces the destruction handler: Dispose is then not run on destruction.
class OwnDestroySystem : public CountingSystem {
public:
    int ownDestroys = 0;

protected:
    // The base handler is not called from here, which is what keeps disposes at 0.
    void OnDestroy() override { ++ownDestroys; }
};

class Marker : public engine::Component {};
struct IMarked {
    virtual ~IMarked() = default;
};
// Reached through IMarked, which knows nothing of the engine. The virtual destructor makes that
// interface polymorphic, so a cast at run time can get from it to the component.
class MarkedComponent : public engine::Component, public IMarked {};

class CoreBasesTest : public gorvane::testing::WorldTest {};

TEST_F(CoreBasesTest, SceneSystemMapsTheEngineHooksAndAnOwnDestroyHandlerReplacesDispose) {
    auto system = engine::GameObject::Create("S")->AddComponent<CountingSystem>();
    auto own = engine::GameObject::Create("O")->AddComponent<OwnDestroySystem>();
    // Three frames give three ticks, so the frame that runs both setups also ticks.
    Step(3);
    EXPECT_EQ(system->setups, 1);
    EXPECT_EQ(system->lateSetups, 1);
    EXPECT_EQ(system->ticks, 3);
    // No step follows, so the handlers run within Destroy itself. The shared pointers keep the
    // counters readable afterwards.
    engine::GameObject::Destroy(system->gameObject());
    engine::GameObject::Destroy(own->gameObject());
    EXPECT_EQ(system->disposes, 1);
    EXPECT_EQ(own->disposes, 0);
    EXPECT_EQ(own->ownDestroys, 1);
}

TEST_F(CoreBasesTest, IsNullOrDestroyedTellsDestroyedEngineObjectsFromPlainObjects) {
    std::shared_ptr<Marker> none;
    EXPECT_TRUE(ObjectExtensions::IsNullOrDestroyed(none));
    auto object = engine::GameObject::Create("O");
    auto marker = object->AddComponent<Marker>();
    EXPECT_FALSE(ObjectExtensions::IsNullOrDestroyed(marker));
    engine::GameObject::Destroy(object);
    // The pointer itself is still not null; only the engine object behind it is gone.
    EXPECT_TRUE(ObjectExtensions::IsNullOrDestroyed(marker));
    auto plain = std::make_shared<std::string>("service");
    EXPECT_FALSE(ObjectExtensions::IsNullOrDestroyed(plain));

    // A screen whose scene was unloaded counts as absent.
    engine().scenes().Register("Screen", [](engine::Scene&) {
        engine::GameObject::Create("Root")->AddComponent<MarkedComponent>();
    });
    auto load = engine().scenes().LoadSceneAsync("Screen");
    // The load completes on a frame, so the scene may be read only after this step.
    Step();
    std::shared_ptr<IMarked> screen;
    ASSERT_TRUE(SceneExtensions::TryFindRootObjectOfType<IMarked>(*load->scene(), screen));
    // The screen is held by an interface pointer and counts as destroyed right after the unload,
    // without another frame.
    engine().scenes().UnloadSceneAsync(load->scene());
    EXPECT_TRUE(ObjectExtensions::IsNullOrDestroyed(screen));
}

TEST_F(CoreBasesTest, RootLookupIgnoresChildrenAndParentLookupWalksUp) {
    engine().scenes().Register("Nested", [](engine::Scene&) {
        auto root = engine::GameObject::Create("Root");
        engine::GameObject::Create("Child", root.get())->AddComponent<MarkedComponent>();
    });
    auto load = engine().scenes().LoadSceneAsync("Nested");
    Step();
    // Starts out non-null, so the check for null below proves that a failed lookup clears its
    // output.
    std::shared_ptr<IMarked> found = std::make_shared<MarkedComponent>();
    EXPECT_FALSE(SceneExtensions::TryFindRootObjectOfType<IMarked>(*load->scene(), found));
    EXPECT_EQ(found, nullptr);

    EXPECT_EQ(FindComponentsExtensions::FindInParents<Marker>(nullptr), nullptr);
    auto grandparent = engine::GameObject::Create("GP");
    auto marker = grandparent->AddComponent<Marker>();
    auto parent = engine::GameObject::Create("P", grandparent.get());
    auto child = engine::GameObject::Create("C", parent.get());
    // The marker sits two levels up, so the walk has to go past P, which has none, to GP.
    EXPECT_EQ(FindComponentsExtensions::FindInParents<Marker>(child.get()), marker);
}

TEST_F(CoreBasesTest, DisableOnBuildSwitchesTargetsOffOnlyOutsideTheEditor) {
    for (bool editor : {true, false}) {
        // Set before the load, because the component acts while the scene starts up. With true the
        // marker stays enabled, with false it is switched off, so the expected state equals the
        // flag.
        engine().application().isEditor = editor;
        engine().scenes().Register("Tools", [](engine::Scene&) {
            auto root = engine::GameObject::Create("Tools");
            auto target = root->AddComponent<Marker>();
            root->AddComponent<DisableOnBuild>()->_targets = {target};
        });
        auto load = engine().scenes().LoadSceneAsync("Tools");
        Step();
        auto marker = load->scene()->FindRoot("Tools")->GetComponent<Marker>();
        EXPECT_EQ(marker->enabled(), editor) << "editor=" << editor;
        // The next pass registers and loads a scene of the same name, so this one is taken down
        // first.
        engine().scenes().UnloadSceneAsync(load->scene());
    }
}

}  // namespace
}  // namespace gorvane
