/*
 * Carries suspended coroutines from a wait to their resumption, cancellation or destruction.
 * Awaiters hand their handle to the installed scheduler, whose BeginFrame and EndFrame wake it
 * through detail::Resume; a finished task wakes its waiters through the same function. Resume is
 * therefore the one place that checks for teardown and for a closed owner scope. The frame
 * registry maps a frame address to its promise for that check, and lists the frames teardown has
 * to destroy. Other threads reach the scheduler by posting through a link that Close cuts, and
 * failures with no one left to see them end in ReportUnobservedFailure.
 */
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Scope.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tasks/Unobserved.h"

namespace gorvane::tasks {

// ---- frames -----------------------------------------------------------------

namespace {

// The list gives teardown an order to walk and constant-time removal; the map answers FindPromise
// by address. Both change under the same mutex, so a listed frame that has a promise is also in
// the map.
struct FrameRegistry {
    std::mutex mutex;
    detail::FrameLink head;  // circular list sentinel
    std::size_t count = 0;
    std::unordered_map<void*, detail::PromiseBase*> promises;
    // The sentinel points at itself when the list is empty, so linking and unlinking need no null
    // checks at either end.
    FrameRegistry() { head.prev = head.next = &head; }
};

FrameRegistry& Frames() {
    static FrameRegistry registry;
    return registry;
}

// While set, Resume drops handles and a dying task state does not report its failure.
std::atomic<bool> g_tearingDown{false};
// How many frames are held to an owner scope (resumption checks them only then).
std::atomic<std::size_t> g_boundFrames{0};
std::atomic<std::size_t> g_unobservedCount{0};
std::mutex g_unobservedMutex;
std::function<void(const std::string&)> g_unobservedHook;

std::atomic<Scheduler*> g_current{nullptr};
// The installed scheduler's link, for other threads.
std::mutex g_installedMutex;
std::shared_ptr<detail::SchedulerLink> g_installed;

}  // namespace

// A null error gives an empty string, and an exception not derived from std::exception gives
// `unknown`. Rethrowing is the way to reach the object behind an exception_ptr.
std::string ErrorText(const std::exception_ptr& error, std::string_view unknown) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string(unknown);
    }
}

std::string CurrentErrorText() {
    return ErrorText(std::current_exception());
}

// Tests the type by rethrowing, so exceptions derived from OperationCanceledException count as
// cancellation too. Null is not a cancellation.
bool IsCancellation(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

namespace detail {

// The handle may be dangling once this returns: the coroutine may have run to its end, or been
// ended as canceled, and its frame destroyed.
void Resume(std::coroutine_handle<> handle) {
    if (g_tearingDown.load(std::memory_order_relaxed) || !handle)
        return;
    if (g_boundFrames.load(std::memory_order_relaxed) != 0) {
        // A closed scope's frame ends here without running on. A failure it waited for
        // has no handler left to see it: it goes to the unobserved-failure log, once.
        PromiseBase* promise = FindPromise(handle.address());
        // A promise without a scope, or with an open one, falls through to the normal resume
        // below.
        if (promise && promise->scope && promise->scope->closed && promise->endCanceled) {
            if (TaskStateBase* awaited = promise->awaiting;
                awaited && awaited->error && !awaited->IsCanceled() && !awaited->observed) {
                // Marked before reporting, so the state's destructor does not report the same
                // failure again.
                awaited->observed = true;
                ReportUnobservedFailure(awaited->error);
            }
            // This destroys the frame and the promise inside it, so neither `promise` nor `handle`
            // may be used afterwards.
            promise->endCanceled(*promise);
            return;
        }
    }
    handle.resume();
}

PromiseBase* FindPromise(void* address) {
    FrameRegistry& r = Frames();
    std::lock_guard lock(r.mutex);
    auto it = r.promises.find(address);
    return it == r.promises.end() ? nullptr : it->second;
}

// Pairs with the increment in BindToScope. A frame is bound at most once, so the counter returns
// to zero when the last bound frame is gone and Resume skips the lookup again.
PromiseBase::~PromiseBase() {
    if (scope)
        g_boundFrames.fetch_sub(1, std::memory_order_relaxed);
}

namespace {
// Compares control blocks, not addresses, so pointers to different bases of one object still
// match. An expired or unset owner matches nothing.
bool SameOwner(const std::shared_ptr<const void>& object, const std::weak_ptr<const void>& owner) {
    return object && !owner.expired() && !object.owner_before(owner) && !owner.owner_before(object);
}
}  // namespace

// Walks down the chain of awaited tasks, because frames may already be waiting on each other when
// the outer one is bound. If spawned A waits for B of the same owner, and B for C of another
// object, A and B are bound and the walk stops at C.
void BindToScope(TaskStateBase& task, const std::shared_ptr<ScopeState>& scope, bool root) {
    for (TaskStateBase* state = &task; state && !state->done; root = false) {
        PromiseBase* promise = state->promise;
        // A frame that already has a scope keeps it. The owner test is skipped for the root alone,
        // since Spawn itself places that one in the scope.
        if (!promise || promise->scope || (!root && !SameOwner(promise->keepAlive, scope->owner)))
            return;
        promise->scope = scope;
        g_boundFrames.fetch_add(1, std::memory_order_relaxed);
        // Null when this frame waits for something other than a task, such as a delay; the loop
        // then ends.
        state = promise->awaiting;
    }
}

bool TearingDown() {
    return g_tearingDown.load(std::memory_order_relaxed);
}

// Appends at the tail, so teardown, which takes from the head, destroys the oldest registered
// frame first. `link->promise` must be set before the call or FindPromise will not find the frame.
void RegisterFrame(FrameLink* link, void* address) {
    FrameRegistry& r = Frames();
    std::lock_guard lock(r.mutex);
    link->address = address;
    if (link->promise)
        r.promises.emplace(address, link->promise);
    link->next = &r.head;
    link->prev = r.head.prev;
    r.head.prev->next = link;
    r.head.prev = link;
    ++r.count;
}

void UnregisterFrame(FrameLink* link) {
    // A null `next` means the link is not in the list, so a repeated call changes nothing and the
    // count stays right.
    if (!link->next)
        return;
    FrameRegistry& r = Frames();
    std::lock_guard lock(r.mutex);
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->prev = link->next = nullptr;
    r.promises.erase(link->address);
    --r.count;
    // The table's buckets grown under a burst of live coroutines go once most have ended.
    if (r.promises.bucket_count() > 1024 && r.promises.size() < r.promises.bucket_count() / 8)
        r.promises.rehash(0);
}

// Reached when the last reference goes. By then nobody can await the task any more, so a failure
// still unobserved is reported here.
TaskStateBase::~TaskStateBase() {
    if (error && !observed && !IsCanceled() && !g_tearingDown)
        ReportUnobservedFailure(error);
}

bool TaskStateBase::IsCanceled() const {
    return IsCancellation(error);
}

// Does not look at `done`. Callers test it first, because a callback added after Complete has
// taken the list would not run.
void TaskStateBase::AddCallback(std::function<void()> callback) {
    _callbacks.push_back(std::move(callback));
}

// Blanks the slot instead of erasing it, so the index in Complete's loop stays right when this is
// called from a resumed waiter.
void TaskStateBase::RemoveWaiter(std::coroutine_handle<> handle) {
    for (auto& waiter : _waiters)
        if (waiter == handle)
            waiter = {};
}

void TaskStateBase::Complete() {
    // Set before anyone is resumed, so a waiter that awaits the same task again finds it ready and
    // does not join the list.
    done = true;
    auto callbacks = std::move(_callbacks);
    _callbacks.clear();
    // One at a time from the list itself: a resumed waiter may destroy the
    // frame of a later one, which then leaves the list (RemoveWaiter).
    for (std::size_t i = 0; i < _waiters.size(); ++i) {
        // The slot is emptied before resuming, so the list no longer names a frame that may be
        // gone when Resume returns.
        std::coroutine_handle<> handle = std::exchange(_waiters[i], {});
        if (handle)
            Resume(handle);
    }
    _waiters.clear();
    for (auto& callback : callbacks) {
        // A throwing callback is logged and the remaining ones still run.
        try {
            callback();
        } catch (...) {
            ReportUnobservedFailure(std::current_exception());
        }
    }
}

}  // namespace detail

// Unlinks one frame per pass and starts again from the head, because destroying a frame may change
// the list. The tasks behind these frames are not completed, so their waiters are not resumed and
// go the same way.
void DestroySuspendedFrames() {
    FrameRegistry& r = Frames();
    g_tearingDown = true;
    for (;;) {
        void* address = nullptr;
        {
            std::lock_guard lock(r.mutex);
            if (r.head.next == &r.head)
                break;
            detail::FrameLink* link = r.head.next;
            address = link->address;
            link->prev->next = link->next;
            link->next->prev = link->prev;
            link->prev = link->next = nullptr;
            r.promises.erase(address);
            --r.count;
        }
        // Runs with the mutex released: destructors of the frame's locals may register or
        // unregister frames, which takes the same non-recursive mutex.
        std::coroutine_handle<>::from_address(address).destroy();
    }
    g_tearingDown = false;
}

std::size_t SuspendedFrameCount() {
    FrameRegistry& r = Frames();
    std::lock_guard lock(r.mutex);
    return r.count;
}

// ---- owner scopes -------------------------------------------------------------

TaskScope::~TaskScope() {
    Close();
}

// An unset weak_ptr counts as expired, so the first call takes effect. Later calls are ignored
// while that owner lives.
void TaskScope::SetOwner(std::weak_ptr<const void> owner) {
    if (_state->owner.expired())
        _state->owner = std::move(owner);
}

void TaskScope::Close() {
    // Only a flag is set. Bound frames share the ScopeState, so they still see it after the
    // TaskScope object is gone.
    _state->closed = true;
}

void TaskScope::Cancel() {
    // Closing comes first because a token callback may resume a spawned frame on the spot; with
    // the scope already closed, that frame ends as canceled instead of running on.
    Close();
    _state->source.Cancel();
}

Task<void> TaskScope::Join() const {
    if (_state->active == 0 || !_state->idle)
        return CompletedTask();
    // SpawnState creates `idle` as a TaskState<void>, which makes the cast valid. Joiners of the
    // same busy period share this one state.
    return Task<void>(std::static_pointer_cast<detail::TaskState<void>>(_state->idle));
}

void TaskScope::SpawnState(std::shared_ptr<detail::TaskStateBase> task) {
    // Marks the failure as taken care of, so the destructor stays quiet and it is reported once,
    // either just below or by the callback.
    task->forgotten = true;
    task->observed = true;
    if (task->done) {
        if (task->error && !task->IsCanceled())
            ReportUnobservedFailure(task->error);
        return;
    }
    detail::BindToScope(*task, _state, true);
    // One idle state serves a whole busy period. Spawning A (0 to 1) creates it and spawning B (1
    // to 2) reuses it; when both have ended the count is 0 and it completes.
    if (_state->active++ == 0)
        _state->idle = std::make_shared<detail::TaskState<void>>();
    std::weak_ptr<detail::TaskStateBase> weakTask = task;
    // The task is captured weakly because the callback is stored in the task's own state, where a
    // strong reference would form a cycle. The scope state is captured strongly, so the count
    // outlives the TaskScope.
    task->AddCallback([weakTask, scope = _state] {
        if (auto s = weakTask.lock(); s && s->error && !s->IsCanceled())
            ReportUnobservedFailure(s->error);
        if (--scope->active == 0) {
            // Held here: a joiner resumed now may drop every other reference.
            std::shared_ptr<detail::TaskStateBase> idle = std::move(scope->idle);
            idle->Complete();
        }
    });
}

// ---- unobserved failures ----------------------------------------------------

void ReportUnobservedFailure(const std::exception_ptr& error) {
    const std::string what = ErrorText(error);
    g_unobservedCount.fetch_add(1);
    log::Error("Unobserved task failure: {}", what);
    std::function<void(const std::string&)> hook;
    {
        // The hook is copied under the lock and called outside it, so a hook may replace itself or
        // report another failure without deadlock.
        std::lock_guard lock(g_unobservedMutex);
        hook = g_unobservedHook;
    }
    if (hook)
        hook(what);
}

std::size_t UnobservedFailureCount() {
    return g_unobservedCount.load();
}

void SetUnobservedFailureHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(g_unobservedMutex);
    g_unobservedHook = std::move(hook);
}

// ---- cancellation -----------------------------------------------------------

CancellationRegistration& CancellationRegistration::operator=(
    CancellationRegistration&& other) noexcept {
    // Without this test a self-move would dispose the registration it is meant to keep. Otherwise
    // the callback held so far is unregistered before the new one is taken over.
    if (this != &other) {
        Dispose();
        _state = std::move(other._state);
        _id = other._id;
        other._id = 0;
    }
    return *this;
}

// Does nothing when the cancellation state is already gone or the registration was disposed
// before.
void CancellationRegistration::Dispose() {
    if (auto state = _state.lock()) {
        std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == _id; });
    }
    _state.reset();
    _id = 0;
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested())
        throw OperationCanceledException();
}

// On a token already canceled the callback runs inside this call and the returned registration is
// empty. A token without a state drops the callback, as nothing can cancel it.
CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state)
        return {};
    if (_state->canceled) {
        callback();
        return {};
    }
    const std::uint64_t id = _state->nextId++;
    _state->callbacks.emplace_back(id, std::move(callback));
    return CancellationRegistration(_state, id);
}

void CancellationTokenSource::Cancel() {
    if (_state->canceled)
        return;
    // Set before the callbacks run, so they see the token as canceled and a nested Cancel returns
    // at once.
    _state->canceled = true;
    // Taken out of the state first, so a callback that disposes a registration does not disturb
    // the loop.
    auto callbacks = std::move(_state->callbacks);
    _state->callbacks.clear();
    for (auto& [id, callback] : callbacks) {
        try {
            callback();
        } catch (...) {
            ReportUnobservedFailure(std::current_exception());
        }
    }
}

// The callbacks hold the new source weakly, so the linked tokens do not keep it alive. If one of
// the tokens is already canceled, Register runs its callback at once and the source is returned
// canceled.
std::shared_ptr<CancellationTokenSource> CancellationTokenSource::CreateLinked(
    const std::vector<CancellationToken>& tokens) {
    auto source = std::make_shared<CancellationTokenSource>();
    std::weak_ptr<CancellationTokenSource> weak = source;
    for (const auto& token : tokens) {
        source->_links.push_back(token.Register([weak] {
            if (auto s = weak.lock())
                s->Cancel();
        }));
    }
    return source;
}

// ---- scheduler --------------------------------------------------------------

Scheduler::Scheduler()
    : _mainThread(std::this_thread::get_id()), _link(std::make_shared<detail::SchedulerLink>()) {
    _link->scheduler = this;
}

Scheduler::~Scheduler() {
    Close();
    Uninstall();
}

void Scheduler::Close() {
    {
        // SchedulerHandle::Post holds the same mutex while it uses the pointer, so once this block
        // ends no handle can reach the scheduler.
        std::lock_guard lock(_link->mutex);
        _link->scheduler = nullptr;
    }
    // Swapped out so that the dropped work is destroyed after `_postMutex` is released;
    // destructors of its captures may run arbitrary code.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(_postMutex);
        dropped.swap(_posted);
    }
    // Nothing waits on a closed scheduler: its frames are about to go.
    _timers = {};
    _realTimers = {};
    *_canceledTimers = 0;
    // Only the handles are dropped. The frames stay in the registry until DestroySuspendedFrames.
    _nextFrame.clear();
    _endOfFrame.clear();
    _waitUntil.clear();
}

SchedulerHandle Scheduler::InstalledHandle() {
    std::lock_guard lock(g_installedMutex);
    return SchedulerHandle(g_installed);
}

// Returns false, with the work not queued, when there is no link or the scheduler has closed. The
// link's lock is held across the inner Post so the scheduler cannot close in between.
bool SchedulerHandle::Post(std::function<void()> work) const {
    if (!_link)
        return false;
    {
        std::lock_guard lock(_link->mutex);
        if (_link->scheduler) {
            _link->scheduler->Post(std::move(work));
            return true;
        }
    }
    return false;
}

bool SchedulerHandle::PostResume(std::coroutine_handle<> handle) const {
    return Post([handle] { detail::Resume(handle); });
}

// The answer may be out of date as soon as the lock is released; Post makes its own check.
bool SchedulerHandle::IsAlive() const {
    if (!_link)
        return false;
    std::lock_guard lock(_link->mutex);
    return _link->scheduler != nullptr;
}

bool SchedulerHandle::IsMainThread() const {
    if (!_link)
        return false;
    std::lock_guard lock(_link->mutex);
    return _link->scheduler && _link->scheduler->IsMainThread();
}

Scheduler* Scheduler::Current() {
    Scheduler* current = g_current.load(std::memory_order_acquire);
#ifndef NDEBUG
    if (current && !current->IsMainThread()) {
        log::Error(
            "Scheduler::Current() called off the main thread: use a scheduler handle taken on "
            "the main thread");
        std::abort();
    }
#endif
    return current;
}

void Scheduler::Install() {
    // The installing thread becomes the main thread, even if the scheduler was constructed on
    // another one.
    _mainThread = std::this_thread::get_id();
    g_current.store(this, std::memory_order_release);
    std::lock_guard lock(g_installedMutex);
    g_installed = _link;
}

void Scheduler::Uninstall() {
    Scheduler* self = this;
    // Clears the pointer only if it still names this scheduler, so destroying an old one leaves a
    // later installed one in place. A local copy is passed because a failed exchange overwrites
    // it.
    if (g_current.compare_exchange_strong(self, nullptr)) {
        std::lock_guard lock(g_installedMutex);
        if (g_installed == _link)
            g_installed.reset();
    }
}

void Scheduler::Post(std::function<void()> work) {
    {
        std::lock_guard lock(_postMutex);
        _posted.push_back(std::move(work));
    }
    _postedChanged.notify_one();
}

// Sleeps up to `longest`, less if a timer is due sooner: with 16 ms allowed and a timer due in 5
// ms it waits 5 ms, or 1 ms if a frame waiter exists. The result tells only whether posted work is
// there, not whether a timer is due.
bool Scheduler::WaitForWork(std::chrono::milliseconds longest) {
    std::chrono::duration<double> wait = longest;
    // Waiters polled every frame get one about every millisecond (not a busy loop).
    if (!_nextFrame.empty() || !_endOfFrame.empty() || !_waitUntil.empty())
        wait = std::min(wait, std::chrono::duration<double>(std::chrono::milliseconds(1)));
    if (!_timers.empty())
        wait = std::min(wait, std::chrono::duration<double>(_timers.top().due - _time));
    if (!_realTimers.empty())
        wait = std::min(wait, std::chrono::duration<double>(_realTimers.top().due - _realTime));
    std::unique_lock lock(_postMutex);
    // An overdue timer makes `wait` negative, and then there is no sleep. The predicate covers
    // spurious wakeups and work posted before the wait began.
    if (wait > wait.zero())
        _postedChanged.wait_for(lock, wait, [this] { return !_posted.empty(); });
    return !_posted.empty();
}

void Scheduler::PostResume(std::coroutine_handle<> handle) {
    Post([handle] { detail::Resume(handle); });
}

// Work runs without the lock, so it may post more; that lands in `_posted` and runs at the next
// drain. The two vectors trade storage, which relies on `_draining` being empty here.
void Scheduler::DrainPosted() {
    {
        std::lock_guard lock(_postMutex);
        _draining.swap(_posted);
    }
    for (auto& work : _draining) {
        try {
            work();
        } catch (...) {
            ReportUnobservedFailure(std::current_exception());
        }
    }
    _draining.clear();
}

// Both queues draw numbers from the same `_seq`, so one limit in BeginFrame holds for both.
void Scheduler::AddTimer(double due, bool realTime, Wait wait) {
    (realTime ? _realTimers : _timers).push(TimerEntry{due, ++_seq, std::move(wait)});
}

void Scheduler::AddNextFrame(std::coroutine_handle<> handle) {
    _nextFrame.push_back(handle);
}
void Scheduler::AddEndOfFrame(std::coroutine_handle<> handle) {
    _endOfFrame.push_back(handle);
}

void Scheduler::AddWaitUntil(std::function<bool()> predicate, Wait wait,
                             std::shared_ptr<std::exception_ptr> error) {
    _waitUntil.push_back({std::move(predicate), std::move(wait), std::move(error)});
}

// `seqLimit` keeps timers added during this pass for a later frame. With a limit of 7, a coroutine
// that wakes and asks for a zero delay gets number 8 and stays queued; otherwise it could loop
// here forever.
void Scheduler::RunTimers(TimerQueue& queue, double now, std::uint64_t seqLimit) {
    // Absorbs rounding: a timer due at 0.1 + 0.2, slightly above 0.3 in doubles, still runs in a
    // frame at 0.3.
    constexpr double kEpsilon = 1e-9;
    while (!queue.empty()) {
        const TimerEntry& top = queue.top();
        if (top.due > now + kEpsilon || top.seq > seqLimit)
            break;
        // Copied before the pop, which invalidates `top`. Resume may also push new timers into
        // this queue.
        Wait wait = top.wait;
        queue.pop();
        // The cancel callback has already resumed this waiter, so the entry is only discarded and
        // taken off the count.
        if (wait.canceled && *wait.canceled) {
            if (*_canceledTimers > 0)
                --*_canceledTimers;
            continue;
        }
        detail::Resume(wait.handle);
    }
}

// Canceled entries would otherwise stay until their due time, which may be far off. The survivors
// can be passed on in any order, as the new queue sorts them itself.
void Scheduler::DropCanceledTimers() {
    for (TimerQueue* queue : {&_timers, &_realTimers}) {
        std::vector<TimerEntry> kept;
        while (!queue->empty()) {
            const TimerEntry& top = queue->top();
            if (!top.wait.canceled || !*top.wait.canceled)
                kept.push_back(top);
            queue->pop();
        }
        // A new queue: the old one's storage, sized for its peak, goes with it.
        *queue = TimerQueue(std::greater<TimerEntry>(), std::move(kept));
    }
    *_canceledTimers = 0;
}

void Scheduler::BeginFrame(double time, double realTime, std::int64_t frame) {
    // The clocks are set before anything runs, so work resumed in this frame measures new delays
    // from the new time.
    _time = time;
    _realTime = realTime;
    _frame = frame;
    DrainPosted();

    // Read after the posted work has run, so a timer that work added can still fire in this frame
    // if it is due.
    const std::uint64_t seqLimit = _seq;
    RunTimers(_timers, _time, seqLimit);
    RunTimers(_realTimers, _realTime, seqLimit);
    constexpr std::size_t kFewCanceledTimers = 32;
    // Both bounds must hold, so small or mostly live queues are not rebuilt. With 32 canceled
    // timers, a pending count of 64 triggers the cleanup and 65 does not.
    if (*_canceledTimers >= kFewCanceledTimers && *_canceledTimers * 2 >= PendingTimerCount())
        DropCanceledTimers();

    // The swap leaves `_nextFrame` empty, so a coroutine in this loop that waits for the next
    // frame again is queued for the next BeginFrame instead of extending the loop.
    _swapHandles.swap(_nextFrame);
    for (auto handle : _swapHandles)
        detail::Resume(handle);
    _swapHandles.clear();

    if (!_waitUntil.empty()) {
        // The list is moved out while predicates run, since a predicate may add entries and so
        // reallocate the vector.
        auto waiting = std::move(_waitUntil);
        _waitUntil.clear();
        std::vector<WaitUntilEntry> still;
        std::vector<Wait> ready;
        for (auto& entry : waiting) {
            // Already resumed by its cancel callback, so the entry is just left out.
            if (entry.wait.canceled && *entry.wait.canceled)
                continue;
            bool done = false;
            // A predicate that throws counts as finished. Its exception is stored for the waiter,
            // where WaitUntilAwaiter::await_resume rethrows it.
            try {
                done = entry.predicate();
            } catch (...) {
                *entry.error = std::current_exception();
                done = true;
            }
            if (done) {
                ready.push_back(entry.wait);
            } else {
                still.push_back(std::move(entry));
            }
        }
        // Entries added while predicates ran stay after the older ones.
        for (auto& added : _waitUntil)
            still.push_back(std::move(added));
        // Put back before anyone is resumed, so entries added by the resumed coroutines join the
        // live list and are not overwritten.
        _waitUntil = std::move(still);
        for (auto& wait : ready)
            detail::Resume(wait.handle);
    }
}

void Scheduler::EndFrame() {
    // Shares `_swapHandles` with BeginFrame, which leaves it empty. A coroutine that waits for the
    // end of frame again runs at the next EndFrame.
    _swapHandles.swap(_endOfFrame);
    for (auto handle : _swapHandles)
        detail::Resume(handle);
    _swapHandles.clear();
}

// ---- awaitables -------------------------------------------------------------

namespace {
// Called from await_suspend, so the exception surfaces at the co_await in the waiting coroutine.
Scheduler& RequireScheduler() {
    Scheduler* s = Scheduler::Current();
    if (!s)
        throw std::logic_error("No scheduler is installed: waits need a running world");
    return *s;
}
}  // namespace

bool DelayAwaiter::await_ready() {
    // Returning true skips the suspension, and await_resume then throws the cancellation.
    if (_token.IsCancellationRequested()) {
        _canceledBeforeStart = true;
        return true;
    }
    return false;
}

// Either the timer or the token may wake the frame. The cancel callback sets the shared flag
// before resuming, so RunTimers later skips the leftover entry; if the timer comes first,
// await_resume disposes the registration.
void DelayAwaiter::await_suspend(std::coroutine_handle<> handle) {
    Scheduler& s = RequireScheduler();
    if (_token.CanBeCanceled()) {
        _canceled = std::make_shared<bool>(false);
        // Captures shared copies and not `this`, because the awaiter lives in the frame and may be
        // gone while the timer entry still needs the flag.
        _registration = _token.Register([canceled = _canceled, count = s.CanceledTimers(), handle] {
            if (*canceled)
                return;
            *canceled = true;
            ++*count;
            detail::Resume(handle);
        });
    }
    // The due time is absolute on the chosen clock: 2.5 seconds asked for at 10.0 is due at 12.5,
    // so a frame at 12.4 leaves it queued.
    const double now = _realTime ? s.RealTime() : s.Time();
    s.AddTimer(now + _seconds, _realTime, {handle, _canceled});
}

void DelayAwaiter::await_resume() {
    _registration.Dispose();
    if (_canceledBeforeStart || (_canceled && *_canceled))
        throw OperationCanceledException();
}

void NextFrameAwaiter::await_suspend(std::coroutine_handle<> handle) const {
    RequireScheduler().AddNextFrame(handle);
}

void EndOfFrameAwaiter::await_suspend(std::coroutine_handle<> handle) const {
    RequireScheduler().AddEndOfFrame(handle);
}

bool WaitUntilAwaiter::await_ready() {
    if (_token.IsCancellationRequested()) {
        _canceledBeforeStart = true;
        return true;
    }
    // A condition that already holds costs no frame. If the predicate throws here, the exception
    // goes straight to the waiting coroutine.
    return _predicate();
}

void WaitUntilAwaiter::await_suspend(std::coroutine_handle<> handle) {
    Scheduler& s = RequireScheduler();
    // Shared with the scheduler's entry, so BeginFrame can store a predicate's failure without
    // touching the awaiter.
    _error = std::make_shared<std::exception_ptr>();
    _canceled = std::make_shared<bool>(false);
    if (_token.CanBeCanceled()) {
        _registration = _token.Register([canceled = _canceled, handle] {
            if (*canceled)
                return;
            *canceled = true;
            detail::Resume(handle);
        });
    }
    s.AddWaitUntil(_predicate, {handle, _canceled}, _error);
}

void WaitUntilAwaiter::await_resume() {
    _registration.Dispose();
    // Cancellation is checked first, so it wins over a stored predicate failure.
    if (_canceledBeforeStart || (_canceled && *_canceled))
        throw OperationCanceledException();
    if (_error && *_error)
        std::rethrow_exception(*_error);
}

bool MainThreadAwaiter::await_ready() const {
    // Once its scheduler has closed, IsMainThread is false even on the main thread, so the
    // coroutine suspends.
    return !_main || _main.IsMainThread();
}

void MainThreadAwaiter::await_suspend(std::coroutine_handle<> handle) const {
    // A scheduler gone meanwhile leaves the frame for the world's teardown.
    _main.PostResume(handle);
}

// Awaits the tasks one after another, but they are already running, so the total wait is that of
// the slowest. After a failure the rest are still awaited, which marks their failures observed.
// The one rethrown is first by list position, not by time: if B and C of A, B, C fail, B's is
// thrown. Each task must be valid, as awaiting reads its state.
Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

}  // namespace gorvane::tasks
