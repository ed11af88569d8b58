/*
 * Sends each line to two places: a shared spdlog logger on standard error, which filters by level
 * and can be switched off, and the Capture objects now alive, which record every line. Captures
 * enter one process-wide registry when built and leave it when destroyed. Where both locks are
 * taken, the registry's comes before a capture's own.
 */
#include "Platform/Log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace gorvane::log {
namespace {

// The mutex guards only the list of captures; the console switch is atomic, so Write tests it
// without the lock.
struct Registry {
    std::mutex mutex;
    std::vector<Capture*> captures;
    std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("gorvane");
    std::atomic<bool> consoleEnabled{true};

    Registry() {
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        console->set_level(spdlog::level::info);
    }
};

// Built at the first call; the language lets only one thread run that initialisation.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Write(Level level, std::string_view message) {
    Registry& registry = GetRegistry();
    if (registry.consoleEnabled.load(std::memory_order_relaxed)) {
        // The message goes in as an argument, not as the format, so braces in it are printed as
        // they are.
        registry.console->log(ToSpd(level), "{}", message);
    }
    std::lock_guard lock(registry.mutex);
    for (Capture* capture : registry.captures)
        capture->Append(level, message);
}

void SetConsoleLevel(Level level) {
    GetRegistry().console->set_level(ToSpd(level));
}
void SetConsoleEnabled(bool enabled) {
    GetRegistry().consoleEnabled = enabled;
}

Capture::Capture() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.captures.push_back(this);
}

// Takes the lock that Write holds while it appends, so no append can still be running on this
// object once it has left the list.
Capture::~Capture() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.captures, this);
}

void Capture::Append(Level level, std::string_view message) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(message)});
}

std::vector<Entry> Capture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

bool Capture::Contains(std::string_view needle) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.message.find(needle) != std::string::npos; });
}

bool Capture::Contains(Level level, std::string_view needle) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(needle) != std::string::npos;
    });
}

std::string Capture::Text() const {
    std::lock_guard lock(_mutex);
    std::string text;
    for (const Entry& e : _entries) {
        text += e.message;
        text += '\n';
    }
    return text;
}

void Capture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace gorvane::log
