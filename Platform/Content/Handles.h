#pragma once
// Handles of content operations: loads, instantiations and downloads. A handle is a small value
// that shares its operation's state; copies refer to the same operation. Every successful load or
// instantiation holds a reference that must be released once: `Release()`, the content
// system's release calls, or `ReleaseWith(object)` to release it when an object is destroyed.
// Main thread only.
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::content {

enum class AsyncOperationStatus { None = 0, Succeeded = 1, Failed = 2 };

namespace detail {

class OperationState : public std::enable_shared_from_this<OperationState> {
public:
    explicit OperationState(std::string key) : _key(std::move(key)) {}
    virtual ~OperationState() = default;
    OperationState(const OperationState&) = delete;
    OperationState& operator=(const OperationState&) = delete;

    const std::string& key() const { return _key; }
    bool IsDone() const { return _done; }
    AsyncOperationStatus Status() const { return _status; }
    std::exception_ptr Error() const { return _error; }
    virtual float PercentComplete() const { return _done ? 1.0f : 0.0f; }
    // The loaded object; null on failure, for a missing key of a try-load, and after release.
    const std::shared_ptr<engine::Object>& Result() const { return _result; }
    bool IsReleased() const { return _released; }

    // Completes (never fails) once the operation is done.
    tasks::Task<void> WhenDone() const { return _doneSource.GetTask(); }

    // For the content system.
    void Succeed(std::shared_ptr<engine::Object> result);
    void Fail(std::exception_ptr error);
    void SetReleaseAction(std::function<void()> action) { _releaseAction = std::move(action); }
    void BindLifetime(tasks::CancellationRegistration registration);
    // Once: runs the release action, drops the result and any lifetime binding.
    void Release();

private:
    void Complete();

    std::string _key;
    bool _done = false;
    bool _released = false;
    AsyncOperationStatus _status = AsyncOperationStatus::None;
    std::exception_ptr _error;
    std::shared_ptr<engine::Object> _result;
    std::function<void()> _releaseAction;
    tasks::CancellationRegistration _lifetime;
    tasks::CompletionSource<void> _doneSource;
};

tasks::Task<void> AwaitOperation(std::shared_ptr<OperationState> state);

template <class T>
tasks::Task<std::shared_ptr<T>> AwaitResult(std::shared_ptr<OperationState> state) {
    if (!state)
        throw std::logic_error("An invalid content handle was awaited");
    if (!state->IsDone())
        co_await state->WhenDone();
    if (auto error = state->Error())
        std::rethrow_exception(error);
    co_return std::dynamic_pointer_cast<T>(state->Result());
}

}  // namespace detail

class OperationHandle {
public:
    OperationHandle() = default;
    explicit OperationHandle(std::shared_ptr<detail::OperationState> state)
        : _state(std::move(state)) {}

    // False for a default handle and after release.
    bool IsValid() const { return _state && !_state->IsReleased(); }
    bool IsDone() const { return _state && _state->IsDone(); }
    // None while running, then Succeeded or Failed.
    AsyncOperationStatus Status() const {
        return _state ? _state->Status() : AsyncOperationStatus::None;
    }
    float PercentComplete() const { return _state ? _state->PercentComplete() : 0.0f; }
    std::exception_ptr OperationException() const { return _state ? _state->Error() : nullptr; }
    const std::string& key() const;

    // Completes when the operation is done; fails with its exception.
    tasks::Task<void> Completion() const { return detail::AwaitOperation(_state); }

    // Releases the operation's reference (once; later calls do nothing).
    void Release() const;
    // Releases this handle when `owner` is destroyed (at once when it already is).
    void ReleaseWith(engine::GameObject& owner) const;

    const std::shared_ptr<detail::OperationState>& state() const { return _state; }
    friend bool operator==(const OperationHandle& a, const OperationHandle& b) {
        return a._state == b._state;
    }

private:
    std::shared_ptr<detail::OperationState> _state;
};

template <class T>
class Handle : public OperationHandle {
public:
    Handle() = default;
    explicit Handle(std::shared_ptr<detail::OperationState> state)
        : OperationHandle(std::move(state)) {}

    // The loaded T, or null (not done, failed, a try-load of a missing key, or released).
    std::shared_ptr<T> Result() const {
        return state() ? std::dynamic_pointer_cast<T>(state()->Result()) : nullptr;
    }
    // The result once done (null for a try-load of a missing key); fails with the operation's
    // exception.
    tasks::Task<std::shared_ptr<T>> Task() const { return detail::AwaitResult<T>(state()); }
    tasks::TaskAwaiter<std::shared_ptr<T>> operator co_await() const {
        return Task().operator co_await();
    }
};

struct DownloadStatus {
    std::int64_t totalBytes = 0;
    std::int64_t downloadedBytes = 0;
    bool isDone = false;
    float Percent() const {
        return totalBytes > 0 ? static_cast<float>(static_cast<double>(downloadedBytes) /
                                                   static_cast<double>(totalBytes))
                              : (isDone ? 1.0f : 0.0f);
    }
};

namespace detail {

class DownloadState : public OperationState {
public:
    DownloadState() : OperationState("download") {}
    struct Item {
        std::int64_t size = 0;
        // Bytes of the item that have arrived so far.
        std::function<std::int64_t()> received;
    };
    std::int64_t totalBytes = 0;
    std::vector<Item> items;

    DownloadStatus Progress() const;
    float PercentComplete() const override;
};

}  // namespace detail

// A download of a label set. `PercentComplete` is the share of its bytes that have arrived (1
// once it succeeded). Releasing a running download stops it from starting further files (it then
// fails as canceled once the files in flight have ended).
class DownloadHandle : public OperationHandle {
public:
    DownloadHandle() = default;
    explicit DownloadHandle(std::shared_ptr<detail::DownloadState> state);
    DownloadStatus GetDownloadStatus() const;
};

}  // namespace gorvane::content
