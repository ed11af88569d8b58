#pragma once
// The folder where the client keeps its own files on this device (preferences, credentials,
// the device id).
#include <filesystem>
#include <functional>
#include <optional>

namespace gorvane::device {

// The user's data folder for the client, created (mode 0700) on first use. In order:
// GORVANE_USER_DATA; $XDG_DATA_HOME/gorvane; ~/.local/share/gorvane. An override set with
// SetUserDataFolderOverride wins over all of them. The folder is resolved once and kept until the
// override changes. Resolving it removes the stale temporary files of interrupted atomic writes
// in it (RemoveStaleTemporaryFiles). When it cannot be created a warning is logged and the path is
// still returned (writes into it then fail and say so).
std::filesystem::path UserDataFolder();

// Points the client at another data folder (tests use a temporary folder). Created on first use
// like the default one.
void SetUserDataFolderOverride(std::filesystem::path folder);
// Back to the environment's folder; the environment is read again.
void ClearUserDataFolderOverride();
// The folder set by SetUserDataFolderOverride, if any.
std::optional<std::filesystem::path> UserDataFolderOverride();

// Reads an environment variable; none (nullptr) when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The folder the rules above give for the environment `lookup` describes, without creating it.
// An empty or relative XDG_DATA_HOME is ignored; a relative GORVANE_USER_DATA is taken from the
// current folder. `home` is used when HOME is not set (the account's home folder).
std::filesystem::path ResolveUserDataFolder(const EnvironmentLookup& lookup,
                                            const std::filesystem::path& home = {});

}  // namespace gorvane::device
