/*
 * Checks where user data goes, how the device id is made, stored and recovered, and how the device
 * facts are overridden. The state behind these functions is shared by the whole process, so the
 * fixture resets it around each test and points the data folder into a temporary one.
 * ResetDeviceFacts plays the part of a new run: what was held in memory goes, the stored file
 * stays. The id tests therefore put a file in place, reset, ask for the id and then look at both
 * the answer and the file.
 */
#include "Platform/Device/Device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"
#include "TempFolder.h"

namespace gorvane::device {
namespace {

using testing::PermissionsOf;
using testing::TempFolder;
namespace fs = std::filesystem;

// Each test gets its own user data folder and the real device facts.
class DeviceTest : public ::testing::Test {
protected:
    // The "data" folder is named here but not created, so a test that prepares a file in it must
    // create the folder first.
    void SetUp() override {
        ResetDeviceFacts();
        SetUserDataFolderOverride(_folder.Path() / "data");
    }
    // The override would otherwise still point into this test's folder, which is removed when the
    // fixture is destroyed.
    void TearDown() override {
        ResetDeviceFacts();
        ClearUserDataFolderOverride();
    }
    fs::path Data() const { return _folder.Path() / "data"; }

    TempFolder _folder;
};

TEST(UserDataFolderTest, ResolvesFromTheEnvironment) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        fs::path home;
        fs::path expected;
    };
    // The rows go down the order of precedence. The program's own variable is used as it stands,
    // while "gorvane" is appended to the XDG folder. An empty value counts as unset, and a
    // relative XDG path is passed over in favour of HOME. The home argument serves when HOME is
    // missing, and with nothing to go by the result is an empty path.
    const Case cases[] = {
        {{{"GORVANE_USER_DATA", "/own"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, {}, "/own"},
        {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, {}, "/xdg/gorvane"},
        {{{"GORVANE_USER_DATA", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         {},
         "/h/.local/share/gorvane"},
        {{{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", "/h/"}}, {}, "/h/.local/share/gorvane"},
        {{}, "/account", "/account/.local/share/gorvane"},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        // Follows the manner of getenv: null means unset. The returned pointer stays valid because
        // it points into the case's own map, which outlives the call.
        EnvironmentLookup lookup = [&](const char* name) -> const char* {
            auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(ResolveUserDataFolder(lookup, c.home), c.expected) << c.expected;
    }
    EnvironmentLookup relative = [](const char* name) -> const char* {
        return std::string_view(name) == "GORVANE_USER_DATA" ? "some/data" : nullptr;
    };
    // A relative path in the program's own variable is accepted, unlike one in XDG_DATA_HOME, and
    // is made absolute against the current folder.
    EXPECT_EQ(ResolveUserDataFolder(relative),
              (fs::current_path() / "some/data").lexically_normal());
}

TEST_F(DeviceTest, UserDataFolderIsCreatedPrivateOnFirstUse) {
    SetUserDataFolderOverride(_folder.Path() / "deep" / "data");
    // Setting the override touches nothing on disk; the call of UserDataFolder creates both
    // missing levels.
    EXPECT_FALSE(fs::exists(_folder.Path() / "deep"));
    const fs::path folder = UserDataFolder();
    EXPECT_EQ(folder, _folder.Path() / "deep" / "data");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(PermissionsOf(folder), fs::perms::owner_all);
}

TEST_F(DeviceTest, UniqueIdentifierIsRandomStoredAndStable) {
    const std::string id = DeviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(DeviceUniqueIdentifier(), id);
    EXPECT_EQ(PermissionsOf(Data() / "device_id"), fs::perms::owner_read | fs::perms::owner_write);

    // A new run reads the stored id.
    ResetDeviceFacts();
    EXPECT_EQ(DeviceUniqueIdentifier(), id);

    // Another device (data folder) has another id.
    SetUserDataFolderOverride(_folder.Path() / "other");
    // No reset comes between the change of folder and this call, so the id held in memory must not
    // outlive the folder it came from. Going back to the first folder below has to find the first
    // id again.
    const std::string other = DeviceUniqueIdentifier();
    EXPECT_NE(other, id);
    SetUserDataFolderOverride(Data());
    EXPECT_EQ(DeviceUniqueIdentifier(), id);
}

TEST_F(DeviceTest, UniqueIdentifierKeepsAnEarlierIdAndReplacesADamagedOne) {
    fs::create_directories(Data());
    // Surrounding blanks and the line end are not part of the id, so this file yields
    // "Earlier-Id_1234".
    ASSERT_FALSE(WriteFileAtomically(Data() / "device_id", "  Earlier-Id_1234\n"));
    EXPECT_EQ(DeviceUniqueIdentifier(), "Earlier-Id_1234");

    ResetDeviceFacts();
    // The hex escape ends before the g, so the file holds a control byte followed by "garbage!".
    // Neither that byte nor the exclamation mark occurs in the ids that are kept.
    ASSERT_FALSE(WriteFileAtomically(Data() / "device_id", "\x01garbage!"));
    const std::string id = DeviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(ReadWholeFile(Data() / "device_id"), id + "\n");
}

// An id this client wrote (32 hex digits) or a whole UUID is kept; a cut-off or lengthened copy
// of either fails the format check and is replaced, and the replacement is logged.
TEST_F(DeviceTest, AnIdFailingItsFormatCheckIsReplacedAndLogged) {
    fs::create_directories(Data());
    const std::string mine = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string stored;
        bool kept;
    };
    // The cut-off copy has 18 digits and the lengthened one 33, instead of 32. The last row still
    // has the 36 characters of a UUID, but its groups are 9-3-4-4-12 rather than 8-4-4-4-12, so a
    // check of the length alone would let it through. An id of another form, such as
    // "Earlier-Id_1234", is kept, and upper case stays as it was stored.
    const Case cases[] = {
        {mine, true},
        {"5F0C8E9A-3B2D-4C71-9E6A-1D2B3C4D5E6F", true},
        {"Earlier-Id_1234", true},
        {mine.substr(0, 18), false},
        {mine + "0", false},
        {"5f0c8e9a-3b2d-4c71-9e6a", false},
        {"5f0c8e9a3-b2d-4c71-9e6a-1d2b3c4d5e6f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetDeviceFacts();
        ASSERT_FALSE(WriteFileAtomically(Data() / "device_id", c.stored + "\n"));
        log::Capture logs;
        const std::string id = DeviceUniqueIdentifier();
        // One comparison covers both outcomes: a kept id must equal the stored text and a replaced
        // one must differ from it.
        EXPECT_EQ(id == c.stored, c.kept) << id;
        EXPECT_EQ(logs.Contains("failed its format check"), !c.kept);
        if (!c.kept) {
            EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
            EXPECT_EQ(ReadWholeFile(Data() / "device_id"), id + "\n");
        }
    }
}

TEST_F(DeviceTest, AnUnreadableIdFileIsLeftAloneAndTheIdIsUnavailableForTheRun) {
    fs::create_directories(Data());
    const fs::path file = Data() / "device_id";
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(file); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"no permission",
         [&] {
             // The contents are a valid id, so the missing permission is the one reason for the
             // read to fail.
             ASSERT_FALSE(WriteFileAtomically(file, "Earlier-Id_1234\n"));
             fs::permissions(file, fs::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name) == "no permission" && ::geteuid() == 0)
            continue;  // permissions do not stop root
        ResetDeviceFacts();
        SetUserDataFolderOverride(Data());
        // Clears what the row before left under the same name; creating a folder or a FIFO would
        // fail if the name were still taken.
        fs::remove_all(file);
        c.damage();
        // Looks at the entry without opening it, which works for a FIFO and for a file without
        // permissions. The same type afterwards shows that no regular file was put in the place of
        // the folder or the FIFO.
        const auto type = fs::symlink_status(file).type();
        log::Capture logs;
        EXPECT_EQ(DeviceUniqueIdentifier(), "");
        // The second call must not fall back to a fresh id: for this run the answer stays empty.
        EXPECT_EQ(DeviceUniqueIdentifier(), "");
        EXPECT_TRUE(logs.Contains(log::Level::Error, "device id is unavailable"));
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        std::error_code ignored;
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
    }

    // Once the file reads again, its id is back.
    fs::remove_all(file);
    ASSERT_FALSE(WriteFileAtomically(file, "Earlier-Id_1234\n"));
    ResetDeviceFacts();
    EXPECT_EQ(DeviceUniqueIdentifier(), "Earlier-Id_1234");
}

TEST_F(DeviceTest, UniqueIdentifierHoldsForTheRunWhenItCannotBeStored) {
    // The data folder's place is taken by a file, so nothing can be stored in it.
    std::ofstream(_folder.Path() / "blocked") << "x";
    SetUserDataFolderOverride(_folder.Path() / "blocked");
    // Here there is no earlier id to protect, so a new one is made and held in memory, unlike the
    // empty answer for an unreadable id file.
    const std::string id = DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(DeviceUniqueIdentifier(), id);
}

TEST_F(DeviceTest, FactsHaveRealValuesAndCanBeOverridden) {
    EXPECT_FALSE(OperatingSystem().empty());
    EXPECT_FALSE(DeviceModel().empty());
    EXPECT_TRUE(std::regex_match(ApplicationVersion(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_EQ(ApplicationVersion(), BuildVersion());

    OverrideDeviceUniqueIdentifier("test-device");
    OverrideOperatingSystem("TestOS 1.0");
    OverrideDeviceModel("Test Phone");
    OverrideApplicationVersion("1.4.0");
    EXPECT_EQ(DeviceUniqueIdentifier(), "test-device");
    EXPECT_EQ(OperatingSystem(), "TestOS 1.0");
    EXPECT_EQ(DeviceModel(), "Test Phone");
    EXPECT_EQ(ApplicationVersion(), "1.4.0");
    // An overridden id is answered without creating or storing a real one.
    EXPECT_FALSE(fs::exists(Data() / "device_id"));

    ResetDeviceFacts();
    EXPECT_NE(OperatingSystem(), "TestOS 1.0");
    EXPECT_EQ(ApplicationVersion(), BuildVersion());
}

TEST_F(DeviceTest, ReachabilityAndClipboard) {
    EXPECT_EQ(InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(IsInternetReachable());
    SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(IsInternetReachable());
    SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // Mobile data counts as reachable just like the local network, which is the state after a
    // reset.
    EXPECT_TRUE(IsInternetReachable());

    EXPECT_EQ(ClipboardText(), "");
    SetClipboardText("REF-CODE-42");
    EXPECT_EQ(ClipboardText(), "REF-CODE-42");

    // The reset covers reachability and the clipboard as well as the overridden facts.
    ResetDeviceFacts();
    EXPECT_TRUE(IsInternetReachable());
    EXPECT_EQ(ClipboardText(), "");
}

}  // namespace
}  // namespace gorvane::device
