// Each file the client keeps in the user data folder, damaged in each way a disk or a user can
// damage it: the client boots to its first screen, nothing kept in the other files is lost, and
// the damaged file is replaced when the client next writes it (it was read and is malformed),
// appended to on a line of its own (an event file), or left exactly as it is (it could not be
// read, so it may read again later).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Analytics/Attribution.h"
#include "Platform/Analytics/EventLog.h"
#include "Platform/Analytics/ProductAnalytics.h"
#include "Platform/Cloud/CloudServices.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "app/ClientApp.h"
#include "core/UI/IUIService.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSeedId = "seeded-device-id-0001";
constexpr const char* kSeedEvent = R"({"name":"seed"})";

enum class Damage { Empty, Truncated, RandomBytes, Unreadable, Folder, Fifo, DanglingLink };
enum class Outcome { Replaced, Appended, LeftAlone };

constexpr const char* kDamageNames[] = {"Empty",  "Truncated", "RandomBytes", "Unreadable",
                                        "Folder", "Fifo",      "DanglingLink"};

struct Case {
    std::string file;
    Damage damage;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.file << " " << kDamageNames[static_cast<int>(c.damage)];
}

// The rule, file by file and damage by damage.
std::vector<Case> Cases() {
    const std::vector<std::string> files = {
        "device_id",
        "prefs.json",
        "secure.bin",
        "secure.key",
        std::string(analytics::kAnalyticsEventsFile),
        std::string(analytics::kAttributionEventsFile),
        std::string(cloud::kCloudEventsFile),
    };
    std::vector<Case> cases;
    for (const std::string& file : files) {
        const bool events = file.ends_with(".jsonl");
        for (Damage damage :
             {Damage::Empty, Damage::Truncated, Damage::RandomBytes, Damage::Unreadable,
              Damage::Folder, Damage::Fifo, Damage::DanglingLink}) {
            Outcome outcome = events ? Outcome::Appended : Outcome::Replaced;
            if (damage == Damage::Unreadable || damage == Damage::Folder || damage == Damage::Fifo)
                outcome = Outcome::LeftAlone;
            // A cut id is still an id; a link to a key that is not there is not written through
            // (the key may come back); an event is never written through a link.
            if ((file == "device_id" && damage == Damage::Truncated) ||
                (damage == Damage::DanglingLink && (file == "secure.key" || events)))
                outcome = Outcome::LeftAlone;
            cases.push_back({file, damage, outcome});
        }
    }
    return cases;
}

std::string Contents(const fs::path& file) {
    return device::ReadWholeFile(file).value_or("<unreadable>");
}

class DamagedUserDataTest : public testing::WorldTest, public ::testing::WithParamInterface<Case> {
protected:
    fs::path Folder() const { return device::UserDataFolder(); }

    // A folder as a client leaves it: every file holds something worth keeping.
    void Seed() {
        const fs::path folder = Folder();
        prefs::Preferences(folder / "prefs.json").SetString("seed", "kept");
        ASSERT_TRUE(prefs::SecureStore(folder).SetString("seed", "kept-token"));
        ASSERT_FALSE(
            device::WriteFileAtomically(folder / "device_id", std::string(kSeedId) + "\n"));
        for (std::string_view name : {analytics::kAnalyticsEventsFile,
                                      analytics::kAttributionEventsFile, cloud::kCloudEventsFile})
            ASSERT_FALSE(
                device::WriteFileAtomically(folder / name, std::string(kSeedEvent) + "\n"));
    }

    void Apply(const fs::path& file, Damage damage) {
        const std::string before = Contents(file);
        switch (damage) {
            case Damage::Empty:
                ASSERT_FALSE(device::WriteFileAtomically(file, ""));
                break;
            case Damage::Truncated:
                ASSERT_FALSE(
                    device::WriteFileAtomically(file, before.substr(0, before.size() / 2)));
                break;
            case Damage::RandomBytes:
                ASSERT_FALSE(device::WriteFileAtomically(
                    file, std::string("\x8f\x00\x13\xfe{\"\x7f\xc3(", 10)));
                break;
            case Damage::Unreadable:
                fs::permissions(file, fs::perms::none);
                break;
            case Damage::Folder:
                fs::remove(file);
                fs::create_directory(file);
                break;
            case Damage::Fifo:
                fs::remove(file);
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                break;
            case Damage::DanglingLink:
                fs::remove(file);
                fs::create_symlink(Folder() / "gone" / file.filename(), file);
                break;
        }
    }

    // What the client writes next: a preference, a credential, the device id, an event.
    void WriteEverything() {
        prefs::Preferences::Instance()->SetString("after", "1");
        prefs::SecureStore::Instance()->SetString("after", "1");
        (void)device::DeviceUniqueIdentifier();
        for (std::string_view name : {analytics::kAnalyticsEventsFile,
                                      analytics::kAttributionEventsFile, cloud::kCloudEventsFile})
            analytics::JsonLinesFile(Folder() / name).Append({{}, "event", "after", {}, {}});
    }

    // What the file itself holds now is what its outcome says.
    void ExpectOutcome(const Case& c, fs::file_type damagedType, const std::string& damaged) {
        const fs::path file = Folder() / c.file;
        if (c.outcome == Outcome::LeftAlone) {
            EXPECT_EQ(fs::symlink_status(file).type(), damagedType);
            if (damagedType == fs::file_type::regular) {
                std::error_code ignored;
                fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
                EXPECT_EQ(Contents(file), damaged);
            }
            return;
        }
        ASSERT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        if (c.outcome == Outcome::Appended) {
            const std::string text = Contents(file);
            ASSERT_TRUE(text.starts_with(damaged));
            std::istringstream lines(text.substr(damaged.size()));
            std::string last;
            for (std::string line; std::getline(lines, line);)
                if (!line.empty())
                    last = line;
            EXPECT_EQ(nlohmann::json::parse(last, nullptr, false).value("name", ""), "after")
                << text;
            return;
        }
        if (c.file == "device_id") {
            const std::string id = Contents(file);
            EXPECT_EQ(id.size(), 33u) << id;  // a fresh id and its line break
            EXPECT_EQ(device::DeviceUniqueIdentifier() + "\n", id);
        } else if (c.file == "prefs.json") {
            EXPECT_EQ(prefs::Preferences(file).GetString("after"), "1");
        } else {
            EXPECT_EQ(prefs::SecureStore(Folder()).GetString("after"), "1");
        }
    }

    // Every file but the damaged one still holds what was seeded.
    void ExpectNothingElseLost(const Case& c) {
        const fs::path folder = Folder();
        if (c.file != "device_id")
            EXPECT_EQ(Contents(folder / "device_id"), std::string(kSeedId) + "\n");
        if (c.file != "prefs.json")
            EXPECT_EQ(prefs::Preferences(folder / "prefs.json").GetString("seed"), "kept");
        // What the store holds is lost with its key, but only then.
        const bool keyLost = c.file == "secure.key" && c.outcome == Outcome::Replaced;
        if (c.file != "secure.bin" && !keyLost && c.file != "secure.key")
            EXPECT_EQ(prefs::SecureStore(folder).GetString("seed"), "kept-token");
        for (std::string_view name : {analytics::kAnalyticsEventsFile,
                                      analytics::kAttributionEventsFile, cloud::kCloudEventsFile})
            if (c.file != name)
                EXPECT_TRUE(Contents(folder / name).starts_with(std::string(kSeedEvent) + "\n"));
    }
};

TEST_P(DamagedUserDataTest, TheClientBootsAndKeepsOrRepairsWhatTheRuleSays) {
    const Case& c = GetParam();
    if (c.damage == Damage::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    Seed();
    prefs::Preferences::ResetInstance();
    prefs::SecureStore::ResetInstance();
    device::ResetDeviceFacts();
    const fs::path file = Folder() / c.file;
    const std::string seeded = Contents(file);
    Apply(file, c.damage);
    const fs::file_type damagedType = fs::symlink_status(file).type();
    // An unreadable file still holds what was seeded.
    const std::string damaged = c.damage == Damage::Unreadable          ? seeded
                                : damagedType == fs::file_type::regular ? Contents(file)
                                                                        : std::string();

    app::Boot(engine());
    auto ui = services::GetService<IUIService>();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(RunUntil([&] {
        return std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen()) != nullptr;
    })) << "the client boots";
    WriteEverything();

    ExpectOutcome(c, damagedType, damaged);
    ExpectNothingElseLost(c);
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndDamage, DamagedUserDataTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file + "_" +
                                                kDamageNames[static_cast<int>(info.param.damage)];
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace gorvane
