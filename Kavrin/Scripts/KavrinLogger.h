#pragma once
// The wallet client's log: information lines only while logging is on, warnings and errors
// always, each with the "KavrinSDK: " prefix; the last line written also shows on the debug
// label when one is set. Never given a token.
#include <memory>
#include <string>
#include <string_view>

namespace gorvane::ui {
class Label;
}

namespace gorvane::kavrin {

class KavrinLogger {
public:
    static constexpr std::string_view Prefix = "KavrinSDK: ";

    KavrinLogger(bool enableLogging, std::shared_ptr<ui::Label> debug)
        : _enableLogging(enableLogging), _debug(std::move(debug)) {}

    void Log(std::string_view message) const;
    void LogWarning(std::string_view message) const;
    void LogError(std::string_view message) const;
    void WriteToScreen(std::string_view message) const;

private:
    bool _enableLogging;
    std::shared_ptr<ui::Label> _debug;
};

}  // namespace gorvane::kavrin
