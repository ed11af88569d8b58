#include "core/Core/BootstrapperSystem.h"

#include "Platform/Services/ServiceLocator.h"
#include "core/UI/IUIService.h"

namespace gorvane {

void BootstrapperSystem::LateSetup() {
    if (!services::GetService<IUIService>()) return;
    // A failure of the opening ends here and goes to the unobserved-failure log.
    OpenFirstScreenAsync().Forget();
}

tasks::Task<void> BootstrapperSystem::OpenFirstScreenAsync() {
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    co_await ui->OpenScreenAsync(_firstScreenData, true, LoadingType::Splash, false);
}

}  // namespace gorvane
