#include "ServerApp/MatchStrandPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "Platform/Log/Log.h"

namespace gorvane::serverapp {

namespace {

using Clock = std::chrono::steady_clock;
class Strand;

// The strand whose work the calling thread runs now.
thread_local const Strand* running = nullptr;
// A strand runs at most this many pieces before the other strands waiting get a turn.
constexpr int kTurn = 16;

// A timer in the pool's queue; its work waits in its strand, which drops it when it closes.
struct Timer {
    Clock::time_point due;
    std::uint64_t order = 0;  // timers due at once: in the order they were set; the work's key
    std::weak_ptr<Strand> strand;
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
    std::vector<Timer> timers;  // a heap, the earliest first
    std::uint64_t timerOrder = 0;
    std::size_t droppedTimers = 0;  // in `timers`, of strands that have closed since
    int waiting = 0;                // workers waiting for work
    std::atomic<std::uint64_t> workDone{0};
    bool stopping = false;
    std::function<void()> threadIdle;

    void Schedule(std::shared_ptr<Strand> strand);
    // The key under which the strand keeps the timer's work; 0 when the pool stops.
    std::uint64_t AddTimer(Clock::time_point due, std::weak_ptr<Strand> strand);
    // A closing strand dropped `count` timers of the queue's.
    void TimersDropped(std::size_t count);
    void Work();

private:
    void DropClosedTimers();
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
        if (!pool)
            return;
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds));
        // Kept before the queue may hand it over; a strand closed meanwhile drops it.
        std::lock_guard lock(_mutex);
        if (_closed)
            return;
        if (const std::uint64_t key = pool->AddTimer(due, weak_from_this()))
            _timers.emplace(key, std::move(work));
    }

    // A timer of this strand is due: its work joins the strand's, unless the strand has closed.
    bool TimerDue(std::uint64_t key) {
        std::function<void()> work;
        {
            std::lock_guard lock(_mutex);
            auto found = _timers.find(key);
            if (found == _timers.end())
                return false;
            work = std::move(found->second);
            _timers.erase(found);
        }
        return Enqueue(std::move(work), false);
    }

    bool Closed() const { return _closedFlag.load(std::memory_order_acquire); }

    double Now() const override {
        auto pool = _pool.lock();
        return pool ? std::chrono::duration<double>(Clock::now() - pool->start).count() : 0.0;
    }

    bool Inline() const override { return false; }
    bool RunningHere() const override { return running == this; }
    void Close(std::function<void()> last) override {
        Enqueue(std::move(last), true);
        // The pending timers' work (and what it holds of the match) goes now, not when due.
        std::unordered_map<std::uint64_t, std::function<void()>> dropped;
        {
            std::lock_guard lock(_mutex);
            _closed = true;
            dropped.swap(_timers);
        }
        _closedFlag.store(true, std::memory_order_release);
        if (auto pool = _pool.lock(); pool && !dropped.empty())
            pool->TimersDropped(dropped.size());
    }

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
    std::unordered_map<std::uint64_t, std::function<void()>> _timers;  // by the queue's key
    bool _scheduled = false;  // in the pool's ready queue, or running
    bool _closed = false;
    std::atomic<bool> _closedFlag{false};  // _closed, for the pool's queue without the lock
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

std::uint64_t MatchStrandPool::Core::AddTimer(Clock::time_point due, std::weak_ptr<Strand> strand) {
    bool earliest = false;
    std::uint64_t key = 0;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return 0;
        // Only a waiting worker may be waiting past it.
        earliest = waiting > 0 && (timers.empty() || due < timers.front().due);
        key = ++timerOrder;
        timers.push_back(Timer{due, key, std::move(strand)});
        std::push_heap(timers.begin(), timers.end(), std::greater<>());
    }
    if (earliest)
        wake.notify_one();
    return key;
}

void MatchStrandPool::Core::TimersDropped(std::size_t count) {
    std::lock_guard lock(mutex);
    droppedTimers += count;
    // Every ended match leaves its clean-up timers behind: once they are most of the queue, the
    // queue lets them go rather than keep them (and its room) until they are due.
    if (timers.size() >= 64 && droppedTimers * 2 > timers.size())
        DropClosedTimers();
}

void MatchStrandPool::Core::DropClosedTimers() {
    std::erase_if(timers, [](const Timer& timer) {
        auto strand = timer.strand.lock();
        return !strand || strand->Closed();
    });
    std::make_heap(timers.begin(), timers.end(), std::greater<>());
    if (timers.capacity() > 2 * timers.size() + 64)
        timers.shrink_to_fit();
    droppedTimers = 0;
}

void MatchStrandPool::Core::Work() {
    // Whether this worker ran work since it last gave back what its heap keeps, and when it did.
    bool worked = false;
    Clock::time_point lastCollect = Clock::now();
    std::unique_lock lock(mutex);
    while (!stopping) {
        // Due timers go to their strands first.
        while (!timers.empty() && timers.front().due <= Clock::now()) {
            std::pop_heap(timers.begin(), timers.end(), std::greater<>());
            Timer timer = std::move(timers.back());
            timers.pop_back();
            lock.unlock();
            auto strand = timer.strand.lock();
            const bool closed = strand && strand->Closed();
            if (strand && strand->TimerDue(timer.order)) {
                worked = true;
                workDone.fetch_add(1, std::memory_order_release);
            }
            strand.reset();
            lock.lock();
            if (closed && droppedTimers > 0)
                --droppedTimers;
            if (stopping)
                return;
        }
        if (!ready.empty()) {
            std::shared_ptr<Strand> strand = std::move(ready.front());
            ready.pop_front();
            lock.unlock();
            const bool more = strand->RunTurn();
            worked = true;
            workDone.fetch_add(1, std::memory_order_release);
            lock.lock();
            if (more && !stopping)
                ready.push_back(std::move(strand));
            continue;
        }
        // Out of work, a worker that has worked gives back what its heap keeps, at most once a
        // second: the blocks it made and others freed stay in its heap until it does (matches
        // made here end on the main thread), and matches keep a worker from ever being quiet.
        const bool collect = worked && threadIdle;
        const Clock::time_point quiet = lastCollect + std::chrono::seconds(1);
        if (collect && Clock::now() >= quiet) {
            worked = false;
            lastCollect = Clock::now();
            lock.unlock();
            threadIdle();
            lock.lock();
            continue;
        }
        Clock::time_point until = collect ? quiet : Clock::time_point::max();
        if (!timers.empty())
            until = std::min(until, timers.front().due);
        ++waiting;
        if (until == Clock::time_point::max())
            wake.wait(lock);
        else
            wake.wait_until(lock, until);
        --waiting;
    }
}

MatchStrandPool::MatchStrandPool(std::size_t threads, std::function<void()> threadIdle)
    : _core(std::make_shared<Core>()) {
    _core->threadIdle = std::move(threadIdle);
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i)
        _workers.emplace_back([core = _core] { core->Work(); });
}

MatchStrandPool::~MatchStrandPool() {
    Stop();
}

std::shared_ptr<gameserver::embedded::IMatchStrand> MatchStrandPool::NewStrand() {
    // Not one allocation with its count: a timer's handle in the queue keeps only the count.
    return std::shared_ptr<Strand>(new Strand(_core));
}

std::uint64_t MatchStrandPool::WorkDone() const {
    return _core->workDone.load(std::memory_order_acquire);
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
