/*
 * Small file helpers for the preferences and secure store tests, built on the device file
 * functions.
 */
#pragma once
#include <filesystem>
#include <set>
#include <string>

#include "Platform/Device/AtomicFile.h"

namespace gorvane::prefs::testing {

// Lists one level, folders included, so a leftover temporary file shows up in a comparison.
inline std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline std::string Read(const std::filesystem::path& file) {
    // An unreadable file gives a marker text, so a comparison fails instead of an exception ending
    // the test.
    return device::ReadWholeFile(file).value_or("<unreadable>");
}

inline void Write(const std::filesystem::path& file, const std::string& contents) {
    // A true result means failure here.
    if (device::WriteFileAtomically(file, contents))
        throw std::runtime_error("write failed");
}

// True when any file in the folder holds `needle` anywhere in its bytes.
inline bool AnyFileContains(const std::filesystem::path& folder, const std::string& needle) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && Read(entry.path()).find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace gorvane::prefs::testing
