/*
 * Starts the cloud services by writing one event line and moves the object through its three
 * states around that write. InitializeAsync stores the shared task before any work; Finish then
 * runs a frame later through RunInitializeAsync, or on the spot. Finish settles the final state,
 * and whatever it throws ends up in the task, not with the caller.
 */
#include "Platform/Cloud/CloudServices.h"

#include <exception>
#include <utility>

#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::cloud {

// Upper case is refused, not folded: "test-2" passes, "Test" fails at its first character.
bool IsValidEnvironmentName(std::string_view name) {
    if (name.empty() || name.size() > 50)
        return false;
    for (char c : name) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

LocalCloudServices::LocalCloudServices(std::shared_ptr<analytics::IEventSink> sink,
                                       analytics::Clock clock)
    : _sink(std::move(sink)), _clock(clock ? std::move(clock) : analytics::SystemClock()) {}

std::shared_ptr<LocalCloudServices> LocalCloudServices::CreateLocal(std::filesystem::path folder) {
    if (folder.empty())
        folder = device::UserDataFolder();
    return std::make_shared<LocalCloudServices>(
        std::make_shared<analytics::JsonLinesFile>(folder / kCloudEventsFile));
}

tasks::Task<void> LocalCloudServices::InitializeAsync(std::string environmentName) {
    // A call that finds the services running or ready drops its name unread: after a start with
    // "test", a call with "production" leaves "test" in place.
    switch (_state) {
        case ServicesInitializationState::Initialized:
            return tasks::CompletedTask();
        case ServicesInitializationState::Initializing:
            return _pending;
        case ServicesInitializationState::Uninitialized:
            break;
    }
    // State and task are set before Finish can run, so a call made from within it, by an
    // overridden CheckAvailable for example, joins this run instead of starting another.
    _state = ServicesInitializationState::Initializing;
    tasks::CompletionSource<void> completion;
    _pending = completion.GetTask();
    // Waiting a frame takes a current scheduler and an object owned by a shared_ptr; otherwise the
    // work is done here and the returned task has already ended.
    if (tasks::Scheduler::Current() && !weak_from_this().expired()) {
        RunInitializeAsync(std::move(environmentName), completion).Forget();
    } else {
        try {
            Finish(environmentName);
            completion.TrySetResult();
        } catch (...) {
            completion.TrySetException(std::current_exception());
        }
    }
    return _pending;
}

tasks::Task<void> LocalCloudServices::RunInitializeAsync(std::string environmentName,
                                                         tasks::CompletionSource<void> completion) {
    // A member coroutine: the services stay alive until it ends.
    co_await tasks::NextFrame();
    try {
        Finish(environmentName);
    } catch (...) {
        completion.TrySetException(std::current_exception());
        co_return;
    }
    completion.TrySetResult();
}

void LocalCloudServices::Finish(const std::string& environmentName) {
    try {
        if (!IsValidEnvironmentName(environmentName))
            throw CloudServicesException("the environment name \"" + environmentName +
                                         "\" is not valid");
        CheckAvailable();
        analytics::EventParameters parameters;
        parameters.SetString("environment", environmentName);
        // A null sink counts as a failed write, so the services never become Initialized without
        // their line.
        if (!_sink || !_sink->Append(analytics::EventLine{
                          _clock(), "state", "initialized", std::move(parameters), {}}))
            throw CloudServicesException("the cloud services record could not be written");
    } catch (...) {
        // The state must be reset before the rethrow, or later calls would keep getting the failed
        // task.
        _state = ServicesInitializationState::Uninitialized;
        throw;
    }
    _environmentName = environmentName;
    _state = ServicesInitializationState::Initialized;
}

}  // namespace gorvane::cloud
