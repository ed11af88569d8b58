#include "Backend/Systems/CloudServicesSystem.h"

#include <exception>
#include <string>

#include "Backend/Events/SessionEvents.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"

namespace gorvane {

namespace {
constexpr const char* kClassName = "CloudServicesSystem";
}

void CloudServicesSystem::Setup() {
    std::shared_ptr<CloudServicesSystem> service = Provide();
    services::ServiceLocator* locator = services::ServiceLocator::Current();
    if (!locator)
        return;
    service->SetOwningLocator(locator);
    locator->Register<ICloudServicesService>(service);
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
    : _cloudServices(std::move(cloudServices)), _eventService(services::EventBus::Current()) {}

CloudServicesSystem::~CloudServicesSystem() = default;

void CloudServicesSystem::Initialize() {
    if (_eventService) {
        std::weak_ptr<CloudServicesSystem> weak = weak_from_this();
        _eventHandles.Add<AfterLogoutEvent>([weak](const AfterLogoutEvent&) {
            if (auto self = weak.lock())
                self->Dispose();
        });
    }
    _initialization = InitializeAsync();
}

services::EventBus* CloudServicesSystem::Bus() const {
    return services::EventBus::IfCurrent(_eventService);
}

tasks::Task<void> CloudServicesSystem::InitializeAsync() {
    try {
        // Named, not a temporary of the co_await expression: GCC 12 destroys those twice.
        tasks::Task<void> initialization =
            _cloudServices->InitializeAsync(std::string(k_Environment));
        co_await initialization;
        log::Info("{}: Congratulations!\nThe cloud services have been initialized successfully.",
                  kClassName);
        const int consent = prefs::Preferences::Instance()->GetInt(ConsentGivenKey, 0);
        if (consent != 0) {
            if (services::EventBus* bus = Bus())
                bus->Invoke(AfterCloudServicesEvent{});
        }
    } catch (const std::exception& e) {
        log::Error("{}: The cloud services failed to initialize with error: {}.", kClassName,
                   e.what());
    }
}

void CloudServicesSystem::Dispose() {
    _eventHandles.RemoveAll();
    if (_owningLocator && services::ServiceLocator::Current() == _owningLocator)
        _owningLocator->ClearIfMine<ICloudServicesService>(this);
}

}  // namespace gorvane
