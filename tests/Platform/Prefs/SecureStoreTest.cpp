/*
 * Checks the enciphered store through the two files it keeps, secure.bin for the values and
 * secure.key for the key. Most tests fill a store, close it, alter or replace one of the files,
 * and open a new store on the same folder. Two outcomes are kept apart: contents that were read
 * but are damaged are given up and replaced, while a file that cannot be read must be left alone
 * so that it opens again later. Log captures run alongside to show that warnings appear and that
 * secrets do not.
 */
#include "Platform/Prefs/SecureStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "PrefsTestSupport.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace gorvane::prefs {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Distinctive texts, so that finding one in a file or a log message points to a leak and not to
// chance.
constexpr const char* kToken = "eyJhbGciOiJIUzI1NiJ9.session-token-value";
constexpr const char* kRefresh = "refresh-token-value-0123456789";
constexpr const char* kPassword = "correct horse battery staple";

fs::perms PermissionsOf(const fs::path& path) {
    // The mask keeps all the mode bits, so comparing with owner read and write also rejects any
    // group, other or set-id bit.
    return fs::status(path).permissions() & fs::perms::mask;
}

class SecureStoreTest : public ::testing::Test {
protected:
    // Instance() is the running world's.
    SecureStoreTest() { _world.Install(); }

    fs::path Folder() const { return _data.Folder(); }

    // A store in the test folder holding the three secrets.
    void Fill() {
        // The store is local, so it is gone before the caller touches the files or opens its own.
        // The function must return void for the ASSERT macros to compile.
        SecureStore store(Folder());
        ASSERT_TRUE(store.SetString("server.authToken", kToken));
        ASSERT_TRUE(store.SetString("server.refreshToken", kRefresh));
        ASSERT_TRUE(store.SetString("user_password", kPassword));
    }

    // Destroyed after the world, since members go in reverse order.
    TemporaryUserData _data;
    context::WorldContext _world;
};

TEST_F(SecureStoreTest, ValuesSurviveReopeningAndAreEncipheredAtRest) {
    Fill();
    {
        // Changes a store that was opened from disk, so the untouched entries must survive being
        // read, enciphered again and written.
        SecureStore store(Folder());
        EXPECT_TRUE(store.DeleteKey("server.refreshToken"));
        EXPECT_TRUE(store.SetString("kavrin_credentials", "{\"access_token\":\"abc\"}"));
    }
    SecureStore store(Folder());
    EXPECT_EQ(store.GetString("server.authToken"), kToken);
    EXPECT_EQ(store.GetString("user_password"), kPassword);
    EXPECT_EQ(store.GetString("kavrin_credentials"), "{\"access_token\":\"abc\"}");
    EXPECT_FALSE(store.HasKey("server.refreshToken"));
    EXPECT_EQ(store.GetString("server.refreshToken", "none"), "none");

    // Exactly these two names: a temporary file left by a write would fail this.
    EXPECT_EQ(Entries(Folder()), (std::set<std::string>{"secure.bin", "secure.key"}));
    EXPECT_EQ(PermissionsOf(store.KeyFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PermissionsOf(store.StoreFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Read(store.KeyFile()).size(), 32u);
    // Names are searched for as well as values: "server.authToken" is a key and "access_token"
    // sits inside a stored JSON text.
    for (const char* secret : {kToken, kPassword, "server.authToken", "access_token"}) {
        EXPECT_FALSE(AnyFileContains(Folder(), secret)) << secret;
    }
}

TEST_F(SecureStoreTest, EveryWriteUsesAFreshNonce) {
    SecureStore store(Folder());
    store.SetString("user_password", "one");
    const std::string first = Read(store.StoreFile());
    store.SetString("user_password", "two");
    // Back to the first value, so both snapshots hold the same plain contents and any difference
    // comes from the enciphering.
    store.SetString("user_password", "one");
    const std::string again = Read(store.StoreFile());
    ASSERT_EQ(first.size(), again.size());
    // The nonce is the 24 bytes after the 5-byte header, at offsets 5 to 28.
    EXPECT_NE(first.substr(5, 24), again.substr(5, 24));
    EXPECT_NE(first, again);
}

TEST_F(SecureStoreTest, ADamagedStoreReadsEmptyWithoutLeakingAndIsReplaced) {
    using Damage = std::function<void(const fs::path& store, const fs::path& key)>;
    // Flips one bit of the byte at `at`, counted from the end when negative.
    auto flip = [](long at) {
        return [at](const fs::path& store, const fs::path&) {
            std::string bytes = Read(store);
            // With 100 bytes, -1 becomes offset 99, the last one.
            bytes[static_cast<std::size_t>(at < 0 ? static_cast<long>(bytes.size()) + at : at)] ^=
                0x01;
            Write(store, bytes);
        };
    };
    auto cut = [](std::size_t size) {
        return [size](const fs::path& store, const fs::path&) {
            Write(store, Read(store).substr(0, size));
        };
    };
    // The file is laid out as header (0 to 4), nonce (5 to 28), mac (29 to 44) and cipher text
    // from 45 on. So offsets 10 and 35 fall in the nonce and the mac, and a cut at 5 + 24 + 16 =
    // 45 leaves everything but the cipher text. The key cases leave the store's bytes intact but
    // take away the key that opens them.
    const std::pair<const char*, Damage> damages[] = {
        {"header byte", flip(0)},
        {"nonce byte", flip(10)},
        {"mac byte", flip(35)},
        {"last byte", flip(-1)},
        {"empty file", cut(0)},
        {"header only", cut(5)},
        {"no cipher text", cut(5 + 24 + 16)},
        {"one byte short",
         [](const fs::path& store, const fs::path&) {
             std::string bytes = Read(store);
             Write(store, bytes.substr(0, bytes.size() - 1));
         }},
        {"byte appended",
         [](const fs::path& store, const fs::path&) { Write(store, Read(store) + "x"); }},
        {"another key",
         [](const fs::path&, const fs::path& key) { Write(key, std::string(32, 'k')); }},
        {"key missing", [](const fs::path&, const fs::path& key) { fs::remove(key); }},
        {"key damaged", [](const fs::path&, const fs::path& key) { Write(key, "short"); }},
        {"store is a folder",
         [](const fs::path& store, const fs::path&) {
             fs::remove(store);
             fs::create_directory(store);
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // Both files go, so that Fill starts with a new key and not with what the previous damage
        // left.
        fs::remove_all(Folder() / "secure.bin");
        fs::remove_all(Folder() / "secure.key");
        Fill();
        damage(Folder() / "secure.bin", Folder() / "secure.key");

        // Started after the damage, so the warning looked for below comes from opening the damaged
        // store.
        log::Capture capture;
        {
            SecureStore store(Folder());
            EXPECT_FALSE(store.HasKey("server.authToken"));
            EXPECT_EQ(store.GetString("user_password"), "");
            EXPECT_TRUE(capture.Contains(log::Level::Warning, "starting empty"));
            // When a folder stands in the store's place, no replacement by a file is expected, so
            // the write is skipped.
            if (!fs::is_directory(store.StoreFile())) {
                EXPECT_TRUE(store.SetString("server.authToken", "new-token"));
            }
        }
        // The capture also spans the replacing write, not just the failed open.
        for (const char* secret : {kToken, kRefresh, kPassword}) {
            EXPECT_FALSE(capture.Contains(secret));
        }
        if (!fs::is_directory(Folder() / "secure.bin")) {
            SecureStore reopened(Folder());
            EXPECT_EQ(reopened.GetString("server.authToken"), "new-token");
            // The new file holds just what was set after the damage; old entries do not come back.
            EXPECT_FALSE(reopened.HasKey("user_password"));
        }
    }
}

TEST_F(SecureStoreTest, AnUnreadableKeyOrStoreIsNeverWrittenOverAndOpensOnceReadable) {
    // Each damage puts something unreadable in a file's place (the file itself is kept aside).
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> damage;
    };
    // Opening a FIFO for reading normally blocks until a writer appears, so these cases also show
    // that the store does not hang on one.
    const Case cases[] = {
        {"key is a folder", "secure.key", [](const fs::path& p) { fs::create_directory(p); }},
        {"key is a FIFO", "secure.key",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"store is a FIFO", "secure.bin",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder() / "secure.bin");
        fs::remove_all(Folder() / "secure.key");
        Fill();
        const fs::path file = Folder() / c.file;
        const fs::path aside = Folder() / "aside";
        // A rename keeps the file's bytes and permissions, ready to be put back unchanged.
        fs::rename(file, aside);
        c.damage(file);
        {
            log::Capture capture;
            SecureStore store(Folder());
            EXPECT_FALSE(store.HasKey("server.authToken"));
            // False because nothing was saved. With the key unreadable, saving under a new key
            // would make the existing store impossible to open.
            EXPECT_FALSE(store.SetString("server.authToken", "new-token"));
            EXPECT_EQ(store.GetString("server.authToken"), "new-token");  // for this run
            EXPECT_FALSE(capture.Contains("new-token"));
        }
        // The folder or FIFO must still stand there, not a new regular file put in its place.
        // Links are not followed.
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular);
        fs::remove_all(file);
        fs::rename(aside, file);
        SecureStore reopened(Folder());
        // The old token, not "new-token". This also proves that the other file was left alone: a
        // store rewritten under a different key would not open with the restored one.
        EXPECT_EQ(reopened.GetString("server.authToken"), kToken);
        EXPECT_EQ(reopened.GetString("user_password"), kPassword);
    }
}

TEST_F(SecureStoreTest, AKeyFileOthersCanReadIsMadePrivate) {
    Fill();
    // Mode 0644, set after Fill because the store creates the key file with 0600.
    fs::permissions(Folder() / "secure.key", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
    log::Capture capture;
    SecureStore store(Folder());
    EXPECT_EQ(store.GetString("server.authToken"), kToken);
    // Opening the store is enough to tighten the mode; no write is needed, and the values stay
    // readable.
    EXPECT_EQ(PermissionsOf(store.KeyFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "made private"));
}

TEST_F(SecureStoreTest, AFailedWriteIsReportedAndTheValueHoldsForTheRun) {
    const fs::path gone = Folder() / "gone";
    fs::create_directory(gone);
    SecureStore store(gone);
    // Removing works only on an empty folder, so this also relies on opening an empty store
    // writing no files.
    fs::remove(gone);
    log::Capture capture;
    EXPECT_FALSE(store.SetString("user_password", kPassword));
    EXPECT_EQ(store.GetString("user_password"), kPassword);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "secure store"));
    EXPECT_FALSE(capture.Contains(kPassword));

    // Once the folder is back, setting the same value writes it.
    fs::create_directory(gone);
    // The value in memory is already the same, so the store must remember that the last write
    // failed and not skip this one as unchanged.
    EXPECT_TRUE(store.SetString("user_password", kPassword));
    EXPECT_EQ(SecureStore(gone).GetString("user_password"), kPassword);
}

TEST_F(SecureStoreTest, CredentialsNeverReachThePreferencesFileOrTheLog) {
    // Begins before either instance exists, so messages from opening them are captured too.
    log::Capture capture;
    std::shared_ptr<SecureStore> store = SecureStore::Instance();
    std::shared_ptr<Preferences> prefs = Preferences::Instance();
    EXPECT_EQ(store->StoreFile(), Folder() / "secure.bin");

    store->SetString("server.authToken", kToken);
    store->SetString("server.refreshToken", kRefresh);
    store->SetString("user_password", kPassword);
    prefs->SetInt("remember_me_option", 1);
    prefs->SetString("user_email", "player@example.com");

    // Dropping both instances makes the lookups below open the files again.
    SecureStore::ResetInstance();
    Preferences::ResetInstance();
    EXPECT_EQ(SecureStore::Instance()->GetString("server.authToken"), kToken);
    EXPECT_EQ(Preferences::Instance()->GetString("user_email"), "player@example.com");

    for (const char* secret : {kToken, kRefresh, kPassword}) {
        EXPECT_FALSE(AnyFileContains(Folder(), secret)) << secret;
        EXPECT_FALSE(capture.Contains(secret));
    }
    // Also proves that the search can find a stored text, which gives the negative results above
    // their weight.
    EXPECT_TRUE(AnyFileContains(Folder(), "player@example.com"));  // the plain preference
}

}  // namespace
}  // namespace gorvane::prefs
