#pragma once
// Eager coroutine tasks.
//
// A `Task<T>` starts running as soon as its coroutine is called and hands
// control back at its first wait. The task's outcome lives in a shared state
// that outlives the coroutine frame, so a task runs to its end whether or not
// anyone holds or awaits it. A failure nobody observes (not awaited, not
// forgotten on purpose) is reported to the unobserved-failure log.
//
// A member coroutine of a class that derives from std::enable_shared_from_this
// keeps its object alive until the coroutine ends: code after a wait may find
// the object destroyed (engine objects report it), but never freed. Work that
// must not outlive its owner is spawned in the owner's scope (Scope.h).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Tasks/Cancellation.h"

namespace gorvane::tasks {

// Thrown into a waiting coroutine whose wait was cancelled.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

namespace detail {

// Resumes a suspended coroutine unless the runtime is tearing down.
void Resume(std::coroutine_handle<> handle);
bool TearingDown();

struct PromiseBase;
class TaskStateBase;

// Every live coroutine frame of a Task is listed here, so that a world's
// teardown can destroy the frames that will never be resumed.
struct FrameLink {
    FrameLink* prev = nullptr;
    FrameLink* next = nullptr;
    void* address = nullptr;
    PromiseBase* promise = nullptr;
};
void RegisterFrame(FrameLink* link, void* address);
void UnregisterFrame(FrameLink* link);
// The promise of a live Task frame, or null (another kind of coroutine).
PromiseBase* FindPromise(void* address);

// What an owner's task scope shares with the frames it holds (Scope.h).
struct ScopeState {
    bool closed = false;
    std::weak_ptr<const void> owner;
    CancellationTokenSource source;
    std::size_t active = 0;
    std::shared_ptr<TaskStateBase> idle;  // completed when `active` drops to 0
};
// Holds the frame behind `task` to `scope`, and the frames it awaits that
// are member coroutines of the scope's owner. `root`: the spawned task itself.
void BindToScope(TaskStateBase& task, const std::shared_ptr<ScopeState>& scope, bool root);

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    bool done = false;
    bool observed = false;
    bool forgotten = false;
    std::exception_ptr error;
    // The frame's promise while the coroutine behind the state is alive.
    PromiseBase* promise = nullptr;

    void AddWaiter(std::coroutine_handle<> handle) { _waiters.push_back(handle); }
    // A waiter whose frame is destroyed before the state completes leaves the
    // list, so completing later never resumes a destroyed frame.
    void RemoveWaiter(std::coroutine_handle<> handle);
    void AddCallback(std::function<void()> callback);
    // Marks the state done and resumes every waiter in the order they came.
    // The caller holds the state (a waiter may drop every other reference).
    void Complete();
    bool IsCanceled() const;

private:
    std::vector<std::coroutine_handle<>> _waiters;
    std::vector<std::function<void()>> _callbacks;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> value;
};

template <>
class TaskState<void> : public TaskStateBase {};

template <class T>
concept SharedFromThis = requires(T& t) {
    t.weak_from_this().lock();
};

struct PromiseBase {
    FrameLink link;
    std::shared_ptr<const void> keepAlive;
    // The owner scope the frame is held to (null: not held to one).
    std::shared_ptr<ScopeState> scope;
    // The task this frame waits for, while it waits for one.
    TaskStateBase* awaiting = nullptr;
    // Ends the suspended frame as canceled instead of resuming it.
    void (*endCanceled)(PromiseBase&) = nullptr;

    PromiseBase() = default;
    // Member coroutines: keep the object alive while the coroutine runs.
    template <class Self, class... Args>
    requires SharedFromThis<std::remove_cvref_t<Self>>
    explicit PromiseBase(Self& self, Args&...) : keepAlive(self.weak_from_this().lock()) {}
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase();

    std::suspend_never initial_suspend() noexcept { return {}; }
};

template <class T>
class Promise;

}  // namespace detail

template <class T = void>
class Task;

template <class T>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<detail::TaskState<T>> state) : _state(std::move(state)) {}
    TaskAwaiter(TaskAwaiter&& other) noexcept
        : _state(std::move(other._state)),
          _waiting(std::exchange(other._waiting, {})),
          _parent(std::exchange(other._parent, nullptr)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    TaskAwaiter& operator=(const TaskAwaiter&) = delete;
    // Destroyed while still waiting: its frame is being destroyed (a world's
    // teardown), so the state must not resume it.
    ~TaskAwaiter() {
        if (_waiting && _state)
            _state->RemoveWaiter(_waiting);
    }
    bool await_ready() const noexcept { return _state->done; }
    void await_suspend(std::coroutine_handle<> handle) {
        _waiting = handle;
        _state->AddWaiter(handle);
        // A waiting Task frame passes its owner scope on to the task it waits for.
        if ((_parent = detail::FindPromise(handle.address()))) {
            _parent->awaiting = _state.get();
            if (_parent->scope)
                detail::BindToScope(*_state, _parent->scope, false);
        }
    }
    T await_resume() {
        _waiting = {};
        if (_parent)
            std::exchange(_parent, nullptr)->awaiting = nullptr;
        _state->observed = true;
        if (_state->error)
            std::rethrow_exception(_state->error);
        if constexpr (!std::is_void_v<T>)
            return *_state->value;
    }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
    std::coroutine_handle<> _waiting;
    detail::PromiseBase* _parent = nullptr;
};

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using value_type = T;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : _state(std::move(state)) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done; }
    bool IsFaulted() const { return IsCompleted() && _state->error && !_state->IsCanceled(); }
    bool IsCanceled() const { return IsCompleted() && _state->IsCanceled(); }
    std::exception_ptr Error() const { return _state ? _state->error : nullptr; }

    // The result of a completed task; rethrows its failure. Throws
    // std::logic_error when the task has not completed.
    decltype(auto) Result() const {
        if (!IsCompleted())
            throw std::logic_error("Task result read before completion");
        _state->observed = true;
        if (_state->error)
            std::rethrow_exception(_state->error);
        if constexpr (!std::is_void_v<T>)
            return static_cast<const T&>(*_state->value);
    }

    // Fire and forget: a failure goes to the unobserved-failure log.
    void Forget() const;

    TaskAwaiter<T> operator co_await() const { return TaskAwaiter<T>(_state); }

    // Runs `callback` once the task has completed (at once when it has).
    void OnCompleted(std::function<void()> callback) const;

    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->error = std::move(error);
        state->done = true;
        return Task(std::move(state));
    }

    const std::shared_ptr<detail::TaskState<T>>& State() const { return _state; }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

inline Task<void> CompletedTask() {
    auto state = std::make_shared<detail::TaskState<void>>();
    state->done = true;
    return Task<void>(std::move(state));
}

template <class T>
Task<std::decay_t<T>> FromResult(T&& value) {
    auto state = std::make_shared<detail::TaskState<std::decay_t<T>>>();
    state->value.emplace(std::forward<T>(value));
    state->done = true;
    return Task<std::decay_t<T>>(std::move(state));
}

void ReportUnobservedFailure(const std::exception_ptr& error);

template <class T>
void Task<T>::Forget() const {
    if (!_state)
        return;
    _state->forgotten = true;
    _state->observed = true;
    if (_state->done) {
        if (_state->error && !_state->IsCanceled())
            ReportUnobservedFailure(_state->error);
        return;
    }
    std::weak_ptr<detail::TaskState<T>> weak = _state;
    _state->AddCallback([weak] {
        if (auto s = weak.lock(); s && s->error && !s->IsCanceled())
            ReportUnobservedFailure(s->error);
    });
}

template <class T>
void Task<T>::OnCompleted(std::function<void()> callback) const {
    if (!_state)
        return;
    if (_state->done) {
        callback();
        return;
    }
    _state->AddCallback(std::move(callback));
}

namespace detail {

template <class T>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Promise<T>> handle) noexcept {
        auto& promise = handle.promise();
        std::shared_ptr<TaskState<T>> state = std::move(promise.state);
        std::shared_ptr<const void> keepAlive = std::move(promise.keepAlive);
        state->promise = nullptr;
        UnregisterFrame(&promise.link);
        handle.destroy();
        state->Complete();
    }
    void await_resume() const noexcept {}
};

template <class T>
class PromiseWithState : public PromiseBase {
public:
    template <class... Args>
    requires std::is_constructible_v<PromiseBase, Args&...>
    explicit PromiseWithState(Args&... args) : PromiseBase(args...) {
        link.promise = this;
        state->promise = this;
        endCanceled = &EndCanceled;
    }
    ~PromiseWithState() {
        if (state)
            state->promise = nullptr;
    }
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    void unhandled_exception() noexcept { state->error = std::current_exception(); }
    FinalAwaiter<T> final_suspend() noexcept { return {}; }

private:
    // The frame's owner scope is closed: the frame goes without running on,
    // and the task ends as canceled.
    static void EndCanceled(PromiseBase& base) {
        auto& promise = static_cast<PromiseWithState&>(base);
        std::shared_ptr<TaskState<T>> state = std::move(promise.state);
        std::shared_ptr<const void> keepAlive = std::move(promise.keepAlive);
        void* address = promise.link.address;
        state->promise = nullptr;
        state->error = std::make_exception_ptr(OperationCanceledException());
        UnregisterFrame(&promise.link);
        std::coroutine_handle<>::from_address(address).destroy();
        state->Complete();
    }
};

template <class T>
class Promise : public PromiseWithState<T> {
public:
    using PromiseWithState<T>::PromiseWithState;
    Task<T> get_return_object() {
        RegisterFrame(&this->link, std::coroutine_handle<Promise>::from_promise(*this).address());
        return Task<T>(this->state);
    }
    template <class U>
    void return_value(U&& value) {
        this->state->value.emplace(std::forward<U>(value));
    }
};

template <>
class Promise<void> : public PromiseWithState<void> {
public:
    using PromiseWithState<void>::PromiseWithState;
    Task<void> get_return_object() {
        RegisterFrame(&this->link, std::coroutine_handle<Promise>::from_promise(*this).address());
        return Task<void>(this->state);
    }
    void return_void() {}
};

}  // namespace detail

// Destroys every coroutine frame that is still suspended. Run by a world's
// teardown; nothing is resumed while it runs.
void DestroySuspendedFrames();
// How many task coroutine frames are alive (suspended) now.
std::size_t SuspendedFrameCount();

}  // namespace gorvane::tasks
