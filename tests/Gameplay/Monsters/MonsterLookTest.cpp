// The look assembly on the sample content: sprites by layer and atlas, gradient colouring,
// stripe and spot tints, sorting layers; failures and monsters that go while they dress.
#include <gtest/gtest.h>

#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterCanvasRenderer.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "tests/Gameplay/Monsters/MonsterTestSupport.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

using L = MonsterLayer;
using testing::DressedRecord;
using testing::Record;
using testing::Skin;

// Spawns monsters from the sample content and looks at what SetData does to them. A record's skins
// become sprites, overrides, gradients and tints on the labelled body parts, and the tests read
// those parts back through Part. Make has to run first because it sets the serializer that Part
// searches, and a second call points it at the newer monster.
class MonsterLookTest : public testing::MonsterWorldTest {
protected:
    std::shared_ptr<Monster> Make() {
        auto monster = Spawned(spawn->SpawnMonster(0));
        look = monster->MonsterComponents()->LayerSerializerComponent();
        return monster;
    }
    std::shared_ptr<render2d::SpriteRenderer> Part(const char* label) const {
        // Gives null both for a label without a body part and for a part without a renderer.
        engine::GameObject* part = look->BodyPart(label);
        return part ? part->GetComponent<render2d::SpriteRenderer>() : nullptr;
    }
    std::shared_ptr<MonsterLayerSerializerComponent> look;
};

TEST_F(MonsterLookTest, GradientKeysSitWhereEachPartsTableSays) {
    // Six colours for five free keys: the first key is a fixed black, so the last colour has no
    // place to go.
    const std::vector<engine::Color> colors{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                            {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    struct Case {
        const char* layer;
        // Times of the second to sixth key. The first is checked separately because it is 0 for
        // each layer.
        std::array<float, 5> positions;
    };
    // Body and LeftFeet differ only in the fourth time, 0.709 against 0.632. For EyelidHalf and
    // Pupil the colour keys all sit at 0.
    for (const Case& c : {Case{"Body", {0.338f, 0.456f, 0.615f, 0.709f, 1}},
                          Case{"LeftFeet", {0.338f, 0.456f, 0.615f, 0.632f, 1}},
                          Case{"EyelidHalf", {0, 0, 0, 0, 0}}, Case{"Pupil", {0, 0, 0, 0, 0}}}) {
        const auto keys =
            MonsterLayerSerializerComponent::GetColorGradientePositions(colors, c.layer);
        EXPECT_EQ(keys[0].color, (engine::Color{0, 0, 0, 1})) << c.layer;
        EXPECT_EQ(keys[0].time, 0) << c.layer;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(keys[i + 1].time, c.positions[i]) << c.layer << " key " << i + 2;
            EXPECT_EQ(keys[i + 1].color, colors[i]) << "the sixth colour is not used";
        }
    }
    // The value is the team position. The names are not in step with it: 1 gives BattleLayer2 and
    // 3 gives BattleLayer1. Both 0 and the out-of-range 4 fall back to Default.
    for (const auto& [value, name] : {std::pair{0, "Default"},
                                      {1, "BattleLayer2"},
                                      {2, "BattleLayer3"},
                                      {3, "BattleLayer1"},
                                      {4, "Default"}})
        EXPECT_EQ(MonsterLayerSerializerComponent::GetCurrentLayerName(value), name) << value;
}

TEST_F(MonsterLookTest, ADressingPicksSpritesColoursTintsAndSortsTheParts) {
    auto monster = Make();
    MonsterDbo dbo = Record(
        "7", {Skin(L::Body, "Body02_base",
                   {"zz", "ff0000", "00ff00", "0000ff", "ffff00", "00ffff", "ffffff"}),
              Skin(L::BodyPattern, "BodyPattern_pinkstripes"),
              Skin(L::MouthPattern, "MouthPattern_Dots01"),
              Skin(L::BodySpots, "BodySpots_sparkles"), Skin(L::MouthSpots, "MouthSpots_darkspots"),
              Skin(L::FaceAccessory, "Face_GMFA01"), Skin(L::MouthAccessory, "Mouth_GMFA01"),
              Skin(L::LeftFeet, "LeftFeet01_none"), Skin(L::Pupil, "Pupil_Missing")});
    // The third argument is the team position, which decides the sorting layer checked further
    // down.
    Await(monster->SetData(dbo, false, 3, true));

    EXPECT_EQ(look->BodyColors().size(), 6u) << "the text that does not parse is skipped";
    // Tells two outcomes apart: "none" is a skin that was kept but found no sprite, and "absent"
    // is a layer without a skin.
    auto sprite = [&](L layer) {
        for (const auto& skin : look->CurrentSkins())
            if (skin.Category == layer)
                return skin.Sprite ? skin.Sprite->name() : std::string("none");
        return std::string("absent");
    };
    // Which part of the id names the sprite depends on the layer. Body02_base gives Body02, the
    // text before the underscore, while MouthPattern_Dots01 gives Dots01, the text after it.
    // Stripes and spots use the layer name itself.
    EXPECT_EQ(sprite(L::Body), "Body02");
    EXPECT_EQ(sprite(L::BodyPattern), "BodyPattern") << "stripes take the layer's sprite";
    EXPECT_EQ(sprite(L::MouthPattern), "Dots01");
    EXPECT_EQ(sprite(L::BodySpots), "BodySpots");
    EXPECT_EQ(sprite(L::FaceAccessory), "GMFA01") << "from the free-to-play atlas";
    EXPECT_EQ(sprite(L::MouthAccessory), "none") << "a mouth accessory never is";
    EXPECT_EQ(sprite(L::Pupil), "none");
    // Each spike layer has its own free-to-play marker.
    auto spike = [&](L layer, const char* id) {
        auto found = look->GetAssetFromAtlas(CurrentSkin{layer, id, nullptr, false});
        return found ? found->name() : std::string("none");
    };
    EXPECT_EQ(spike(L::NeckSpikes, "Neck_GMNS01"), "GMNS01");
    EXPECT_EQ(spike(L::NeckSpikes, "Neck_Spikes01"), "Spikes01");
    EXPECT_EQ(spike(L::NeckSpikes, "Neck_GMRAS01"), "none") << "another layer's marker";
    EXPECT_EQ(spike(L::RightArmSpikes, "Arm_GMRAS01"), "GMRAS01");

    // The body's gradient: black at 0, then the first five colours that parsed.
    auto body = Part("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->sharedMaterial()->shaderName(), "MonsterColor");
    auto gradient = body->sharedMaterial()->GetTexture("_Texture2D");
    ASSERT_TRUE(gradient);
    // The same texture is set under both property names, so a recolouring has to replace both.
    EXPECT_EQ(gradient, body->sharedMaterial()->GetTexture("Texture2D"));
    EXPECT_EQ(gradient->width(), 8);
    EXPECT_EQ(gradient->wrapMode, engine::TextureWrapMode::Clamp);
    // The column picks the time along the gradient and the row does not matter, so the first
    // column is time 0 and therefore black.
    EXPECT_EQ(gradient->GetPixel32(0, 3), (engine::Color32{0, 0, 0, 255}));
    // A column's time is its index divided by the width, so the last of 8 columns lies at 7/8 =
    // 0.875 and not at 1. That falls between the keys at 0.709 and 1, which is why the expected
    // gradient needs only those two.
    EXPECT_EQ(gradient->GetPixel32(7, 0),
              engine::ToColor32(render2d::Gradient([] {
                                    render2d::Gradient g;
                                    g.SetKeys({{{1, 1, 0, 1}, 0.709f}, {{0, 1, 1, 1}, 1}}, {});
                                    return g;
                                }())
                                    .Evaluate(0.875f)));
    // The stripe's colour comes from this tint, since the sprite is the shared one of its layer.
    // The variant in the id, pinkstripes, selects it.
    EXPECT_EQ(Part("bodypattern")->color(), (engine::Color{0.894f, 0.176f, 0.431f, 0.43f}));
    EXPECT_EQ(Part("mouthpattern")->color(), engine::Color::White()) << "untinted";
    // The spots did get a sprite above, so an alpha of 0 is what keeps an unrecognised variant
    // from being drawn.
    EXPECT_EQ(Part("bodyspots")->color().a, 0) << "an unknown spot kind is invisible";
    EXPECT_EQ(Part("mouthspots")->color(), (engine::Color{0, 0, 0, 0.4f}));
    EXPECT_FALSE(look->BodyPart("leftfeet")->activeSelf()) << "the variant none hides the part";
    EXPECT_EQ(body->sortingLayerName(), "BattleLayer1") << "team position 3";
    EXPECT_EQ(body->sprite()->name(), "Body02") << "the part shows its override";

    // Another record shows the hidden part again and drops the old overrides.
    Await(monster->SetData(DressedRecord("8"), false, 0, false));
    // Dressed in full first and then with a single skin, so overrides left over from the fuller
    // look would show in the count below.
    Await(monster->SetData(Record("8", {Skin(L::LeftFeet, "LeftFeet01_base")}), false, 0, false));
    EXPECT_TRUE(look->BodyPart("leftfeet")->activeSelf());
    EXPECT_EQ(body->sortingLayerName(), "Default");
    auto library = monster->GetComponent<render2d::SpriteLibrary>();
    EXPECT_EQ(library->overrideCount(), 1u);

    // A record without body parts leaves the look as it was.
    Await(monster->SetData(Record("9"), false, 0, false));
    // The list of skins follows the new record and becomes empty, but the override from the record
    // before it stays in the library, so the monster still shows its earlier look.
    EXPECT_TRUE(look->CurrentSkins().empty());
    EXPECT_EQ(library->overrideCount(), 1u);
}

TEST_F(MonsterLookTest, AGraphicsSettingChangeRecoloursWithEightByEightGradients) {
    auto monster = Make();
    Await(monster->SetData(DressedRecord("7"), false, 0, false));
    auto before = Part("body")->sharedMaterial()->GetTexture("_Texture2D");
    // A setting other than graphics must not rebuild anything, so the very same texture object is
    // expected.
    bus().Invoke(SettingsChangedEvent(json::Text("SettingsVolume"), json::Text("1")));
    EXPECT_EQ(Part("body")->sharedMaterial()->GetTexture("_Texture2D"), before);
    bus().Invoke(SettingsChangedEvent(json::Text("SettingsGraphics"), json::Text("0")));
    auto after = Part("body")->sharedMaterial()->GetTexture("_Texture2D");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->width(), 8);
    // A new texture object with the same pixels: the gradient was built again from the same
    // colours.
    EXPECT_EQ(render2d::PixelChecksum(*after), render2d::PixelChecksum(*before));
}

TEST_F(MonsterLookTest, AFailedAtlasLoadLeavesTheAnimatorOffAndTheStateMachineUnstarted) {
    auto monster = Make();
    // Swapped before SetData, because the dressing loads its atlases from these references. The
    // name is not in the content, so this load fails.
    look->_monsterSerializerData._atlasSpotsAssetRef = content::AssetReference("AT_NotListed");
    bool changed = false;
    gorvane::testing::KeepForTest(monster->OnDataChanged().Add([&] { changed = true; }));
    auto dressing = monster->SetData(DressedRecord("7"), false, 1, true);
    // Waits for the end of the task without taking its result, so that the failure can be examined
    // as a state.
    RunUntil([&] { return dressing.IsCompleted(); });
    EXPECT_TRUE(dressing.IsFaulted());
    // The failure ends the dressing before its later steps: no change is announced and the state
    // machine gets no monster id.
    EXPECT_FALSE(changed);
    EXPECT_FALSE(monster->GetComponent<render2d::Animator>()->enabled());
    EXPECT_EQ(monster->MonsterComponents()->AnimationStateMachine()->monsterId, "");
    EXPECT_TRUE(look->CurrentSkins().empty());
    // Team position 1 would have given BattleLayer2, so the sorting step was not reached either.
    EXPECT_EQ(Part("body")->sortingLayerName(), "Default");
}

TEST_F(MonsterLookTest, PhotosShowTheLookAndADifferentLookGivesADifferentPhoto) {
    auto monster = Make();
    Await(monster->SetData(DressedRecord("7"), false, 0, false));
    auto photo = Await(monster->SinglePhotoTextureAsync());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 1024);
    EXPECT_EQ(photo->height(), 512);
    EXPECT_EQ(photo->antiAliasing, 4);
    // Kept as a number because later photos are drawn into the same texture, which would overwrite
    // the pixels to compare with.
    const auto first = render2d::PixelChecksum(*photo);
    // The camera is off again once the photo is done.
    EXPECT_FALSE(monster->GetComponent<MonsterCanvasRenderer>()->_cam->enabled());

    Await(monster->SetData(DressedRecord("7"), false, 0, false));
    EXPECT_EQ(render2d::PixelChecksum(*Await(monster->SinglePhotoTextureAsync())), first)
        << "the same look gives the same photo";
    // Only the second argument differs from the record before, so a changed photo can be traced to
    // it.
    Await(monster->SetData(DressedRecord("7", "1030ff"), false, 0, false));
    auto again = Await(monster->SinglePhotoTextureAsync());
    EXPECT_EQ(again, photo) << "one texture serves every photo";
    EXPECT_NE(render2d::PixelChecksum(*again), first);

    // A photo read back into a texture and a sprite.
    auto cut = render2d::ReadPixels(*again, {0, 0, 1024, 512});
    EXPECT_EQ(render2d::PixelChecksum(*cut), render2d::PixelChecksum(*again));
    auto sprite = render2d::CreateSprite(cut, {0, 0, 1024, 512});
    // A sprite made without a pivot argument has its pivot at the corner (0, 0), not in the
    // middle.
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0, 0}));
}

TEST_F(MonsterLookTest, AMonsterDestroyedWhileItsAtlasesOrItsPhotoArePendingIsLeftAlone) {
    // A fresh content system reads its files at a frame start, so the first dressing waits.
    auto monster = Make();
    // The settings come from a callback. They use the same content folder and the fixture's cache,
    // so what differs from the installed system is that nothing has been loaded yet.
    auto fresh = content::ContentSystem::Create([this] {
        content::ContentSettings settings;
        settings.location = std::string(GORVANE_SOURCE_DIR) + "/content";
        settings.cacheFolder = cache;
        return settings;
    }());
    content::ContentSystem::Install(fresh);
    auto dressing = monster->SetData(DressedRecord("7"), false, 0, false);
    // Guards the test itself: if the dressing were already finished, destroying the monster would
    // prove nothing.
    ASSERT_FALSE(dressing.IsCompleted());
    engine::GameObject::Destroy(monster->gameObject());
    Step(5);
    // Completed is also true for a failed task, so this asks that the wait ends and not that the
    // dressing succeeds.
    EXPECT_TRUE(dressing.IsCompleted());

    // The fixture's own content system goes back in before the next monster is made, so the photo
    // half does not depend on the fresh one.
    content::ContentSystem::Install(content);
    auto other = Make();
    auto photo = other->SinglePhotoTextureAsync();
    // Destroyed with no frame in between, so the photo request outlives its monster.
    engine::GameObject::Destroy(other->gameObject());
    Step(3);
    EXPECT_TRUE(photo.IsCompleted());
}

}  // namespace
}  // namespace gorvane
