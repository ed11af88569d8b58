/*
 * Turns one failed server call into a log line, an error event and an uploaded message, in that
 * order. ReportResponseError reads the connection state once, so the retry RetryFor picks and the
 * flag in the event agree. The fallback retry captures nothing: RaiseReconnectRequest looks up the
 * current bus when the retry runs, not when the report is made.
 */
#include "Backend/Systems/UserDatabaseErrorReport.h"

#include <utility>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void RaiseReconnectRequest() {
    if (services::EventBus* bus = services::EventBus::Current())
        bus->Invoke(ReconnectEvent{});
}

std::function<void()> RetryFor(const std::shared_ptr<gameserver::ISession>& session, bool connected,
                               std::function<void()> callback) {
    if (!session || session->IsExpired() || !connected)
        return [] { RaiseReconnectRequest(); };
    return callback;
}

void ReportResponseError(const ErrorReportOptions& options, const std::string& logPrefix,
                         const std::string& errorMessage, std::function<void()> callback) {
    log::Info(logPrefix + errorMessage);

    const bool connected = device::IsInternetReachable();
    callback = RetryFor(options.session, connected, std::move(callback));

    if (options.bus) {
        ResponseErrorEvent report;
        report.ErrorMessage = errorMessage;
        report.IsConnectedToInternet = connected;
        report.ErrorCallback = std::move(callback);
        options.bus->Invoke(report, options.key);
    }

    // The upload does not depend on options.bus, and is skipped when the lookup gives no service.
    if (auto auth = services::GetService<IAuthenticationService>())
        auth->SaveErrorLogsAsync(errorMessage).Forget();
}

}  // namespace gorvane
