/*
 * Checks how DataAssets turns a folder tree into assets named by type and file, and how
 * SettingsRegistry keeps one instance per type. The fixture writes a small tree before each test
 * and deletes it afterwards. A DataAssets lists the tree when it is constructed, so files and
 * links are put in place first or picked up by Rescan. Loading an unknown name gives null, whereas
 * a listed file that does not fit its type throws DataError.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Platform/Context/WorldContext.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Data/SettingsRegistry.h"

namespace gorvane::data {
namespace {

namespace fs = std::filesystem;

// AssetType names the folder that Load searches when no type is given. Loaded is left out of
// JsonMembers, so nothing in a file can set it and a true value shows that AfterLoad ran.
struct Sample {
    static constexpr std::string_view AssetType = "Sample";
    json::Text Title;
    std::int32_t Level = 0;
    bool Loaded = false;
    void AfterLoad() { Loaded = true; }
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&Sample::Title, "title"},
                          json::Field{&Sample::Level, "level"}};
    }
};

class DataAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs apart; the folder is removed first in case an
        // earlier run left one behind.
        _root = fs::temp_directory_path() /
                ("gorvane-data-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        Write("Sample/One.json", R"({"title":"first","level":1})");
        // Valid JSON, but null does not fit the integer member, so the asset is listed and fails
        // only on loading.
        Write("Sample/Broken.json", R"({"title":"first","level":null})");
        Write("Sample/notes.txt", "not an asset");
        Write("Sample/Nested/Deep.json", R"({"title":"deep"})");
        Write("Secret.json", R"({"title":"outside"})");
        Write("Other/One.json", R"({"title":"other"})");
    }
    void TearDown() override { fs::remove_all(_root); }

    void Write(const std::string& relative, const std::string& text) {
        fs::path file = _root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    fs::path _root;
};

TEST_F(DataAssetsTest, LoadsByTypeAndNameFromTheCatalogue) {
    DataAssets assets(_root);
    EXPECT_EQ(assets.Types(), (std::vector<std::string>{"Other", "Sample"}));
    // Broken is listed because its contents do not matter until Load; notes.txt and the nested
    // file are left out.
    EXPECT_EQ(assets.Names("Sample"), (std::vector<std::string>{"Broken", "One"}));
    std::shared_ptr<Sample> one = assets.Load<Sample>("One");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Title, "first");
    EXPECT_TRUE(one->Loaded);
    EXPECT_EQ(assets.Load<Sample>("Other", "One")->Title, "other");
}

TEST_F(DataAssetsTest, NamesNeverBecomePaths) {
    DataAssets assets(_root);
    // Several of these would reach a real file if pasted into a path: Sample/../Secret.json and
    // Sample/Nested/Deep.json both exist. They must fail because a name has to match a listed one
    // in full.
    for (std::string_view name : {"../Secret", "../Other/One", "One.json", "Nested/Deep", "Deep",
                                  "", ".", "notes", "/etc/passwd", "Sample/One"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(assets.Contains("Sample", name));
        EXPECT_FALSE(assets.ReadText("Sample", name));
        EXPECT_FALSE(assets.Load<Sample>(name));
    }
    for (std::string_view type : {"..", ".", "", "Sample/..", "Sample/Nested"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(assets.ReadText(type, "One"));
    }
}

TEST_F(DataAssetsTest, AnInvalidAssetFailsWithItsNameAndTheMember) {
    DataAssets assets(_root);
    try {
        assets.Load<Sample>("Broken");
        ADD_FAILURE();
    } catch (const DataError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("Sample/Broken"), std::string::npos) << message;
        EXPECT_NE(message.find("$.level"), std::string::npos) << message;
    }
}

TEST_F(DataAssetsTest, ALinkCountsAsWhatItNamesAndADanglingOneIsLeftOut) {
    fs::create_directory_symlink(_root / "Other", _root / "Linked");
    fs::create_symlink(_root / "Other/One.json", _root / "Sample/Alias.json");
    fs::create_symlink(_root / "Sample/Gone.json", _root / "Sample/Dangling.json");
    // The link's name ends in .json but its target is a folder, so it must not be listed.
    fs::create_symlink(_root / "Sample/Nested", _root / "Sample/Folder.json");
    DataAssets assets(_root);
    EXPECT_EQ(assets.Types(), (std::vector<std::string>{"Linked", "Other", "Sample"}));
    EXPECT_EQ(assets.Names("Sample"), (std::vector<std::string>{"Alias", "Broken", "One"}));
    EXPECT_EQ(assets.Load<Sample>("Linked", "One")->Title, "other");
    EXPECT_EQ(assets.Load<Sample>("Alias")->Title, "other");
}

TEST_F(DataAssetsTest, RescanSeesNewFilesAndAMissingRootIsEmpty) {
    DataAssets assets(_root);
    Write("Sample/Two.json", R"({"level":2})");
    // Two.json is on disk by now, but lookups use the list made at construction.
    EXPECT_FALSE(assets.Contains("Sample", "Two"));
    assets.Rescan();
    EXPECT_EQ(assets.Load<Sample>("Two")->Level, 2);

    DataAssets missing(_root / "nowhere");
    EXPECT_TRUE(missing.Types().empty());
    EXPECT_FALSE(missing.Load<Sample>("One"));
}

TEST_F(DataAssetsTest, TheRootComesFromTheEnvironmentElseTheSourceFolder) {
    ::setenv("GORVANE_DATA_DIR", _root.c_str(), 1);
    EXPECT_EQ(DataAssets::DefaultRoot(), _root);
    // A DataAssets made without a path uses DefaultRoot, so it sees the fixture's tree here.
    EXPECT_TRUE(DataAssets().Contains("Sample", "One"));
    ::unsetenv("GORVANE_DATA_DIR");
    EXPECT_EQ(DataAssets::DefaultRoot(), fs::path(GORVANE_SOURCE_DIR "/data"));
}

TEST_F(DataAssetsTest, RegistryHoldsOneInstancePerTypeReplacedOnRegister) {
    SettingsRegistry registry;
    EXPECT_FALSE(registry.Get<Sample>());
    auto first = registry.Preload<Sample>(DataAssets(_root), "One");
    ASSERT_TRUE(first);
    EXPECT_EQ(registry.Get<Sample>(), first);

    auto second = std::make_shared<Sample>();
    second->Level = 2;
    registry.Register(second);
    EXPECT_EQ(registry.Get<Sample>(), second);
    EXPECT_EQ(first->Level, 1);  // the replaced instance is left as it was

    // A failed Preload returns null and leaves the registered instance in place.
    EXPECT_FALSE(registry.Preload<Sample>(DataAssets(_root), "Missing"));
    EXPECT_EQ(registry.Get<Sample>(), second);
    registry.Clear();
    EXPECT_FALSE(registry.Get<Sample>());
    // The shared registry is the running world's.
    EXPECT_THROW(SettingsRegistry::Shared(), std::logic_error);
    // Installing a world gives Shared a registry to return; both calls below must yield the same
    // object.
    context::WorldContext world;
    world.Install();
    EXPECT_EQ(&SettingsRegistry::Shared(), &SettingsRegistry::Shared());
}

}  // namespace
}  // namespace gorvane::data
