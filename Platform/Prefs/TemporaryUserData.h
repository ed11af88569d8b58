#pragma once
// For tests: while alive, the user data folder is a fresh temporary folder, so the process-wide
// preferences, secure store and device id start empty there and never touch the real one.
// On destruction the process-wide instances and device facts are reset, the folder override is
// cleared and the folder is removed. Not nestable.
#include <filesystem>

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
};

}  // namespace gorvane::prefs
