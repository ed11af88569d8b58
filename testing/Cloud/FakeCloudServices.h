#pragma once
// Cloud services for tests: the local services' behaviour with the line kept in memory, a count
// of the calls and a switch to make the initialisation fail.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Cloud/CloudServices.h"

namespace gorvane::cloud {

class FakeCloudServices : public LocalCloudServices {
public:
    explicit FakeCloudServices(analytics::Clock clock = analytics::SystemClock());

    // The lines kept ("initialized").
    const std::vector<analytics::EventLine>& Events() const { return _memory->Lines(); }
    // Every environment name InitializeAsync was called with, in order.
    const std::vector<std::string>& InitializeCalls() const { return _calls; }

    // From now on an initialisation fails with CloudServicesException(`message`); an empty
    // message lets it succeed again.
    void FailInitialization(std::string message) { _failure = std::move(message); }

    tasks::Task<void> InitializeAsync(std::string environmentName) override;

protected:
    void CheckAvailable() override;

private:
    FakeCloudServices(std::shared_ptr<analytics::MemoryEventSink> memory, analytics::Clock clock);

    std::shared_ptr<analytics::MemoryEventSink> _memory;
    std::vector<std::string> _calls;
    std::string _failure;
};

}  // namespace gorvane::cloud
