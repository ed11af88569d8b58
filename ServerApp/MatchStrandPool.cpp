#include "ServerApp/MatchStrandPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>

#include "Platform/Log/Log.h"

namespace gorvane::serverapp {

namespace {

using Clock = std::chrono::steady_clock;
class Strand;

// The strand whose work the calling thread runs now.
thread_local const Strand* running = nullptr;
// A strand runs at most this many pieces before the other strands waiting get a turn.
constexpr int kTurn = 16;

struct Timer {
    Clock::time_point due;
    std::uint64_t order = 0;  // timers due at once: in the order they were set
    std::weak_ptr<Strand> strand;
    std::function<void()> work;
    bool operator>(const Timer& other) const {
        return due != other.due ? due > other.due : order > other.order;
    }
};

}  // namespace

// What the workers share; each worker holds it, so it outlives the pool's handle.
struct MatchStrandPool::Core {
    const Clock::time_point start = Clock::now();
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Strand>> ready;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
    std::uint64_t timerOrder = 0;
    int waiting = 0;  // workers waiting for work
    bool stopping = false;

    void Schedule(std::shared_ptr<Strand> strand);
    void AddTimer(Clock::time_point due, std::weak_ptr<Strand> strand, std::function<void()> work);
    void Work();
};

namespace {

class Strand final : public gameserver::embedded::IMatchStrand,
                     public std::enable_shared_from_this<Strand> {
public:
    explicit Strand(std::weak_ptr<MatchStrandPool::Core> pool) : _pool(std::move(pool)) {}

    void Post(std::function<void()> work) override { Enqueue(std::move(work), false); }
    bool Defer(std::function<void()> work) override { return Enqueue(std::move(work), false); }

    void After(double seconds, std::function<void()> work) override {
        auto pool = _pool.lock();
        {
            std::lock_guard lock(_mutex);
            if (_closed || !pool)
                return;
        }
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds));
        pool->AddTimer(due, weak_from_this(), std::move(work));
    }

    double Now() const override {
        auto pool = _pool.lock();
        return pool ? std::chrono::duration<double>(Clock::now() - pool->start).count() : 0.0;
    }

    bool Inline() const override { return false; }
    bool RunningHere() const override { return running == this; }
    void Close(std::function<void()> last) override { Enqueue(std::move(last), true); }

    // A worker: runs the pieces waiting, a turn's worth; gives whether more wait.
    bool RunTurn() {
        for (int i = 0; i < kTurn; ++i) {
            std::function<void()> work;
            {
                std::lock_guard lock(_mutex);
                if (_work.empty()) {
                    _scheduled = false;
                    return false;
                }
                work = std::move(_work.front());
                _work.pop_front();
            }
            running = this;
            try {
                work();
            } catch (const std::exception& e) {
                log::Error("Game server: a match's work failed: {}", e.what());
            }
            running = nullptr;
        }
        std::lock_guard lock(_mutex);
        _scheduled = !_work.empty();
        return _scheduled;
    }

private:
    // `closing`: the strand's last piece; nothing is taken after it.
    bool Enqueue(std::function<void()> work, bool closing) {
        auto pool = _pool.lock();
        bool schedule = false;
        {
            std::lock_guard lock(_mutex);
            if (_closed || !pool)
                return false;
            _closed = closing;
            _work.push_back(std::move(work));
            schedule = !_scheduled;
            _scheduled = true;
        }
        if (schedule)
            pool->Schedule(shared_from_this());
        return true;
    }

    std::weak_ptr<MatchStrandPool::Core> _pool;
    std::mutex _mutex;
    std::deque<std::function<void()>> _work;
    bool _scheduled = false;  // in the pool's ready queue, or running
    bool _closed = false;
};

}  // namespace

void MatchStrandPool::Core::Schedule(std::shared_ptr<Strand> strand) {
    bool idle = false;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        ready.push_back(std::move(strand));
        idle = waiting > 0;
    }
    // A busy worker takes the strand when it is done: no wake-up to pay for.
    if (idle)
        wake.notify_one();
}

void MatchStrandPool::Core::AddTimer(Clock::time_point due, std::weak_ptr<Strand> strand,
                                     std::function<void()> work) {
    bool earliest = false;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        // Only a waiting worker may be waiting past it.
        earliest = waiting > 0 && (timers.empty() || due < timers.top().due);
        timers.push(Timer{due, ++timerOrder, std::move(strand), std::move(work)});
    }
    if (earliest)
        wake.notify_one();
}

void MatchStrandPool::Core::Work() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        // Due timers go to their strands first.
        while (!timers.empty() && timers.top().due <= Clock::now()) {
            Timer timer = timers.top();
            timers.pop();
            lock.unlock();
            if (auto strand = timer.strand.lock())
                strand->Post(std::move(timer.work));
            timer = {};
            lock.lock();
            if (stopping)
                return;
        }
        if (!ready.empty()) {
            std::shared_ptr<Strand> strand = std::move(ready.front());
            ready.pop_front();
            lock.unlock();
            const bool more = strand->RunTurn();
            lock.lock();
            if (more && !stopping)
                ready.push_back(std::move(strand));
            continue;
        }
        ++waiting;
        if (timers.empty()) {
            wake.wait(lock);
        } else {
            // A copy: the queue may grow (and move its timers) while this waits.
            const Clock::time_point due = timers.top().due;
            wake.wait_until(lock, due);
        }
        --waiting;
    }
}

MatchStrandPool::MatchStrandPool(std::size_t threads) : _core(std::make_shared<Core>()) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i)
        _workers.emplace_back([core = _core] { core->Work(); });
}

MatchStrandPool::~MatchStrandPool() {
    Stop();
}

std::shared_ptr<gameserver::embedded::IMatchStrand> MatchStrandPool::NewStrand() {
    return std::make_shared<Strand>(_core);
}

void MatchStrandPool::Stop() {
    std::deque<std::shared_ptr<Strand>> ready;
    {
        std::lock_guard lock(_core->mutex);
        _core->stopping = true;
    }
    _core->wake.notify_all();
    for (auto& worker : _workers) {
        if (!worker.joinable())
            continue;
        // The last owner of the server let go on a worker: that worker ends after its piece.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
    _workers.clear();
    std::lock_guard lock(_core->mutex);
    ready.swap(_core->ready);
    _core->timers = {};
}

}  // namespace gorvane::serverapp
