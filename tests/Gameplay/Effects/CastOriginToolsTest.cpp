// The designer tools of the cast origins: a mock-up monster with one marker per origin, markers
// writing their offsets back, a reset that drops the markers of removed origins, and delete.
#include <gtest/gtest.h>

#include "Gameplay/VFX/CastOriginData.h"
#include "Gameplay/VFX/CastOriginTools.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {
namespace {

class CastOriginToolsTest : public WorldTest {
protected:
    CastOriginToolsTest() {
        data->_monsterTemplate = engine::Prefab{"MockupMonster", [](engine::GameObject&) {}};
        data->_monsterCastOrigins = {{VfxOriginType::MonsterFrontBodyCenter, {0.5f, 1, 0}},
                                     {VfxOriginType::MonsterFarOverHead, {0, 2, 0}}};
    }
    std::shared_ptr<CastOriginData> data = std::make_shared<CastOriginData>();
};

TEST_F(CastOriginToolsTest, MarkersFollowTheOriginsAndWriteTheirOffsetsBack) {
    data->CreateMonsterCastOrigin();
    ASSERT_TRUE(data->MockupMonster());
    const auto& markers = data->CastPositionMarkers();
    ASSERT_EQ(markers.size(), 2u);
    auto head = markers.at(VfxOriginType::MonsterFarOverHead);
    EXPECT_EQ(head->name(), "MonsterFarOverHead");
    EXPECT_EQ(head->parent(), data->MockupMonster().get());
    EXPECT_EQ(head->transform().localPosition, (engine::Vector3{0, 2, 0}));
    EXPECT_EQ(head->transform().localScale, (engine::Vector3{0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(head->GetComponent<render2d::SpriteRenderer>()->sortingOrder(), 100);
    EXPECT_TRUE(logs.Contains("Mockup Monster - Created with [2] position cast origin"));

    // A second create only shows the existing monster again.
    data->CreateMonsterCastOrigin();
    EXPECT_TRUE(logs.Contains("Delete the Mockup monster before create another"));
    EXPECT_EQ(data->CastPositionMarkers().size(), 2u);

    head->transform().localPosition = {0, 3, 0};
    head->GetComponent<MockupUpdateCastOrigin>()->UpdateCastOriginPosition();
    EXPECT_EQ(data->MonsterCastOriginsDictionary().at(VfxOriginType::MonsterFarOverHead),
              (engine::Vector3{0, 3, 0}));

    // The front-body origin is removed: its marker goes at the reset; the other one returns to
    // its offset.
    data->_monsterCastOrigins.erase(data->_monsterCastOrigins.begin());
    head->transform().localPosition = {9, 9, 9};
    data->ResetMonsterCastOrigin();
    EXPECT_EQ(data->CastPositionMarkers().size(), 1u);
    EXPECT_EQ(head->transform().localPosition, (engine::Vector3{0, 3, 0}));
    EXPECT_TRUE(logs.Contains("Not exist anymore MonsterFrontBodyCenter position"));
    EXPECT_TRUE(logs.Contains("Mockup Monster - Reseted"));

    auto monster = data->MockupMonster();
    data->DeleteMonsterCastOrigin();
    Step();
    EXPECT_TRUE(monster->IsDestroyed());
    EXPECT_FALSE(data->MockupMonster());
    EXPECT_TRUE(logs.Contains("Mockup Monster - Deleted"));
}

}  // namespace
}  // namespace gorvane::testing
