// The item effect on the user's bone.
#include <gtest/gtest.h>

#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Platform/Render2D/ParticleSystem.h"
#include "tests/Gameplay/Effects/EffectsTestSupport.h"

namespace gorvane::testing {
namespace {

// Fixture with a real content system, a cache folder of its own, the effects system under test and
// a bone to attach to. Members are shared by the tests, which start an item use through Play and
// watch the instance the system holds.
class ItemEffectTest : public WorldTest {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's cache.
    ItemEffectTest()
        : cache(std::filesystem::temp_directory_path() /
                ("gorvane-items-" + std::to_string(::getpid()))) {
        content::ContentSettings settings;
        settings.location = std::string(GORVANE_SOURCE_DIR) + "/content";
        settings.cacheFolder = cache;
        content = content::ContentSystem::Create(std::move(settings));
        RegisterVfxContent(*content);
        content->RegisterPrefab(std::string(ItemUseEffectKey), [] {
            // Saved with a flip, to show that the call sets it.
            auto prefab = ItemUseEffectTemplate();
            // The current build function is copied before it is replaced, because the new one
            // calls it. Reading `prefab.build` inside the lambda instead would make it call
            // itself. The flip is set after the inner build, once the renderer exists.
            auto build = prefab.build;
            prefab.build = [build](engine::GameObject& root) {
                build(root);
                root.GetComponent<render2d::ParticleSystemRenderer>()->flip = {1, 0, 1};
            };
            return prefab;
        }());
        content::ContentSystem::Install(content);
        auto object = engine::GameObject::Create("BattleVisualEffectsSystem");
        // As long as the object is inactive the settings can be filled in; activation then finds
        // them complete.
        object->SetActive(false);
        system = object->AddComponent<BattleVisualEffectsSystem>();
        system->_settings = std::make_shared<BattleVisualEffectsSettings>();
        system->_settings->_healthReferences = {
            content::AssetReference(std::string(ItemUseEffectKey))};
        object->SetActive(true);
        bone = engine::GameObject::Create("B_Head");
        // A position away from the origin, so that a local position of zero shows attachment to
        // the bone and not merely a place at the world's centre.
        bone->transform().localPosition = {2, 1, 0};
    }
    // The world goes first, while the content system still exists for objects that release their
    // instances. The cache folder is removed last, when this fixture has let go of the content
    // system.
    ~ItemEffectTest() override {
        TeardownWorld();
        content.reset();
        std::filesystem::remove_all(cache);
    }
    // Goes through the locator rather than `system`, so each call also relies on the service being
    // registered.
    tasks::Task<void> Play(bool flip = false) {
        return locator().Get<IBattleVisualEffectsService>()->PlayItemEffectAsync(bone, nullptr,
                                                                                 flip, nullptr);
    }

    std::filesystem::path cache;
    std::shared_ptr<content::ContentSystem> content;
    std::shared_ptr<BattleVisualEffectsSystem> system;
    std::shared_ptr<engine::GameObject> bone;
};

TEST_F(ItemEffectTest, TheEffectSitsOnTheBoneAndShowsAfter150Milliseconds) {
    const double start = engine::CurrentTime().time;
    auto first = Play();
    // Stops as soon as the instance exists instead of awaiting the whole call, which is the moment
    // to see it attached but still hidden.
    RunUntil([&] { return system->HealthInstance() != nullptr; });
    auto instance = system->HealthInstance();
    EXPECT_EQ(instance->parent(), bone.get());
    EXPECT_EQ(instance->transform().localPosition, (engine::Vector3{}));
    // The template was saved with a flip of (1, 0, 1), so zeros here prove that the call writes
    // the flip even when none is asked for.
    EXPECT_EQ(instance->GetComponent<render2d::ParticleSystemRenderer>()->flip,
              (engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(instance->activeSelf());
    Await(first);
    EXPECT_TRUE(instance->activeSelf());
    // The small addend absorbs floating-point error in the clock. Only showing too early fails;
    // there is no upper limit.
    EXPECT_GE(engine::CurrentTime().time - start + 1e-6, 0.15);

    // The next item use releases the first effect when it starts.
    StepSeconds(0.25);
    auto second = Play(true);
    // Checked before the second call is awaited, so the release has to happen within the call
    // itself and not after the new template has loaded.
    EXPECT_TRUE(instance->IsDestroyed());
    Await(second);
    EXPECT_NE(system->HealthInstance(), instance);
    EXPECT_EQ(system->HealthInstance()->GetComponent<render2d::ParticleSystemRenderer>()->flip,
              (engine::Vector3{1, 1, 0}));
    EXPECT_EQ(content->InstanceCount(), 1u);

    // Overlapping calls: only the current instance is shown.
    auto third = Play();
    // Two frames let the third call get under way before the fourth replaces it. Both tasks must
    // still finish, the replaced one included.
    Step(2);
    auto fourth = Play();
    Await(fourth);
    Await(third);
    EXPECT_EQ(content->InstanceCount(), 1u);
    EXPECT_TRUE(system->HealthInstance()->activeSelf());

    engine::GameObject::Destroy(system->gameObjectPtr());
    EXPECT_EQ(content->InstanceCount(), 0u) << "released when the system ends";
    EXPECT_EQ(locator().Get<IBattleVisualEffectsService>(), nullptr);
}

TEST_F(ItemEffectTest, WithoutATemplateTheCallFails) {
    // Cleared after the system was activated, so the references must be read at the time of the
    // call. The failure arrives in the returned task and not as an exception from the call.
    system->_settings->_healthReferences.clear();
    auto play = Play();
    EXPECT_TRUE(play.IsFaulted());
}

}  // namespace
}  // namespace gorvane::testing
