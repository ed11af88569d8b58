// The colouring and skin prototypes: gradient textures that match their gradient, the monster
// gradient from a downloaded picture, the skin set-up from the atlas and the randomizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Developers/Prototypes/GradientPrototypes.h"
#include "Developers/Prototypes/PrototypeScenes.h"
#include "Developers/Prototypes/SkinPrototypes.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Platform/Tasks/Unobserved.h"
#include "tests/Developers/DevToolsTestSupport.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::prototypes {
namespace {

class GradientPrototypesTest : public testing::KeyWorldTest {};

TEST_F(GradientPrototypesTest, SpaceMakesATextureThatMatchesTheGradientAtItsSamplePoints) {
    // A blended gradient changes from column to column, so a texture sampled at slightly wrong
    // times would show.
    const render2d::Gradient gradient = BlendedTestGradient(SampleColors());
    struct Case {
        std::shared_ptr<GradientTexturePrototype> tool;
        int rows;
    };
    auto part = engine::GameObject::Create("Part");
    auto renderer = part->AddComponent<render2d::SpriteRenderer>();
    auto holder = engine::GameObject::Create("Tools");
    // Both tools sit on one object and share one part. They differ in texture height, 2 rows
    // against 256, and their order decides whose texture the part ends up with.
    const std::vector<Case> cases{{holder->AddComponent<MonsterColorTest>(), 2},
                                  {holder->AddComponent<MonsterTestColor>(), 256}};
    for (const Case& c : cases) {
        // The fields are filled before the first frame, and one key press then serves both tools.
        c.tool->_gradient = gradient;
        c.tool->monsterParts = {part};
    }
    Step();
    EXPECT_FALSE(cases[0].tool->tex) << "nothing before the key";
    Press(engine::KeyCode::Space);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const auto& tex = c.tool->tex;
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->width(), 1024);
        EXPECT_EQ(tex->height(), c.rows);
        EXPECT_EQ(tex->wrapMode, engine::TextureWrapMode::Clamp);
        // One upload for the whole texture: the pixels are written first and sent together, not
        // column by column.
        EXPECT_EQ(tex->uploadCount(), 1);
        // Column x is sampled at x/1024. Column 684 is at about 0.668, 824 at about 0.805, where
        // the next test finds the second colour, and 1023 at about 0.999. Columns 0 and 1023 cover
        // the two edges.
        for (int column : {0, 684, 700, 734, 824, 876, 900, 958, 1023}) {
            const engine::Color32 expected =
                engine::ToColor32(gradient.Evaluate(static_cast<float>(column) / 1024));
            // The first and last rows must agree, since the colour depends on the column alone.
            for (int row : {0, c.rows - 1})
                EXPECT_EQ(tex->GetPixel32(column, row), expected) << column << "," << row;
        }
        EXPECT_NE(tex->GetPixel32(1023, 0), engine::ToColor32(gradient.Evaluate(1)))
            << "the last column is the colour at 1023/1024, not at 1";
    }
    EXPECT_EQ(renderer->material()->GetTexture("_Texture2D"), cases[1].tool->tex)
        << "the parts take the texture, the last tool's last";
}

TEST_F(GradientPrototypesTest, TheGradientsKeysAndTheirColourLists) {
    // The rows below read up to colors[5], so the sample list must have at least six colours.
    const auto colors = SampleColors();
    const render2d::Gradient fixed = MonsterColorGradient(colors);
    EXPECT_EQ(fixed.mode, render2d::GradientMode::Fixed);
    const render2d::Gradient blended = BlendedTestGradient(colors);
    EXPECT_EQ(blended.mode, render2d::GradientMode::Blend);
    struct Case {
        const render2d::Gradient* gradient;
        float time;
        engine::Color expected;
    };
    for (const Case& c : {
             // Fixed: each time takes the colour of the first key at or after it.
             Case{&fixed, 0.05f, {0, 0, 0, 1}},
             Case{&fixed, 0.2f, colors[0]},
             Case{&fixed, 0.4f, colors[2]},
             Case{&fixed, 0.9f, colors[4]},
             Case{&blended, 0.5f, {0, 0, 0, 1}},
             Case{&blended, 0.805f, colors[1]},
             Case{&blended, 1.0f, colors[5]},
         }) {
        // Evaluate works in floats and may interpolate, so the channels are compared with a
        // tolerance. Alpha is not compared.
        const engine::Color got = c.gradient->Evaluate(c.time);
        EXPECT_NEAR(got.r, c.expected.r, 1e-4) << c.time;
        EXPECT_NEAR(got.g, c.expected.g, 1e-4) << c.time;
        EXPECT_NEAR(got.b, c.expected.b, 1e-4) << c.time;
    }
    // The fixed gradient reads five colours and the blended one six. One colour fewer throws
    // std::out_of_range: four for the fixed one here, five for the blended one below.
    EXPECT_THROW(MonsterColorGradient({colors.begin(), colors.begin() + 4}), std::out_of_range);
    EXPECT_NO_THROW(MonsterColorGradient({colors.begin(), colors.begin() + 5}));
    EXPECT_THROW(BlendedTestGradient({colors.begin(), colors.begin() + 5}), std::out_of_range);
}

TEST_F(GradientPrototypesTest, KHandsTheSpritesTextureToTheMaterial) {
    auto object = engine::GameObject::Create("Shader");
    auto renderer = object->AddComponent<render2d::SpriteRenderer>();
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    // The sprite covers the whole 4 x 4 texture. What the material must receive is the texture
    // object behind the sprite, compared by address.
    renderer->SetSprite(std::make_shared<engine::Sprite>("S", texture, engine::Rect{0, 0, 4, 4}));
    object->AddComponent<MonsterColorShaderInstance>();
    Step();
    // Another key must leave the material without a texture. This also shows that the later match
    // comes from K and was not there from the start.
    Press(engine::KeyCode::J);
    EXPECT_FALSE(renderer->material()->GetTexture("MainTexture2D"));
    Press(engine::KeyCode::K);
    EXPECT_EQ(renderer->material()->GetTexture("MainTexture2D"), texture);
}

class ColorDownloadTest : public testing::LoopbackWorldTest {};

TEST_F(ColorDownloadTest, ThePictureOfTheNftIsFetchedAndFailuresAreLogged) {
    std::vector<std::string> paths;
    // The path is noted before the answer is chosen, so a request that ends in 404 is listed too.
    // `paths` is captured by reference and has to outlive the requests.
    server.Route("/nft-full/",
                 [&](const http::LoopbackRequest& request, http::LoopbackResponse& r) {
                     paths.push_back(request.path);
                     // Picture 7 is the one that exists. Id 8 falls through to the 404.
                     if (request.path == "/nft-full/0/7.png")
                         r.body = testing::EncodePng(5, 1, [](int, int) {
                             return engine::Color32{1, 2, 3, 255};
                         });
                     else
                         r = http::LoopbackResponse::Text(404, "none");
                 });
    struct Case {
        int id;
        const char* logged;
    };
    for (const Case& c : {Case{7, "tex5"}, Case{8, "HTTP/1.1 404"}}) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, or the second could pass on messages left by the first.
        logs.Clear();
        auto object = engine::GameObject::Create("Download");
        // The download begins at start-up, so the id, address and colours have to be in place
        // before the object is switched on.
        object->SetActive(false);
        auto download = object->AddComponent<DownloadMonsterColors>();
        download->nftIdGet = c.id;
        // "{0}" is the place of the id: 7 gives "/nft-full/0/7.png". The plain 0 before it is part
        // of the path and stays.
        download->url = server.BaseUrl() + "/nft-full/0/{0}.png";
        download->listColor = SampleColors();
        object->SetActive(true);
        Step();
        // The answer comes over a real loopback connection, so the wait goes by real time and not
        // by simulated frames.
        ASSERT_TRUE(RunRealUntil([&] { return download->Request().IsCompleted(); }));
        // A 404 is handled inside the download: the task ends normally and the failure shows in
        // the log alone.
        EXPECT_FALSE(download->Request().IsFaulted());
        EXPECT_TRUE(logs.Contains("Getting Tex: " + std::to_string(c.id)));
        EXPECT_TRUE(logs.Contains(c.logged));
    }
    // One request per id, in order, so the failed one is not tried again.
    EXPECT_EQ(paths, (std::vector<std::string>{"/nft-full/0/7.png", "/nft-full/0/8.png"}));
}

// Body() builds and starts one dressed monster; the tests then look at the sprite library it
// leaves in `library`. The sample content is needed because the set-up takes its sprites from an
// atlas.
class SkinPrototypeTest : public testing::SampleContentWorldTest {
protected:
    // A body with a part per category, dressed from `json`.
    std::shared_ptr<MonsterBodySetting> Body(const std::string& json,
                                             std::vector<std::string> categories = {"Body",
                                                                                    "Head"}) {
        // Kept inactive until the asset, the parts and the reader are connected, because
        // activation starts the set-up task.
        auto body = engine::GameObject::Create("Body");
        body->SetActive(false);
        library = body->AddComponent<render2d::SpriteLibrary>();
        auto asset = std::make_shared<render2d::SpriteLibraryAsset>();
        for (const auto& category : categories) {
            // The label has a null sprite. It gives each resolver a valid label to point at, while
            // the sprites themselves can come only from the overrides added later.
            asset->AddCategoryLabel(nullptr, category, "Default");
            auto part = engine::GameObject::Create(category, body.get());
            part->AddComponent<render2d::SpriteRenderer>();
            part->AddComponent<render2d::SpriteResolver>()->SetCategoryAndLabel(category,
                                                                                "Default");
        }
        library->spriteLibraryAsset = asset;
        auto reader = body->AddComponent<JsonMonsterReader>();
        reader->jsonAsset = TextAsset::Of(json);
        auto setting = body->AddComponent<MonsterBodySetting>();
        setting->_spriteLibraryAsset = asset;
        setting->_monsterReference = reader;
        setting->_texture = texture;
        body->SetActive(true);
        Step();
        // A task that failed also counts as completed, so this ends for bad input as well. The
        // caller has to ask whether the task faulted.
        RunUntil([&] { return setting->SetupTask().IsCompleted(); });
        return setting;
    }

    // Refers to the library of the latest Body() call and is null before it.
    std::shared_ptr<render2d::SpriteLibrary> library;
    std::shared_ptr<engine::Texture2D> texture = std::make_shared<engine::Texture2D>(2, 2);
};

TEST_F(SkinPrototypeTest, TheSkinsOfTheJsonDressTheBodyFromTheAtlas) {
    // Two entries share the Head slot, so that slot gathers 2 + 1 = 3 names, with Horns01 in it
    // twice. The third entry's current value is not among its own names, so three entries give two
    // current skins.
    auto setting = Body(R"({"skins": [
        {"trait_type": "Body", "value": ["Body01_base", "Body02_spotted"], "currentValue": "Body02_spotted"},
        {"trait_type": "Head", "value": ["Horns01", "Crown01_gold_big"], "currentValue": "Crown01_gold_big"},
        {"trait_type": "Head", "value": ["Horns01"], "currentValue": "Missing"}]})");
    ASSERT_FALSE(setting->SetupTask().IsFaulted());
    ASSERT_TRUE(setting->Atlas());
    ASSERT_EQ(setting->SkinSlots().size(), 2u);
    EXPECT_EQ(setting->SkinSlots()[1].SwapEntries.size(), 3u) << "a slot gathers every entry";
    ASSERT_EQ(setting->CurrentSkins().size(), 2u) << "a current value that is not listed adds none";
    struct Case {
        const char* category;
        const char* label;
        const char* sprite;
    };
    // The label is the name up to its first underscore: "Crown01_gold_big" becomes "Crown01". The
    // sprite is still looked up in the atlas by the full name.
    for (const Case& c :
         {Case{"Body", "Body02", "Body02_spotted"}, Case{"Head", "Crown01", "Crown01_gold_big"}}) {
        SCOPED_TRACE(c.category);
        EXPECT_TRUE(library->HasOverride(c.category, c.label));
        EXPECT_EQ(library->GetSprite(c.category, c.label), setting->Atlas()->GetSprite(c.sprite));
        auto renderer = setting->bodyParts.at(c.category)->GetComponent<render2d::SpriteRenderer>();
        // The same texture is set under both property names, with and without the leading
        // underscore.
        EXPECT_EQ(renderer->material()->GetTexture("Texture2D"), texture);
        EXPECT_EQ(renderer->material()->GetTexture("_Texture2D"), texture);
    }
    EXPECT_TRUE(logs.Contains("Crown01_gold_big"));

    // Randomizing twice leaves one override per category, from the listed names.
    auto randomizer =
        engine::GameObject::Create("Randomizer")->AddComponent<MonsterBodyRandomizer>();
    // The randomizer shares the reader, atlas and body of the set-up, so its picks go into the
    // same sprite library and replace what the set-up put there.
    randomizer->monsterReference = setting->_monsterReference;
    randomizer->atlas = setting->Atlas();
    randomizer->_monsterBody = setting;
    Step();
    // The second pass matters: an override left from the first would raise the count above two.
    for (int i = 0; i < 2; ++i) {
        randomizer->ButtonRandomizeBodyParts();
        // One pick per JSON entry gives three, but two of them are for Head, and a category keeps
        // a single override, hence two overrides.
        ASSERT_EQ(randomizer->currentSkin.size(), 3u);
        EXPECT_EQ(library->overrideCount(), 2u);
        // The third entry lists one name, so this pick is certain whatever the random numbers are.
        EXPECT_EQ(randomizer->currentSkin[2].Label, "Horns01");
    }
}

TEST_F(SkinPrototypeTest, ASkinOfAnUnknownSlotStopsTheSetUp) {
    // Earlier tests in the same process may have raised this counter, so the check is on the
    // difference.
    const std::size_t before = tasks::UnobservedFailureCount();
    // The body has parts for Body and Head alone, so "Tail" finds no slot.
    auto setting =
        Body(R"({"skins": [{"trait_type": "Tail", "value": ["Horns01"], "currentValue": ""}]})");
    EXPECT_TRUE(setting->SetupTask().IsFaulted());
    // The set-up was started by the component and nobody awaits it, so its exception ends up in
    // this counter, once. No override has been made by then.
    EXPECT_EQ(tasks::UnobservedFailureCount(), before + 1);
    EXPECT_EQ(library->overrideCount(), 0u);
}

TEST_F(SkinPrototypeTest, OwnedAnimationsLoadWithAnEmptyKeyAndFail) {
    const std::size_t before = tasks::UnobservedFailureCount();
    // The constructor itself starts the loading; the test calls nothing else and just lets frames
    // pass. Both layers have a null animation reference.
    auto owned = std::make_shared<MonsterOwnedAnimations>(
        AnimActionType::CastFront,
        std::vector<LayerTemp>{{"Base", nullptr, 1}, {"Top", nullptr, 0.5f}});
    Step(3);
    // The section and both layers are kept although their loading failed.
    EXPECT_EQ(owned->ClipSection, AnimActionType::CastFront);
    EXPECT_EQ(owned->LayerSettings.size(), 2u);
    EXPECT_EQ(tasks::UnobservedFailureCount(), before + 1)
        << "the first load fails, the second never runs";
}

}  // namespace
}  // namespace gorvane::prototypes
