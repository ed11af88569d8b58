/*
 * Ties cloud start-up to the service scope: Setup registers what Provide builds, and Provide
 * starts the initialisation before it returns. The coroutine's task stays in _initialization,
 * where callers can await it. Success leads on to the consent check, an exception to the log.
 */
#include "Backend/Systems/CloudServicesSystem.h"

#include <exception>
#include <string>

#include "Backend/Events/SessionEvents.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"

namespace gorvane {

namespace {
constexpr const char* kClassName = "CloudServicesSystem";

// The service is made at start-up and goes at the first logout.
struct UntilLogout {
    using Ends = services::EventList<AfterLogoutEvent>;
};
}  // namespace

void CloudServicesSystem::Setup() {
    Provide()->RegisterAs<ICloudServicesService>();
}

std::shared_ptr<CloudServicesSystem> CloudServicesSystem::Provide(
    std::shared_ptr<cloud::ICloudServices> cloudServices) {
    if (!cloudServices)
        cloudServices = cloud::LocalCloudServices::CreateLocal();
    auto service = std::make_shared<CloudServicesSystem>(std::move(cloudServices));
    service->Initialize();
    return service;
}

CloudServicesSystem::CloudServicesSystem(std::shared_ptr<cloud::ICloudServices> cloudServices)
    : _cloudServices(std::move(cloudServices)) {}

void CloudServicesSystem::Initialize() {
    // The scope end and the slot come first, so both are in place before the coroutine can reach
    // the bus.
    EndWith<UntilLogout>();
    ClaimSlot<ICloudServicesService>();
    _initialization = InitializeAsync();
}

tasks::Task<void> CloudServicesSystem::InitializeAsync() {
    try {
        // Named, not a temporary of the co_await expression: GCC 12 destroys those twice.
        tasks::Task<void> initialization =
            _cloudServices->InitializeAsync(std::string(k_Environment));
        co_await initialization;
        log::Info("{}: Congratulations!\nThe cloud services have been initialized successfully.",
                  kClassName);
        // An absent preference reads as the default 0 and raises nothing; a stored 1 raises the
        // event.
        const int consent = prefs::Preferences::Instance()->GetInt(ConsentGivenKey, 0);
        if (consent != 0) {
            if (services::EventBus* bus = Bus())
                bus->Invoke(AfterCloudServicesEvent{});
        }
    } catch (const std::exception& e) {
        // The try block also spans the preference read and the event, so a std::exception escaping
        // either is logged here too.
        log::Error("{}: The cloud services failed to initialize with error: {}.", kClassName,
                   e.what());
    }
}

}  // namespace gorvane
