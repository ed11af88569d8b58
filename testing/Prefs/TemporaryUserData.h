#pragma once
// For tests: while alive, the user data folder is a fresh temporary folder, so the process-wide
// preferences, secure store and device id start empty there and never touch the real one.
// On destruction the process-wide instances and device facts are reset, the earlier folder
// override (if any) is restored and the folder is removed. Nestable.
#include <filesystem>
#include <optional>

namespace gorvane::prefs {

class TemporaryUserData {
public:
    TemporaryUserData();
    ~TemporaryUserData();
    TemporaryUserData(const TemporaryUserData&) = delete;
    TemporaryUserData& operator=(const TemporaryUserData&) = delete;

    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
    std::optional<std::filesystem::path> _previous;
};

}  // namespace gorvane::prefs
