#pragma once
// The main-thread scheduler behind every wait of the task layer: the queue
// that other threads post to, frame-timed and wall-clock timers, next-frame,
// end-of-frame and wait-until lists. The engine drives it once per frame.
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace gorvane::tasks {

class Scheduler;

namespace detail {
// What a scheduler handle points at: cleared when the scheduler goes.
struct SchedulerLink {
    std::mutex mutex;
    Scheduler* scheduler = nullptr;
};
}  // namespace detail

// A way for other threads to reach a scheduler that may go away meanwhile.
// Take it on the main thread (Scheduler::Handle); copy and use it anywhere.
class SchedulerHandle {
public:
    SchedulerHandle() = default;
    // Thread-safe: runs `work` on the scheduler's main thread at its next
    // frame start. False (and `work` dropped here) when the scheduler is gone.
    bool Post(std::function<void()> work) const;
    bool PostResume(std::coroutine_handle<> handle) const;
    // Whether the scheduler still exists (it may go right after).
    bool IsAlive() const;
    // Whether the calling thread is the scheduler's main thread (false once
    // the scheduler is gone).
    bool IsMainThread() const;
    explicit operator bool() const { return _link != nullptr; }

private:
    friend class Scheduler;
    explicit SchedulerHandle(std::shared_ptr<detail::SchedulerLink> link)
        : _link(std::move(link)) {}
    std::shared_ptr<detail::SchedulerLink> _link;
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The scheduler of the running world (null outside one). Main thread only
    // (a debug build stops on a call from another thread): other threads use
    // a handle taken on the main thread, or InstalledHandle().
    static Scheduler* Current();
    // The installed scheduler's handle, read once and safely from any thread
    // (empty outside a world).
    static SchedulerHandle InstalledHandle();
    // Makes this the current scheduler and the calling thread the main thread.
    void Install();
    void Uninstall();
    // A world's teardown: work posted so far is dropped and handles refuse
    // new work from now on. Main thread.
    void Close();

    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }

    // A handle other threads may keep and post through after this scheduler
    // is gone (the post then fails). Any thread.
    SchedulerHandle Handle() const { return SchedulerHandle(_link); }
    // The current scheduler's handle (empty outside a world). Main thread.
    static SchedulerHandle CurrentHandle() { return InstalledHandle(); }

    // Clocks as of the start of the current frame, in seconds.
    double Time() const { return _time; }
    double RealTime() const { return _realTime; }
    std::int64_t FrameCount() const { return _frame; }

    // Frame start: drains the main-thread queue, then resumes due timers,
    // next-frame waiters and satisfied wait-untils. Work that a resumption
    // schedules for "now" runs on the next frame.
    void BeginFrame(double time, double realTime, std::int64_t frame);
    // Frame end: resumes end-of-frame waiters.
    void EndFrame();

    // Thread-safe: run on the main thread at the next frame start.
    void Post(std::function<void()> work);
    void PostResume(std::coroutine_handle<> handle);

    // Waits. `canceled` (may be null) is shared with the awaiter; a canceled
    // entry is skipped.
    struct Wait {
        std::coroutine_handle<> handle;
        std::shared_ptr<bool> canceled;
    };
    void AddTimer(double due, bool realTime, Wait wait);
    void AddNextFrame(std::coroutine_handle<> handle);
    void AddEndOfFrame(std::coroutine_handle<> handle);
    void AddWaitUntil(std::function<bool()> predicate, Wait wait,
                      std::shared_ptr<std::exception_ptr> error);

    std::size_t PendingTimerCount() const { return _timers.size() + _realTimers.size(); }
    // Counts the timer waits canceled before they came due: a canceled entry stays queued until
    // its time, and once they are most of the queued entries a frame start drops them all (a
    // server's ended matches leave thousands). The count is shared with the awaiters, which may
    // outlive the scheduler. Main thread.
    const std::shared_ptr<std::size_t>& CanceledTimers() const { return _canceledTimers; }

    // For a loop that runs frames only when there is something to do (a server): blocks until
    // work is posted, the first timer is due (counted from the current frame's start) or
    // `longest` passed; at most 1 ms while next-frame, end-of-frame or wait-until waiters are
    // pending. True when posted work is waiting. Main thread.
    bool WaitForWork(std::chrono::milliseconds longest);

private:
    struct TimerEntry {
        double due;
        std::uint64_t seq;
        Wait wait;
        bool operator>(const TimerEntry& other) const {
            return due != other.due ? due > other.due : seq > other.seq;
        }
    };
    using TimerQueue =
        std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<TimerEntry>>;
    struct WaitUntilEntry {
        std::function<bool()> predicate;
        Wait wait;
        std::shared_ptr<std::exception_ptr> error;
    };

    void RunTimers(TimerQueue& queue, double now, std::uint64_t seqLimit);
    void DropCanceledTimers();
    void DrainPosted();

    std::thread::id _mainThread;
    std::shared_ptr<detail::SchedulerLink> _link;
    double _time = 0;
    double _realTime = 0;
    std::int64_t _frame = 0;
    std::uint64_t _seq = 0;
    TimerQueue _timers;
    TimerQueue _realTimers;
    std::shared_ptr<std::size_t> _canceledTimers = std::make_shared<std::size_t>(0);
    std::vector<std::coroutine_handle<>> _nextFrame;
    std::vector<std::coroutine_handle<>> _endOfFrame;
    std::vector<WaitUntilEntry> _waitUntil;
    std::vector<std::coroutine_handle<>> _swapHandles;

    std::mutex _postMutex;
    std::condition_variable _postedChanged;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _draining;
};

}  // namespace gorvane::tasks
