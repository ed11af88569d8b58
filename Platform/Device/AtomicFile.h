#pragma once
// Whole-file reads and writes for the client's small local files (preferences, credentials,
// device id). A write replaces the file atomically: a reader, or the next start after a crash,
// sees either the old or the new contents, never a part.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace gorvane::device {

enum class WriteMode {
    // Replace the file when it exists.
    Replace,
    // Create the file only when none exists; an existing file is left alone and the result is
    // std::errc::file_exists.
    CreateOnly,
};

// Writes `contents` to a temporary file beside `file` (created with `permissions`), flushes it to
// the disk, moves it into place and flushes the folder. On any failure the temporary file is
// removed, `file` is left as it was and the error is returned; an empty error means success.
std::error_code WriteFileAtomically(
    const std::filesystem::path& file, std::string_view contents,
    std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write,
    WriteMode mode = WriteMode::Replace);

// Removes the temporary files (".<name>.tmp-XXXXXX") that writes interrupted by a crash or a
// kill left in `folder` and its subfolders (three levels down), when they are older than
// `minimumAge` (a write in progress in another client is never that old). Gives how many were
// removed; what cannot be removed is left and logged.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                                      std::chrono::seconds minimumAge = std::chrono::seconds(60));

// Opens `file` for reading when it is a regular file, without ever blocking (a FIFO in its
// place does not wait for a writer): the descriptor (the caller closes it), or -1 with `error`
// set (std::errc::is_a_directory for a folder, std::errc::invalid_argument for anything else
// that is not a regular file).
int OpenRegularFile(const std::filesystem::path& file, std::error_code& error);

// The whole file; none when it is missing or cannot be read (`error` then says why; a missing
// file gives std::errc::no_such_file_or_directory). Anything but a regular file (a folder, a
// FIFO, a device) cannot be read, and opening it never blocks.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         std::error_code* error = nullptr);

}  // namespace gorvane::device
