// Hot paths of the foundation: one frame with many ticking scene systems, a
// bus raise to several listeners, and many frame-timed delays resumed.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "core/Core/SceneSystem.h"

namespace {

using namespace gorvane;

// Tick does one addition, so nearly all the time measured is the world's cost of reaching the
// component.
class TickingSystem : public SceneSystem {
public:
    float total = 0;
    void Tick(float deltaTime) override { total += deltaTime; }
};

void BM_FrameWith1000TickingSceneSystems(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    std::vector<std::shared_ptr<TickingSystem>> systems;
    for (int i = 0; i < 1000; ++i)
        systems.push_back(engine::GameObject::Create("System")->AddComponent<TickingSystem>());
    // One frame runs before the timing, so work done only on the first frame is left out.
    world.Frame(1.0f / 60);
    for (auto _ : state)
        world.Frame(1.0f / 60);
    benchmark::DoNotOptimize(systems.front()->total);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000TickingSceneSystems);

// One frame over many objects, each with one ticking component (every object and component
// its own allocation, as scenes make them): the cost per object at 1,000 and at 100,000.
void BM_FrameWithTickingObjects(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    std::vector<std::shared_ptr<TickingSystem>> systems;
    // The count comes from Arg and must be at least 1, because systems.front() is read after the
    // loop.
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        objects.push_back(engine::GameObject::Create("Object"));
        systems.push_back(objects.back()->AddComponent<TickingSystem>());
    }
    world.Frame(1.0f / 60);
    for (auto _ : state)
        world.Frame(1.0f / 60);
    benchmark::DoNotOptimize(systems.front()->total);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithTickingObjects)->Arg(1000)->Arg(100000);

struct ScoreEvent {
    int points = 0;
};

void BM_BusRaiseTo10Listeners(benchmark::State& state) {
    engine::World world;
    // Each raise adds 10 to the sum, one point from each of the ten listeners.
    long sum = 0;
    for (int i = 0; i < 10; ++i)
        world.bus().Keep(
            world.bus().Connect<ScoreEvent>([&sum](const ScoreEvent& e) { sum += e.points; }));
    for (auto _ : state)
        world.bus().Invoke(ScoreEvent{1});
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusRaiseTo10Listeners);

// Reference: the same ten listeners called in a plain loop.
void BM_PlainLoopOf10ListenerCalls(benchmark::State& state) {
    long sum = 0;
    std::vector<std::function<void(const ScoreEvent&)>> listeners;
    for (int i = 0; i < 10; ++i)
        listeners.emplace_back([&sum](const ScoreEvent& e) { sum += e.points; });
    for (auto _ : state) {
        // Made anew on each pass, as ScoreEvent{1} is in the bus benchmark, so the difference
        // between the two is the cost of the bus.
        const ScoreEvent event{1};
        benchmark::DoNotOptimize(&event);
        for (const auto& listener : listeners)
            listener(event);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLoopOf10ListenerCalls);

// The coroutine keeps the pointer across its wait, so the counter must outlive the delay.
tasks::Task<void> WaitOnce(int milliseconds, int* resumed) {
    co_await tasks::Delay(milliseconds);
    ++*resumed;
}

void BM_Resume10000FrameTimedDelays(benchmark::State& state) {
    log::SetConsoleEnabled(false);
    engine::World world;
    for (auto _ : state) {
        int resumed = 0;
        // Delays run from 1 to 100 ms, with 100 coroutines for each length: i = 0 and i = 100 both
        // wait 1 ms. A frame below advances 50 ms, so they come due in batches over a few frames
        // and not all at once. Starting the coroutines is timed as well as resuming them.
        for (int i = 0; i < 10000; ++i)
            WaitOnce(1 + i % 100, &resumed).Forget();
        // Leaving only when all 10,000 have resumed also means that no coroutine still points at
        // resumed when it goes out of scope.
        while (resumed < 10000)
            world.Frame(0.05f);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000FrameTimedDelays)->Unit(benchmark::kMillisecond);

}  // namespace
