#pragma once
// The log of unobserved task failures: a failure inside a task that nobody
// awaits goes here (an error line in the debug log) and nowhere else.
#include <cstddef>
#include <functional>
#include <string>

namespace gorvane::tasks {

std::size_t UnobservedFailureCount();
// Called with the failure's message after it is logged (tests watch it).
void SetUnobservedFailureHook(std::function<void(const std::string&)> hook);

}  // namespace gorvane::tasks
