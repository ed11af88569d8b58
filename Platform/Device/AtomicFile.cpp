/*
 * Writes a file by filling a hidden temporary beside it, syncing that, and then renaming or
 * hard-linking it to the final name; it also sweeps up leftover temporaries and reads regular
 * files whole. System call failures are carried back as error codes built from errno. The name
 * pattern in WriteFileAtomically and the test in IsTemporaryName must change together, or
 * leftovers would no longer be recognised.
 */
#include "Platform/Device/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "Platform/Log/Log.h"

namespace gorvane::device {
namespace {

// Call it straight after the failing call, before anything else can change errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Writes all of `data`, retrying after interruptions and short writes.
std::error_code WriteAll(int fd, std::string_view data) {
    // A short write leaves the rest for the next turn: if 4 of 10 bytes go out, the view shrinks
    // to the last 6. Empty data succeeds without a write.
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// Flushes the folder entry of a rename or link so that it survives a power loss.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name such as "prefs" has an empty parent path, which means the current folder.
    // Failures are ignored, as the file already stands under its final name by now.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::error_code WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                                    std::filesystem::perms permissions, WriteMode mode) {
    const std::filesystem::path folder = file.parent_path();
    // The temporary must share the target's folder, because rename and link do not work across
    // file systems. "prefs" gives ".prefs.tmp-XXXXXX".
    std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    // mkostemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return LastError();
    const std::filesystem::path temporary(name.data());

    // The error is built before the body runs, so close and unlink cannot spoil it. `fd` is
    // captured by reference, so setting it to -1 prevents a second close.
    auto fail = [&](std::error_code error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    };

    // Unlike a mode given at creation, fchmod is not reduced by the umask.
    if (::fchmod(fd, static_cast<mode_t>(permissions)) != 0)
        return fail(LastError());
    if (std::error_code error = WriteAll(fd, contents))
        return fail(error);
    // The data must be on the disk before the name points to it; otherwise a power loss could
    // leave the new name with missing contents.
    if (::fsync(fd) != 0)
        return fail(LastError());
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(LastError());

    // After link the file has two names, so the temporary one is removed; rename leaves just the
    // final one.
    if (mode == WriteMode::CreateOnly) {
        // link() refuses an existing target, so of two writers only one creates the file.
        if (::link(temporary.c_str(), file.c_str()) != 0)
            return fail(LastError());
        ::unlink(temporary.c_str());
    } else if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return fail(LastError());
    }
    SyncFolder(folder);
    return {};
}

namespace {

// ".<name>.tmp-XXXXXX", as WriteFileAtomically names its temporary files.
bool IsTemporaryName(const std::string& name) {
    constexpr std::string_view marker = ".tmp-";
    // The shortest match has 13 characters, as in ".a.tmp-Ab12Cd": the dot, one character of name,
    // the marker and six random ones. This also keeps the subtraction below from wrapping.
    if (name.size() < 1 + 1 + marker.size() + 6 || name.front() != '.')
        return false;
    const std::size_t at = name.size() - 6 - marker.size();
    if (std::string_view(name).substr(at, marker.size()) != marker)
        return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

}  // namespace

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                                      std::chrono::seconds minimumAge) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    const auto now = fs::file_time_type::clock::now();
    // An error while walking ends the loop, and what was removed so far is still counted.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Entries directly in `folder` have depth 0, so files down to depth 3 are examined but
        // folders at depth 3 are not entered.
        if (it.depth() >= 3)
            it.disable_recursion_pending();
        std::error_code entryError;
        // is_regular_file follows links, so links need their own test to be left alone.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError) ||
            !IsTemporaryName(it->path().filename().string()))
            continue;
        const auto written = it->last_write_time(entryError);
        // `now` is taken once before the walk, so a file written during it has a negative age and
        // is kept.
        if (entryError || now - written < minimumAge)
            continue;
        // A file that someone else removed first gives false without an error, and is neither
        // counted nor logged.
        if (fs::remove(it->path(), entryError)) {
            ++removed;
        } else if (entryError) {
            log::Warning("a stale temporary file {} could not be removed: {}", it->path().string(),
                         entryError.message());
        }
    }
    if (removed > 0)
        log::Info("removed {} temporary file(s) of interrupted writes in {}", removed,
                  folder.string());
    return removed;
}

int OpenRegularFile(const std::filesystem::path& file, std::error_code& error) {
    // Non-blocking, so that a FIFO in the file's place does not wait for a writer; a regular
    // file reads the same either way.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return -1;
    }
    struct stat info {};
    // Testing the open descriptor, not the path, ensures that the file checked is the one the
    // caller reads.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                      : std::make_error_code(std::errc::invalid_argument);
        ::close(fd);
        return -1;
    }
    error.clear();
    return fd;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         std::error_code* error) {
    auto failed = [&](std::error_code code) -> std::optional<std::string> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    std::error_code opened;
    int fd = OpenRegularFile(file, opened);
    if (fd < 0)
        return failed(opened);

    std::string contents;
    char buffer[16384];
    // Reads until the end is reported instead of relying on a size, so a file that grows meanwhile
    // is still followed to its end.
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close, which may change errno.
            std::error_code code = LastError();
            ::close(fd);
            return failed(code);
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (error)
        error->clear();
    return contents;
}

}  // namespace gorvane::device
