/*
 * Runs the local cloud services over a memory sink, notes each environment name, and throws from
 * the availability check while a failure text is set.
 */
#include "testing/Cloud/FakeCloudServices.h"

#include <utility>

namespace gorvane::cloud {

FakeCloudServices::FakeCloudServices(analytics::Clock clock)
    : FakeCloudServices(std::make_shared<analytics::MemoryEventSink>(), std::move(clock)) {}

FakeCloudServices::FakeCloudServices(std::shared_ptr<analytics::MemoryEventSink> memory,
                                     analytics::Clock clock)
    : LocalCloudServices(memory, std::move(clock)), _memory(std::move(memory)) {}

tasks::Task<void> FakeCloudServices::InitializeAsync(std::string environmentName) {
    // Copied before the name is moved away below, and noted even if the initialisation then fails.
    _calls.push_back(environmentName);
    return LocalCloudServices::InitializeAsync(std::move(environmentName));
}

void FakeCloudServices::CheckAvailable() {
    if (!_failure.empty())
        throw CloudServicesException(_failure);
}

}  // namespace gorvane::cloud
