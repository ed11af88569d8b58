/*
 * Drives a test's world by calling its Frame with a fixed delta, counted in frames, in game time
 * or until a condition holds. The polling loops test the condition before each frame, so one that
 * already holds costs no frame.
 */
#include "tests/Support/WorldFixture.h"

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "app/ClientApp.h"

namespace gorvane::testing {

WorldTest::WorldTest() : _world(std::make_unique<engine::World>()) {
    log::SetConsoleLevel(log::Level::Warning);
    // The tests compose the client as the app does: the embedded server is the default.
    app::UseEmbeddedServer();
}

WorldTest::~WorldTest() {
    _world.reset();
}

void WorldTest::Step(int frames, float delta) {
    for (int i = 0; i < frames; ++i)
        _world->Frame(delta);
}

void WorldTest::StepSeconds(double seconds, float delta) {
    // The nanosecond taken off lets summed deltas that land a hair under the target count as
    // reached, instead of costing one more frame.
    const double end = engine().time().time + seconds - 1e-9;
    while (engine().time().time < end)
        _world->Frame(delta);
}

bool WorldTest::RunUntil(const std::function<bool()>& condition, int maxFrames, float delta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        _world->Frame(delta);
    }
    // One last check, so what the final frame did still counts.
    return condition();
}

bool WorldTest::RunUntilDelivered(gameserver::embedded::EmbeddedServer& server,
                                  const std::function<bool()>& condition, int maxFrames,
                                  float delta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        _world->Frame(delta);
        // Waits after the frame, so the next check sees what arrived.
        server.WaitForDelivery();
    }
    return condition();
}

}  // namespace gorvane::testing
