#pragma once
// The client's debug log: three levels, thread-safe, capturable in tests.
// Never log a credential, token or password.
#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::log {

enum class Level { Info = 0, Warning = 1, Error = 2 };

void Write(Level level, std::string_view message);

inline void Info(std::string_view message) {
    Write(Level::Info, message);
}
inline void Warning(std::string_view message) {
    Write(Level::Warning, message);
}
inline void Error(std::string_view message) {
    Write(Level::Error, message);
}

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Lowest level written to the console (standard error). Captures see all.
void SetConsoleLevel(Level level);
// Turns console output off entirely (captures still see every line).
void SetConsoleEnabled(bool enabled);

struct Entry {
    Level level;
    std::string message;
};

// While alive, records every line written from any thread.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Entry> Entries() const;
    // True when some line contains `needle`.
    bool Contains(std::string_view needle) const;
    // True when some line at `level` contains `needle`.
    bool Contains(Level level, std::string_view needle) const;
    // Every line joined with new lines.
    std::string Text() const;
    void Clear();

private:
    friend void Write(Level, std::string_view);
    void Append(Level level, std::string_view message);
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

}  // namespace gorvane::log
