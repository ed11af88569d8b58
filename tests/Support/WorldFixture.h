#pragma once
// A fresh world per test: engine, locator, bus and scheduler on a virtual
// clock, stepped frame by frame; the log is captured; the user data folder
// is a temporary one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Task.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class WorldTest : public ::testing::Test {
protected:
    WorldTest();
    ~WorldTest() override;

    engine::World& world() { return *_world; }
    engine::Engine& engine() { return _world->engine(); }
    services::EventBus& bus() { return _world->bus(); }
    services::ServiceLocator& locator() { return _world->locator(); }

    // Runs `frames` frames of `delta` seconds each.
    void Step(int frames = 1, float delta = kFrame);
    // Runs frames until `seconds` of game time have passed.
    void StepSeconds(double seconds, float delta = kFrame);
    // Runs frames until `condition` holds; false when `maxFrames` ran out.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600,
                  float delta = kFrame);
    // The same, letting `server`'s socket threads deliver what it sent after every frame.
    bool RunUntilDelivered(gameserver::embedded::EmbeddedServer& server,
                           const std::function<bool()>& condition, int maxFrames = 600,
                           float delta = kFrame);

    // Steps frames until the task completes and returns its result.
    template <class T>
    T Await(const tasks::Task<T>& task, int maxFrames = 600) {
        if (!RunUntil([&] { return task.IsCompleted(); }, maxFrames))
            throw std::runtime_error("task did not complete within the frame bound");
        return task.Result();
    }

    // Tears the world down before the test ends (for lifetime tests).
    void TeardownWorld() { _world->Teardown(); }

    log::Capture logs;

private:
    // Declared first: preferences, secure store and device id live in a
    // fresh temporary folder for the whole test.
    prefs::TemporaryUserData _userData;
    std::unique_ptr<engine::World> _world;
};

}  // namespace gorvane::testing
