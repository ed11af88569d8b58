#pragma once
// Initialises the cloud services once per run, right after the first scene has loaded, and,
// when the player consented to data collection on an earlier run ("ConsentGiven" stored and not
// 0), raises AfterCloudServicesEvent so that analytics starts. Without a stored consent the login
// screen asks and raises the event itself. A failed initialisation is logged and leaves analytics
// unstarted; nothing waits for it and nothing retries it.
//
// A start-up service (phase 4). The first logout disposes it; the cloud services stay initialised
// and analytics already started keeps running.
#include <memory>
#include <string_view>
#include <vector>

#include "Backend/Services/ICloudServicesService.h"
#include "Platform/Cloud/CloudServices.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// The cloud services' environment names.
struct EnvironmentType {
    static constexpr std::string_view Production = "production";
    static constexpr std::string_view Test = "test";
};

class CloudServicesSystem : public ICloudServicesService,
                            public std::enable_shared_from_this<CloudServicesSystem>,
                            public services::ScopedService<CloudServicesSystem> {
public:
    // The environment the client always initialises.
    static constexpr std::string_view k_Environment = EnvironmentType::Production;
    // Device preference of the player's consent to data collection: 0 or absent means none.
    static constexpr std::string_view ConsentGivenKey = "ConsentGiven";

    // Start-up phase 4: registers the instance Provide() makes as ICloudServicesService.
    static void Setup();
    // A new service whose initialisation has started. `cloudServices` none: the local ones,
    // which record in the user data folder.
    static std::shared_ptr<CloudServicesSystem> Provide(
        std::shared_ptr<cloud::ICloudServices> cloudServices = nullptr);

    explicit CloudServicesSystem(std::shared_ptr<cloud::ICloudServices> cloudServices);
    CloudServicesSystem(const CloudServicesSystem&) = delete;
    CloudServicesSystem& operator=(const CloudServicesSystem&) = delete;

    // Dispose() (at the first logout) removes the logout listener and the ICloudServicesService
    // entry when it still holds this service.

    // The locator the service was made in, while it is installed.
    services::ServiceLocator* OwningLocator() const { return Locator(); }
    // The initialisation (it never fails: a failure is logged).
    const tasks::Task<void>& Initialization() const { return _initialization; }
    const std::shared_ptr<cloud::ICloudServices>& CloudServices() const { return _cloudServices; }

private:
    void Initialize();
    tasks::Task<void> InitializeAsync();

    // Raises nothing locked and locks nothing.
    std::shared_ptr<cloud::ICloudServices> _cloudServices;
    tasks::Task<void> _initialization;
};

}  // namespace gorvane
