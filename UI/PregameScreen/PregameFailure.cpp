#include "UI/PregameScreen/PregameFailure.h"

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Systems/UserDatabaseErrorReport.h"
#include "Platform/Device/Device.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Popovers/PopoverSystem.h"

namespace gorvane {

namespace {

// Frames to wait at most for an error popover that is opening.
constexpr int kOpeningFrameLimit = 600;

bool ErrorPopoverIsOpening(const PopoverSystem& popovers) {
    return !popovers.HasToOpenErrorPopover() && !popovers.ErrorPopoverScreen();
}

}  // namespace

tasks::Task<void> ReportPregameFailure(std::string message, std::function<void()> retry) {
    log::Error("Pregame: {}", message);
    auto popovers =
        std::dynamic_pointer_cast<PopoverSystem>(services::GetService<IPopoverService>());
    for (int frame = 0; popovers && ErrorPopoverIsOpening(*popovers) && frame < kOpeningFrameLimit;
         ++frame)
        co_await tasks::NextFrame();
    ResponseErrorEvent report;
    report.ErrorMessage = message;
    report.IsConnectedToInternet = device::IsInternetReachable();
    // Signed in, the expired-session rule of every report holds: a step retried on a gone or
    // expired session (or offline) would fail the same way for ever, so the retry reconnects.
    if (auto auth = services::GetService<IAuthenticationService>())
        retry = RetryFor(auth->FetchUserSession(), report.IsConnectedToInternet, std::move(retry));
    report.ErrorCallback = std::move(retry);
    services::Raise(report);
}

}  // namespace gorvane
