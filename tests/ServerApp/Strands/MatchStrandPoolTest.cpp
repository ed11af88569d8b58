// The matches' strands on worker threads: one strand's work runs in order and never two pieces at
// once while other strands run beside it; timers come on their strand and die with it; a match
// ended from the main thread lets its handler go on its strand after the work handed over before,
// and a signal from outside the strand is handed to it, as are the ones it asks for later.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "ServerApp/MatchStrandPool.h"
#include "testing/GameServer/TestServerOptions.h"

namespace gorvane {
namespace {

namespace embedded = gameserver::embedded;
using namespace std::chrono_literals;

// Waits (bounded) until `done` holds, under `mutex`.
template <class F>
bool WaitUntil(std::mutex& mutex, std::condition_variable& changed, F done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, done);
}

TEST(MatchStrandPoolTest, EachStrandRunsItsWorkInOrderAndAloneWhileStrandsRunSideBySide) {
    constexpr int kStrands = 6;
    constexpr int kPosters = 3;
    constexpr int kPieces = 200;
    serverapp::MatchStrandPool pool(3);
    struct Seen {
        std::atomic<int> inside{0};
        bool overlapped = false;  // written on the strand only
        bool offStrand = false;
        std::vector<int> last = std::vector<int>(kPosters, -1);
        bool outOfOrder = false;
    };
    std::vector<std::shared_ptr<embedded::IMatchStrand>> strands;
    std::vector<Seen> seen(kStrands);
    for (int i = 0; i < kStrands; ++i)
        strands.push_back(pool.NewStrand());
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;

    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster)
        posters.emplace_back([&, poster] {
            for (int piece = 0; piece < kPieces; ++piece)
                for (int s = 0; s < kStrands; ++s)
                    strands[s]->Post([&, s, poster, piece] {
                        Seen& mine = seen[s];
                        if (mine.inside.fetch_add(1) != 0)
                            mine.overlapped = true;
                        if (!strands[s]->RunningHere() ||
                            strands[(s + 1) % kStrands]->RunningHere())
                            mine.offStrand = true;
                        if (mine.last[poster] != piece - 1)
                            mine.outOfOrder = true;
                        mine.last[poster] = piece;
                        std::this_thread::yield();
                        mine.inside.fetch_sub(1);
                        std::lock_guard lock(mutex);
                        ++finished;
                        changed.notify_all();
                    });
        });
    for (auto& poster : posters)
        poster.join();
    ASSERT_TRUE(
        WaitUntil(mutex, changed, [&] { return finished == kStrands * kPosters * kPieces; }));
    for (const Seen& each : seen) {
        EXPECT_FALSE(each.overlapped);
        EXPECT_FALSE(each.offStrand);
        EXPECT_FALSE(each.outOfOrder);
    }
    EXPECT_FALSE(strands[0]->Inline());
    EXPECT_FALSE(strands[0]->RunningHere());
}

TEST(MatchStrandPoolTest, TimersComeOnTheirStrandInDueOrderAndEndWithIt) {
    serverapp::MatchStrandPool pool(2);
    auto strand = pool.NewStrand();
    auto closed = pool.NewStrand();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto note = [&](std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    };
    const double start = strand->Now();
    strand->After(0.12, [&] { note("late"); });
    strand->After(0.04, [&] {
        note(strand->RunningHere() && strand->Now() - start >= 0.04 ? "early on time" : "early");
    });
    closed->After(0.02, [&] { note("timer of a closed strand"); });
    closed->Post([&] { note("before close"); });
    closed->Close([&] { note("last"); });
    EXPECT_FALSE(closed->Defer([&] { note("after close"); }));
    closed->After(0.01, [&] { note("timer after close"); });

    ASSERT_TRUE(WaitUntil(mutex, changed, [&] { return events.size() >= 4; }));
    std::this_thread::sleep_for(50ms);  // what a closed strand would still run comes in this time
    std::lock_guard lock(mutex);
    EXPECT_EQ(events, (std::vector<std::string>{"before close", "last", "early on time", "late"}));
}

TEST(MatchStrandPoolTest, AClosedStrandLetsGoOfItsTimersAtOnceAndAQuietWorkerGivesBackItsHeap) {
    std::atomic<int> idles{0};
    serverapp::MatchStrandPool pool(1, [&] { ++idles; });
    // An ended match's clean-up timer is a minute away: what it holds goes with the strand.
    std::vector<std::weak_ptr<int>> held;
    std::vector<std::shared_ptr<embedded::IMatchStrand>> strands;
    for (int i = 0; i < 100; ++i) {
        auto state = std::make_shared<int>(i);
        held.push_back(state);
        strands.push_back(pool.NewStrand());
        strands.back()->After(60, [state] { (void)state; });
    }
    for (auto& strand : strands)
        strand->Close([] {});
    for (const auto& each : held)
        EXPECT_TRUE(each.expired()) << "a closed strand's timer keeps what it holds";

    // Quiet for a second after work: the worker gives back its heap, once.
    std::mutex mutex;
    std::condition_variable changed;
    bool ran = false;
    strands.push_back(pool.NewStrand());
    strands.back()->Post([&] {
        std::lock_guard lock(mutex);
        ran = true;
        changed.notify_all();
    });
    ASSERT_TRUE(WaitUntil(mutex, changed, [&] { return ran; }));
    for (int i = 0; i < 40 && idles.load() == 0; ++i)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(idles.load(), 1);
    // The main thread collects its own heap while this figure grows (the workers free its blocks).
    EXPECT_GT(pool.WorkDone(), 0u);
}

// Notes where and in what order a match handler's callbacks run, and its end.
struct Probe {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::atomic<int> offMainThread{0};
    void Note(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    }
};

class ProbeHandler final : public embedded::IMatchHandler {
public:
    ProbeHandler(std::shared_ptr<Probe> probe, std::thread::id main)
        : _probe(std::move(probe)), _main(main) {}
    ~ProbeHandler() override {
        Where();
        _probe->Note("gone");
    }
    void OnState(embedded::MatchContext&, const gameserver::MatchState&) override {}
    std::string OnSignal(embedded::MatchContext& match, const std::string& data) override {
        Where();
        // The strand holds no lock of the server's: the server answers other calls meanwhile.
        match.Server().Atomically([&] { _probe->Note(data); });
        if (data == "first")
            match.Strand().After(0.02,
                                 [server = match.Server().weak_from_this(), id = match.MatchId()] {
                                     if (auto alive = server.lock())
                                         alive->SignalMatch(id, "from its timer");
                                 });
        if (data == "second")
            match.SignalLater(0.04, "signalled later");
        return "answered " + data;
    }

private:
    void Where() {
        if (std::this_thread::get_id() != _main)
            ++_probe->offMainThread;
    }
    std::shared_ptr<Probe> _probe;
    std::thread::id _main;
};

TEST(MatchStrandPoolTest, AMatchOnAStrandTakesSignalsInOrderAndItsHandlerGoesThereLast) {
    auto pool = std::make_shared<serverapp::MatchStrandPool>(2);
    auto server = embedded::EmbeddedServer::Create(embedded::TestServerOptions());
    server->UseMatchExecutor(pool);
    auto probe = std::make_shared<Probe>();
    const auto main = std::this_thread::get_id();
    server->RegisterMatchHandler("probe", [probe, main](const auto&) {
        return std::make_unique<ProbeHandler>(probe, main);
    });
    const std::string id = server->CreateMatch("probe");

    // From outside its strand a signal is handed over; its answer stays on the strand.
    EXPECT_EQ(server->SignalMatch(id, "first"), std::string());
    EXPECT_EQ(server->SignalMatch(id, "second"), std::string());
    ASSERT_TRUE(WaitUntil(probe->mutex, probe->changed, [&] { return probe->events.size() == 3; }));
    server->SignalMatch(id, "third");
    server->EndMatch(id);
    EXPECT_FALSE(server->MatchExists(id));
    EXPECT_EQ(server->SignalMatch(id, "too late"), std::nullopt);
    ASSERT_TRUE(WaitUntil(probe->mutex, probe->changed, [&] { return probe->events.size() == 5; }));
    pool->Stop();
    std::lock_guard lock(probe->mutex);
    EXPECT_EQ(probe->events,
              (std::vector<std::string>{"first", "second", "from its timer", "third", "gone"}));
    EXPECT_EQ(probe->offMainThread.load(), 5);
}

}  // namespace
}  // namespace gorvane
