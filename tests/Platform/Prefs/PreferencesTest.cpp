/*
 * Drives Preferences against real files in a temporary user data folder. The usual path is to set
 * values through one instance, then open a second one on the same file, so that what is checked
 * has come from disk and not from memory. Other tests put damaged contents in the file first, make
 * a write fail, or compare the file's inode to learn whether a write took place. The fixture
 * installs a world before the test body runs, which the process-wide instance needs; the tests
 * that build their own Preferences pass the path directly.
 */
#include "Platform/Prefs/Preferences.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <nlohmann/json.hpp>

#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"
#include "PrefsTestSupport.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace gorvane::prefs {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
protected:
    // Instance() is the running world's.
    PreferencesTest() { _world.Install(); }

    fs::path File() const { return _data.Folder() / "prefs.json"; }

    // Declared before the world, so it is destroyed after it: the folder is still there while the
    // world is torn down.
    TemporaryUserData _data;
    context::WorldContext _world;
};

TEST_F(PreferencesTest, ValuesSurviveReopeningWithTheirKinds) {
    {
        Preferences prefs(File());
        prefs.SetInt("remember_me_option", 1);
        prefs.SetInt("negative", -42);
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("third", 1.0f / 3.0f);
        prefs.SetFloat("tiny", 1e-8f);
        prefs.SetString("SettingsResolution", "1366x768");
        prefs.SetString("user_email", "player@example.com");
        prefs.SetString("unicode", "h\xc3\xa9llo \xf0\x9f\x98\x80");
        prefs.SetString("empty", "");
        // Set twice with different kinds, so the second set has to replace the kind together with
        // the value.
        prefs.SetInt("changed", 1);
        prefs.SetString("changed", "now text");
        prefs.SetInt("deleted", 5);
        prefs.DeleteKey("deleted");
    }
    Preferences prefs(File());
    EXPECT_EQ(prefs.GetInt("remember_me_option"), 1);
    EXPECT_EQ(prefs.GetInt("negative"), -42);
    // The floats are compared exactly, without a tolerance. The stored text must therefore carry
    // enough digits to give back the same float, which 1/3 and 1e-8 would show if digits were cut.
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(prefs.GetFloat("tiny"), 1e-8f);
    EXPECT_EQ(prefs.GetString("SettingsResolution"), "1366x768");
    EXPECT_EQ(prefs.GetString("user_email"), "player@example.com");
    EXPECT_EQ(prefs.GetString("unicode"), "h\xc3\xa9llo \xf0\x9f\x98\x80");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("changed"), "now text");
    EXPECT_FALSE(prefs.HasKey("deleted"));

    // Absent keys and keys of another kind give the default.
    EXPECT_EQ(prefs.GetInt("ConsentGiven"), 0);
    EXPECT_EQ(prefs.GetString("SettingsGraphics", "5"), "5");
    // The key now holds text, so the int getter gives 7. A leftover of the first set would give 1.
    EXPECT_EQ(prefs.GetInt("changed", 7), 7);
    // A float is kept as text in the file, yet it does not read as a string: the recorded type
    // decides, not the JSON form. Likewise an int is not widened to a float on the next line.
    EXPECT_EQ(prefs.GetString("volume", "none"), "none");
    EXPECT_EQ(prefs.GetFloat("remember_me_option", 2.5f), 2.5f);
    EXPECT_TRUE(prefs.HasKey("volume"));

    // Floats are stored as invariant texts.
    const nlohmann::json document = nlohmann::json::parse(Read(File()));
    // The shortest text that reads back as 0.1f. Printing the value widened to double would give
    // 0.10000000149 and more digits.
    EXPECT_EQ(document["values"]["volume"]["value"], "0.1");
    EXPECT_EQ(document["values"]["tiny"]["value"], "1E-08");
}

TEST_F(PreferencesTest, ACorruptFileReadsEmptyAndIsRewrittenWhole) {
    // Covers unparsable bytes as well as valid JSON of the wrong shape. The binary case gives its
    // length of 11 because a plain C string would end at the leading zero byte. The last case
    // holds a complete entry "a" but lacks the outermost closing brace, and nothing is salvaged
    // from it.
    const std::string corrupt[] = {
        "",
        "{",
        "not json at all",
        "[]",
        "{\"values\": 3}",
        std::string("\x00\xff\xfe garbage", 11),
        "{\"format\":1,\"values\":{\"a\":{\"type\":\"int\",\"value\":1}}",  // cut short
    };
    for (const std::string& contents : corrupt) {
        Write(File(), contents);
        log::Capture capture;
        {
            Preferences prefs(File());
            EXPECT_FALSE(prefs.HasKey("a"));
            EXPECT_TRUE(capture.Contains(log::Level::Warning, "starting empty"))
                << "contents: " << contents;
            prefs.SetInt("fresh", 3);
        }
        // Parsing without exceptions gives a discarded value on failure, so the assertion can
        // print the contents.
        const nlohmann::json document = nlohmann::json::parse(Read(File()), nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << Read(File());
        // One entry means that nothing of the old contents was carried into the new file.
        EXPECT_EQ(document["values"].size(), 1u);
        EXPECT_EQ(Preferences(File()).GetInt("fresh"), 3);
    }
}

TEST_F(PreferencesTest, DamagedEntriesAreDroppedAndTheRestKept) {
    // Two of the seven entries are good. The others fail one by one: 99999999999 is beyond a
    // 32-bit int, "4" is text under an int type, "1,5" has a decimal comma, "colour" is no known
    // type, and a bare 5 has no type at all.
    Write(File(), R"({"format": 1, "values": {
        "good": {"type": "int", "value": 4},
        "text": {"type": "text", "value": "kept"},
        "big": {"type": "int", "value": 99999999999},
        "wrongKind": {"type": "int", "value": "4"},
        "badFloat": {"type": "float", "value": "1,5"},
        "unknown": {"type": "colour", "value": "red"},
        "bare": 5
    }})");
    log::Capture capture;
    Preferences prefs(File());
    EXPECT_EQ(prefs.GetInt("good"), 4);
    EXPECT_EQ(prefs.GetString("text"), "kept");
    for (const char* key : {"big", "wrongKind", "badFloat", "unknown", "bare"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "5 unreadable entries"));
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileWholeAndKeepsTheValue) {
    Preferences prefs(File());
    prefs.SetString("user_email", "player@example.com");
    const std::string before = Read(File());

    // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Just the soft limit is lowered, so it can be raised again without privileges. The old
    // contents still fit under it, while the 50000-byte value cannot.
    small.rlim_cur = before.size() + 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    log::Capture capture;
    prefs.SetString("big", std::string(50000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(capture.Contains(log::Level::Warning, "could not be saved"));
    EXPECT_EQ(Read(File()), before);
    // No partly written temporary file may stay behind either.
    EXPECT_EQ(Entries(_data.Folder()), std::set<std::string>{"prefs.json"});
    EXPECT_EQ(prefs.GetString("big").size(), 50000u);
    // A second instance sees what is on disk, where the value is missing although the first
    // instance still returns it.
    EXPECT_EQ(Preferences(File()).HasKey("big"), false);

    // Setting the same value again retries the write that failed.
    prefs.SetString("big", std::string(50000, 'x'));
    EXPECT_EQ(Preferences(File()).GetString("big").size(), 50000u);
}

TEST_F(PreferencesTest, UnchangedValuesDoNotRewriteTheFile) {
    Preferences prefs(File());
    prefs.SetFloat("SettingsMusicVolume", 0.5f);
    // NaN is unequal to itself, so a plain comparison would take the second set for a change and
    // rewrite the file.
    prefs.SetFloat("nan", std::nanf(""));
    struct stat before {};
    ASSERT_EQ(::stat(File().c_str(), &before), 0);
    prefs.SetFloat("SettingsMusicVolume", 0.5f);
    prefs.SetFloat("nan", std::nanf(""));
    prefs.DeleteKey("absent");
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // every write puts a new file in place
    prefs.SetFloat("SettingsMusicVolume", 0.75f);
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    // Shows that the inode check above can notice a write at all.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(PreferencesTest, KeysAreDataNotPaths) {
    Preferences prefs(File());
    // Path-like keys, a line break and the empty key must all come back unchanged, and none may
    // create a file of its own.
    const char* keys[] = {"../../escape", "/etc/passwd", "sub/folder/key", "..", "a\nb", ""};
    for (const char* key : keys)
        prefs.SetString(key, key);
    EXPECT_EQ(Entries(_data.Folder()), std::set<std::string>{"prefs.json"});
    Preferences reopened(File());
    for (const char* key : keys)
        EXPECT_EQ(reopened.GetString(key), key);
}

TEST_F(PreferencesTest, TheProcessWideInstanceLivesInTheUserDataFolder) {
    std::shared_ptr<Preferences> prefs = Preferences::Instance();
    EXPECT_EQ(prefs->File(), File());
    EXPECT_EQ(Preferences::Instance(), prefs);
    prefs->SetInt("ConsentGiven", 1);

    Preferences::ResetInstance();
    std::shared_ptr<Preferences> reopened = Preferences::Instance();
    // The old instance is still held here, so its address cannot be reused and the two pointers
    // can be compared.
    EXPECT_NE(reopened, prefs);
    // The new instance can know this value only from the file.
    EXPECT_EQ(reopened->GetInt("ConsentGiven"), 1);
    // The old instance still works.
    prefs->SetInt("LastVersion", 2);
    EXPECT_EQ(prefs->GetInt("LastVersion"), 2);
}

}  // namespace
}  // namespace gorvane::prefs
