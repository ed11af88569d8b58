/*
 * Sends a message to the optional debug label as given and to the platform log with the prefix;
 * the enable flag silences information lines in both places.
 */
#include "Kavrin/Scripts/KavrinLogger.h"

#include "Platform/Log/Log.h"
#include "Platform/UI/Label.h"

namespace gorvane::kavrin {

namespace {
std::string Prefixed(std::string_view message) {
    std::string line(KavrinLogger::Prefix);
    line += message;
    return line;
}
}  // namespace

void KavrinLogger::Log(std::string_view message) const {
    if (!_enableLogging) {
        return;
    }
    WriteToScreen(message);
    log::Info(Prefixed(message));
}

void KavrinLogger::LogWarning(std::string_view message) const {
    WriteToScreen(message);
    log::Warning(Prefixed(message));
}

void KavrinLogger::LogError(std::string_view message) const {
    WriteToScreen(message);
    log::Error(Prefixed(message));
}

void KavrinLogger::WriteToScreen(std::string_view message) const {
    // With no label set the message still reaches the log, which the callers write separately.
    if (_debug) {
        _debug->SetText(std::string(message));
    }
}

}  // namespace gorvane::kavrin
