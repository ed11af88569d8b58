/*
 * Provides the executor whose strands run match work on the calling thread. Posted work runs
 * inside the call itself, while deferred and timed work goes through the current tasks::Scheduler.
 * Without a scheduler Defer answers false, After drops the work and Now reads 0. Each strand has
 * one cancellation source for its timers, cancelled by Close or by destruction.
 */
#include "Platform/GameServer/Embedded/MatchStrand.h"

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver::embedded {

namespace {

tasks::Task<void> RunLater(double seconds, std::function<void()> work,
                           tasks::CancellationToken token) {
    co_await tasks::DelayUnscaled(seconds, std::move(token));
    work();
}

class InlineStrand final : public IMatchStrand {
public:
    ~InlineStrand() override { _timers.Cancel(); }

    // Work that posts more work runs the inner piece to its end before the outer one continues.
    void Post(std::function<void()> work) override { work(); }

    bool Defer(std::function<void()> work) override {
        tasks::Scheduler* scheduler = tasks::Scheduler::Current();
        if (!scheduler)
            return false;
        scheduler->Post(std::move(work));
        return true;
    }

    void After(double seconds, std::function<void()> work) override {
        if (!tasks::Scheduler::Current() || _timers.IsCancellationRequested())
            return;
        RunLater(seconds, std::move(work), _timers.Token()).Forget();
    }

    double Now() const override {
        tasks::Scheduler* scheduler = tasks::Scheduler::Current();
        return scheduler ? scheduler->RealTime() : 0.0;
    }

    bool Inline() const override { return true; }
    bool RunningHere() const override { return true; }

    void Close(std::function<void()> last) override {
        // Cancelled before `last` runs, so a timer that `last` asks for is dropped as well.
        _timers.Cancel();
        last();
    }

private:
    tasks::CancellationTokenSource _timers;
};

class InlineExecutor final : public IMatchExecutor {
public:
    std::shared_ptr<IMatchStrand> NewStrand() override { return std::make_shared<InlineStrand>(); }
};

}  // namespace

std::shared_ptr<IMatchExecutor> InlineMatchExecutor() {
    return std::make_shared<InlineExecutor>();
}

}  // namespace gorvane::gameserver::embedded
