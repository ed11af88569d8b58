#pragma once
// The shared error report of the services that call the game server for the player's data and
// the catalogue: ResponseErrorEvent (shown by the error popover, whose closing runs the retry)
// and an upload of the message for the developers.
//
// When the session is missing or expired, or the device has no internet, the retry becomes a
// reconnect request (ReconnectEvent, answered by the authentication service) whatever retry
// the caller gave. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/GameServer/Fwd.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Try.h"

namespace gorvane {

struct ErrorReportOptions {
    // The bus to raise on, as the reporting service's Bus() gives it (the running world's, or
    // none: nothing is raised), and the key to raise with.
    services::EventBus* bus = nullptr;
    const services::EventKey* key = nullptr;
    // The reporting service's session (none counts as gone).
    std::shared_ptr<gameserver::ISession> session;
};

// Logs `errorMessage` behind `logPrefix` (information level), raises ResponseErrorEvent with
// the connection state and the retry, and starts IAuthenticationService::SaveErrorLogsAsync
// with the message without waiting for it.
void ReportResponseError(const ErrorReportOptions& options, const std::string& logPrefix,
                         const std::string& errorMessage, std::function<void()> callback);

// The retry a report offers: a reconnect request when `session` is missing or expired or the
// device is offline, whatever `callback` was; else `callback`. Every report of a failed call
// goes through it (this one and the pregame screen's).
std::function<void()> RetryFor(const std::shared_ptr<gameserver::ISession>& session, bool connected,
                               std::function<void()> callback);

// Raises ReconnectEvent on the running world's bus (nothing without one).
void RaiseReconnectRequest();

// How a failed call's report words a failure that is not a std::exception:
// `tasks::ErrorText(failure, kUnknownError)` is a caught failure's message.
inline constexpr std::string_view kUnknownError = "Unknown error";

}  // namespace gorvane
