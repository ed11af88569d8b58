#pragma once
// Reading the recorders' event files back in tests, and a clock that ticks by hand.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Analytics/EventLog.h"

namespace gorvane::analytics::testing {

using Json = nlohmann::ordered_json;

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line of the file parsed on its own (a line that is not JSON fails the test's parse).
inline std::vector<Json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<Json> lines;
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

// 2024-05-01T12:00:00.000Z, advanced by hand.
class ManualClock {
public:
    ManualClock()
        : _now(std::make_shared<std::chrono::system_clock::time_point>(
              std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{12})) {}

    Clock AsClock() const {
        return [now = _now] { return *now; };
    }
    void Advance(std::chrono::milliseconds by) { *_now += by; }

private:
    std::shared_ptr<std::chrono::system_clock::time_point> _now;
};

}  // namespace gorvane::analytics::testing
