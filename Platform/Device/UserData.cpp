/*
 * Resolves the client's data folder once, creates it and caches the path in one process-wide state
 * guarded by a mutex. UserDataFolder takes the override if there is one, else passes the real
 * environment to ResolveUserDataFolder, which touches no shared state, and falls back to the
 * current folder when that returns nothing. Setting or clearing the override drops the cached
 * path, so the next UserDataFolder call resolves, creates and sweeps again.
 */
#include "Platform/Device/UserData.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Device/AtomicFile.h"
#include "Platform/Log/Log.h"

namespace gorvane::device {
namespace {

struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> override;
    // Empty until UserDataFolder has finished once for the present override.
    std::optional<std::filesystem::path> resolved;
};

// A local static is built on the first call, so the state is ready even when another file's static
// initializer asks for the folder.
State& GetState() {
    static State state;
    return state;
}

std::filesystem::path AccountHome() {
    // sysconf returns -1 when the system states no limit; 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
    // tested. The strings of the entry live in `buffer`, so the path must be copied out before
    // this function returns.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

// Creates the parents as usual and the folder itself readable only by the user.
void CreateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    // A failure here is not reported by itself: the mkdir below then fails too and logs the
    // reason.
    std::filesystem::create_directories(folder.parent_path(), error);
    // mkdir takes the mode at creation, which create_directories cannot do. EEXIST is accepted
    // because another process can create the folder after the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        log::Warning("user data folder {} could not be created: {}", folder.string(),
                     std::strerror(errno));
    }
}

}  // namespace

std::filesystem::path ResolveUserDataFolder(const EnvironmentLookup& lookup,
                                            const std::filesystem::path& home) {
    // An unset variable, an empty one and a missing lookup all come out as empty text, so the
    // rules below treat them alike.
    auto value = [&](const char* name) -> std::string {
        const char* text = lookup ? lookup(name) : nullptr;
        return text ? std::string(text) : std::string();
    };
    std::string own = value("GORVANE_USER_DATA");
    if (!own.empty()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(own, error);
        // With /srv as the current folder, "data/../store" becomes /srv/store. If the current
        // folder cannot be read, the path is used as given.
        return (error ? std::filesystem::path(own) : absolute).lexically_normal();
    }
    std::filesystem::path xdg = value("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute())
        return (xdg / "gorvane").lexically_normal();

    std::filesystem::path homeFolder = value("HOME");
    if (homeFolder.empty())
        homeFolder = home;
    // An empty result tells the caller that no home is known; the fallback is its choice.
    if (homeFolder.empty())
        return {};
    return (homeFolder / ".local" / "share" / "gorvane").lexically_normal();
}

std::filesystem::path UserDataFolder() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (state.resolved)
        return *state.resolved;

    std::filesystem::path folder;
    if (state.override) {
        folder = *state.override;
    } else {
        // The account's home (a query of the password database) only matters without HOME.
        const char* home = std::getenv("HOME");
        folder = ResolveUserDataFolder(
            [](const char* name) { return std::getenv(name); },
            home != nullptr && *home != '\0' ? std::filesystem::path() : AccountHome());
        if (folder.empty()) {
            std::error_code error;
            // If the current folder cannot be read either, this leaves the relative path
            // ".gorvane".
            folder = std::filesystem::current_path(error) / ".gorvane";
            log::Warning("no home folder is known; keeping user data in {}", folder.string());
        }
    }
    // Still under the lock, so a second thread waits until the folder has been created and swept.
    CreateFolder(folder);
    // A write a crash or a kill interrupted left its temporary file behind.
    RemoveStaleTemporaryFiles(folder);
    // Kept even when creation failed, so the warning is not repeated on each call.
    state.resolved = folder;
    return folder;
}

void SetUserDataFolderOverride(std::filesystem::path folder) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.override = std::move(folder);
    state.resolved.reset();
}

void ClearUserDataFolderOverride() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.override.reset();
    state.resolved.reset();
}

std::optional<std::filesystem::path> UserDataFolderOverride() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.override;
}

}  // namespace gorvane::device
