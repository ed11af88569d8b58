#pragma once
// The engine's cloud services (product analytics among them): initialised once per run with an
// environment name before any of them is used.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Analytics/EventLog.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::cloud {

// The local cloud-services file in the user data folder.
inline constexpr std::string_view kCloudEventsFile = "cloud-events.jsonl";

enum class ServicesInitializationState { Uninitialized = 0, Initializing = 1, Initialized = 2 };

// A failed initialisation.
class CloudServicesException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ICloudServices {
public:
    virtual ~ICloudServices() = default;

    // Initialises the services for the environment `environmentName` ("production", "test").
    // The task fails with CloudServicesException when they cannot be initialised; the state is
    // then Uninitialized again and a later call tries anew. While an initialisation runs, a call
    // gets the same task; once initialised, a completed one.
    virtual tasks::Task<void> InitializeAsync(std::string environmentName) = 0;
    virtual ServicesInitializationState State() const = 0;
    // The environment of the last initialisation that succeeded (empty before).
    virtual std::string EnvironmentName() const = 0;
};

// The local services: an environment name is 1 to 50 characters of lower-case letters, digits,
// '-' and '_'. The initialisation completes at the next frame (at once when no scheduler runs)
// by recording one line, kind "state", name "initialized", parameter "environment" (string); it
// fails when the name is not valid or the line cannot be kept. Main thread only.
class LocalCloudServices : public ICloudServices,
                           public std::enable_shared_from_this<LocalCloudServices> {
public:
    explicit LocalCloudServices(std::shared_ptr<analytics::IEventSink> sink,
                                analytics::Clock clock = analytics::SystemClock());

    // The local services writing kCloudEventsFile in `folder` (the user data folder when empty).
    static std::shared_ptr<LocalCloudServices> CreateLocal(std::filesystem::path folder = {});

    tasks::Task<void> InitializeAsync(std::string environmentName) override;
    ServicesInitializationState State() const override { return _state; }
    std::string EnvironmentName() const override { return _environmentName; }

protected:
    // Checks the services can start; throws CloudServicesException to fail the initialisation.
    virtual void CheckAvailable() {}

private:
    tasks::Task<void> RunInitializeAsync(std::string environmentName,
                                         tasks::CompletionSource<void> completion);
    void Finish(const std::string& environmentName);

    std::shared_ptr<analytics::IEventSink> _sink;
    analytics::Clock _clock;
    ServicesInitializationState _state = ServicesInitializationState::Uninitialized;
    std::string _environmentName;
    tasks::Task<void> _pending;
};

// True for 1 to 50 characters of a-z, 0-9, '-' and '_'.
bool IsValidEnvironmentName(std::string_view name);

}  // namespace gorvane::cloud
