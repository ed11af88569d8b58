/*
 * Runs the atomic write, the whole-file read and the sweep of leftovers against a real file
 * system, with a fresh temporary folder for each test. A test calls one of them and then compares
 * contents, permission bits or the folder's set of names, where a stray temporary file would show
 * as an extra name. WriteFileAtomically returns an error code, so ASSERT_FALSE on it means the
 * write worked, while a false result of ReadWholeFile means the read failed.
 */
#include "Platform/Device/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "TempFolder.h"

namespace gorvane::device {
namespace {

using testing::PermissionsOf;
using testing::TempFolder;
namespace fs = std::filesystem;

TEST(AtomicFileTest, WritesAndReplacesWholeFilesWithTheirPermissions) {
    TempFolder folder;
    const fs::path file = folder.Path() / "data.json";
    ASSERT_FALSE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(ReadWholeFile(file), "first");
    EXPECT_EQ(PermissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);

    // The length 13 is 6 for "second", 1 for the zero byte and 6 for "binary". Without it the
    // string would end at the zero, and the test would not show that binary contents survive.
    ASSERT_FALSE(
        WriteFileAtomically(file, std::string("second\0binary", 13), fs::perms::owner_all));
    EXPECT_EQ(ReadWholeFile(file), std::string("second\0binary", 13));
    EXPECT_EQ(PermissionsOf(file), fs::perms::owner_all);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"data.json"});
}

TEST(AtomicFileTest, CreateOnlyLeavesAnExistingFileAlone) {
    TempFolder folder;
    const fs::path file = folder.Path() / "id";
    ASSERT_FALSE(WriteFileAtomically(file, "one", fs::perms::owner_read | fs::perms::owner_write,
                                     WriteMode::CreateOnly));
    // The refused write must also clean up after itself, which the check of the folder's entries
    // below covers.
    EXPECT_EQ(WriteFileAtomically(file, "two", fs::perms::owner_read | fs::perms::owner_write,
                                  WriteMode::CreateOnly),
              std::errc::file_exists);
    EXPECT_EQ(ReadWholeFile(file), "one");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"id"});
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    const fs::path file = folder.Path() / "prefs.json";
    const std::string old = "{\"values\":{}}";
    ASSERT_FALSE(WriteFileAtomically(file, old));

    // The disk fills up half-way through the new contents.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Just the soft limit is lowered: an unprivileged process may raise it again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes run past the limit of 4096, so the write fails part of the way. With SIGXFSZ
    // ignored this comes back as an error instead of ending the process. The result is judged
    // after the limit, which holds for the whole process, is back.
    std::error_code error = WriteFileAtomically(file, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"prefs.json"});
}

TEST(AtomicFileTest, FailuresAreReportedNotThrown) {
    TempFolder folder;
    // The target is a folder: the move fails.
    fs::create_directory(folder.Path() / "taken");
    // Makes the folder non-empty, so it cannot be replaced as an empty one could.
    std::ofstream(folder.Path() / "taken" / "inside") << "x";
    EXPECT_TRUE(WriteFileAtomically(folder.Path() / "taken", "data"));
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"taken"});
    // The folder is missing.
    EXPECT_TRUE(WriteFileAtomically(folder.Path() / "missing" / "file", "data"));

    std::error_code error;
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "absent", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "taken", &error));
    EXPECT_TRUE(error);
}

TEST(AtomicFileTest, AFifoInAFilesPlaceIsUnreadableAndDoesNotBlock) {
    TempFolder folder;
    const fs::path fifo = folder.Path() / "prefs.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::error_code error;
    EXPECT_FALSE(ReadWholeFile(fifo, &error));  // a blocking open would wait here for a writer
    EXPECT_TRUE(error);
    // The error must differ from that of an absent file: DeviceUniqueIdentifier makes a new id
    // when the file is missing but leaves an unreadable one in place.
    EXPECT_NE(error, std::errc::no_such_file_or_directory);
}

// What an interrupted write left (a temporary file older than a write takes) goes at the next
// start, in the data folder and its subfolders; a write that may still be under way, a file of
// another name and the files themselves stay.
TEST(AtomicFileTest, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "cache" / "content");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    struct Entry {
        fs::path path;
        bool stale;
        bool removed;
    };
    // The last three rows each miss one condition: no temporary name at all, five characters after
    // "tmp-" instead of six, and no leading dot. All three are old, so their names alone must save
    // them.
    const Entry entries[] = {
        {folder.Path() / ".prefs.json.tmp-a1B2c3", true, true},
        {folder.Path() / "cache" / "content" / ".catalog.json.tmp-Zz9yX8", true, true},
        {folder.Path() / ".device_id.tmp-q7w8e9", false, false},  // a write under way
        {folder.Path() / "prefs.json", true, false},
        {folder.Path() / ".prefs.json.tmp-short", true, false},
        {folder.Path() / "prefs.json.tmp-a1B2c3", true, false},
    };
    for (const Entry& entry : entries) {
        std::ofstream(entry.path) << "x";
        if (entry.stale)
            fs::last_write_time(entry.path, old);
    }
    // The count covers the whole tree: one file at the top and one two levels down.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path()), 2u);
    for (const Entry& entry : entries)
        EXPECT_EQ(fs::exists(entry.path), !entry.removed) << entry.path;
}

}  // namespace
}  // namespace gorvane::device
