#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Platform/Data/DataAssets.h"
#include "app/ClientApp.h"
#include "app/ScreenDataFiles.h"
#include "app/Screens.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class ScreenTableTest : public testing::WorldTest {};

// The screen table is the one registration of a screen: every descriptor of the data folder is
// one row's, names that row's scene, and every row's scene is registered once.
TEST_F(ScreenTableTest, EveryDescriptorBelongsToOneRowAndNamesItsScene) {
    std::set<std::string> scenes;
    std::set<std::string> claimed;
    for (const app::ScreenEntry& row : app::Screens()) {
        EXPECT_TRUE(scenes.insert(std::string(row.scene)).second) << "two rows for " << row.scene;
        EXPECT_TRUE(row.build) << row.scene;
        if (!row.screenData) {
            EXPECT_EQ(row.scene, app::kFirstScene) << "only the first scene has no descriptor";
            continue;
        }
        EXPECT_TRUE(claimed.insert(row.screenData).second) << "two rows claim " << row.screenData;
        auto data = app::LoadScreenData(row.screenData);
        ASSERT_NE(data, nullptr) << row.screenData;
        EXPECT_EQ(data->SceneName(), row.scene) << row.screenData;
    }
    for (const std::string& name : data::DataAssets().Names("ScreenData"))
        EXPECT_TRUE(claimed.contains(name)) << "no row opens ScreenData/" << name;

    app::RegisterScenes(engine().scenes());
    for (const std::string& scene : scenes)
        EXPECT_TRUE(engine().scenes().IsRegistered(scene)) << scene;
}

}  // namespace
}  // namespace gorvane
