#pragma once
// How the pregame work reports a step that failed: on the shared error path, with a retry of
// that step, so the screen is never left waiting without a message.
#include <functional>
#include <string>

#include "Platform/Tasks/Task.h"

namespace gorvane {

// Raises ResponseErrorEvent with `message` and `retry` (a reconnect instead while signed in on
// a gone or expired session, or offline: see RetryFor). A server call that failed inside the
// step may already have opened the error popover without a retry; while that popover is still
// opening a second report would be lost, so this waits (a bounded number of frames) until it is
// open, and then the popover shows this report and its retry.
tasks::Task<void> ReportPregameFailure(std::string message, std::function<void()> retry);

}  // namespace gorvane
