/*
 * Carries one operation from running to done, with release as a separate step, in a state that
 * handle copies share. Succeed or Fail settles the outcome once and wakes the waiters, and the
 * awaiting helper then rethrows a stored error. Release may come before or after the outcome and
 * does not itself wake a waiter.
 */
#include "Platform/Content/Handles.h"

#include <algorithm>

#include "Platform/Content/Catalog.h"

namespace gorvane::content {
namespace detail {

void OperationState::Complete() {
    // Set before the source fires, so a waiter resumed by it already sees the operation as done.
    _done = true;
    _doneSource.TrySetResult();
}

void OperationState::Succeed(std::shared_ptr<engine::Object> result) {
    if (_done)
        return;
    _status = AsyncOperationStatus::Succeeded;
    // An operation released while running still ends as Succeeded, but its object is dropped here.
    if (!_released)
        _result = std::move(result);
    Complete();
}

void OperationState::Fail(std::exception_ptr error) {
    if (_done)
        return;
    _status = AsyncOperationStatus::Failed;
    _error = std::move(error);
    Complete();
}

void OperationState::BindLifetime(tasks::CancellationRegistration registration) {
    _lifetime = std::move(registration);
}

void OperationState::Release() {
    if (_released)
        return;
    // The release action may drop the last other reference to this state, which would destroy it
    // in the middle of this call.
    auto keepAlive = shared_from_this();
    _released = true;
    _result.reset();
    _lifetime.Dispose();
    if (auto action = std::move(_releaseAction)) {
        _releaseAction = nullptr;
        action();
    }
}

tasks::Task<void> AwaitOperation(std::shared_ptr<OperationState> state) {
    if (!state)
        throw std::logic_error("An invalid content handle was awaited");
    if (!state->IsDone())
        co_await state->WhenDone();
    if (auto error = state->Error())
        std::rethrow_exception(error);
}

DownloadStatus DownloadState::Progress() const {
    DownloadStatus status;
    status.totalBytes = totalBytes;
    status.isDone = IsDone();
    if (IsDone() && Status() == AsyncOperationStatus::Succeeded) {
        status.downloadedBytes = totalBytes;
        return status;
    }
    // An item counts for at most its own size: two items of 100 bytes that report 130 and 50 give
    // 150 of 200, or 0.75.
    for (const auto& item : items)
        status.downloadedBytes =
            AddSizes(status.downloadedBytes,
                     std::clamp<std::int64_t>(item.received ? item.received() : 0, 0, item.size));
    return status;
}

float DownloadState::PercentComplete() const {
    if (IsDone() && Status() == AsyncOperationStatus::Succeeded)
        return 1.0f;
    return Progress().Percent();
}

}  // namespace detail

namespace {
const std::string kNoKey;
}

const std::string& OperationHandle::key() const {
    return _state ? _state->key() : kNoKey;
}

void OperationHandle::Release() const {
    if (_state)
        _state->Release();
}

void OperationHandle::ReleaseWith(engine::GameObject& owner) const {
    if (!_state || _state->IsReleased())
        return;
    if (owner.IsDestroyed()) {
        _state->Release();
        return;
    }
    // Held weakly, so the owner's token does not keep the state alive once its other users are
    // gone.
    std::weak_ptr<detail::OperationState> weak = _state;
    _state->BindLifetime(owner.DestroyCancellationToken().Register([weak] {
        if (auto state = weak.lock())
            state->Release();
    }));
}

DownloadHandle::DownloadHandle(std::shared_ptr<detail::DownloadState> state)
    : OperationHandle(std::move(state)) {}

DownloadStatus DownloadHandle::GetDownloadStatus() const {
    auto* download = dynamic_cast<detail::DownloadState*>(state().get());
    return download ? download->Progress() : DownloadStatus{};
}

}  // namespace gorvane::content
