/*
 * Checks 2D rendering from the parsing of values up to finished pixels. Colours and gradients are
 * evaluated directly, while animators and particle systems are moved on by stepping the world's
 * clock. The camera test places sprite renderers in the world, renders them into a small texture
 * and reads single pixels back, so its geometry is chosen to make one unit equal one pixel. Sprite
 * libraries are checked through the renderer that a resolver feeds. Components need a game object,
 * which each test creates for itself inside the world of the fixture.
 */
#include <gtest/gtest.h>

#include "Platform/Render2D/Animator.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/ColorUtility.h"
#include "Platform/Render2D/Gradient.h"
#include "Platform/Render2D/ParticleSystem.h"
#include "Platform/Render2D/SpriteLibrary.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::render2d {
namespace {

using engine::Color;
using engine::Color32;

class Render2DTest : public testing::WorldTest {};

TEST_F(Render2DTest, HtmlColoursParseInEveryHexLengthAndRejectTheRest) {
    struct Case {
        const char* text;
        bool ok;
        Color32 color;
    };
    // A short form doubles each digit, so the 8 in #F008 becomes 0x88, which is 136. Without alpha
    // digits the colour is opaque. Five digits, digits that are not hex and a missing # are
    // refused, while a colour name is accepted.
    for (const Case& c :
         {Case{"#f00", true, {255, 0, 0, 255}}, Case{"#F008", true, {255, 0, 0, 136}},
          Case{"#12ab9C", true, {0x12, 0xab, 0x9c, 255}},
          Case{"#12ab9c80", true, {0x12, 0xab, 0x9c, 0x80}}, Case{"red", true, {255, 0, 0, 255}},
          Case{"#12ab9", false, {}}, Case{"#zzzzzz", false, {}}, Case{"12ab9c", false, {}},
          Case{"", false, {}}, Case{"#", false, {}}}) {
        // Starts from a grey that no case produces, so that a refused text can be seen to leave
        // the caller's colour untouched.
        Color color{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, color), c.ok) << c.text;
        EXPECT_EQ(engine::ToColor32(color),
                  c.ok ? c.color : engine::ToColor32({0.5f, 0.5f, 0.5f, 0.5f}))
            << c.text;
    }
}

TEST_F(Render2DTest, GradientsBlendOrHoldBetweenTheirKeys) {
    Gradient gradient;
    // The colour keys are given out of order, at times 1, 0 and 0.5. Alpha has its own keys and
    // falls from 1 to 0 over the whole range.
    gradient.SetKeys({{{1, 1, 1, 1}, 1}, {{0, 0, 0, 1}, 0}, {{1, 0, 0, 1}, 0.5f}},
                     {{1, 0}, {0, 1}});
    EXPECT_EQ(gradient.Evaluate(-1), (Color{0, 0, 0, 1})) << "keys are ordered by time";
    // Time 0.25 is halfway from black at 0 to red at 0.5, so red is 0.5 and rounds to 128. Alpha
    // is 0.75 there, which gives 191.
    EXPECT_EQ(engine::ToColor32(gradient.Evaluate(0.25f)), (Color32{128, 0, 0, 191}));
    // Times outside the keys take the nearest end: here the white of the last colour key and the
    // alpha of 0.
    EXPECT_EQ(gradient.Evaluate(2), (Color{1, 1, 1, 0}));
    gradient.mode = GradientMode::Fixed;
    EXPECT_EQ(gradient.Evaluate(0.25f).r, 1) << "a fixed gradient holds the next key";
    // Keys stacked at one time: the last of them wins past it.
    gradient.mode = GradientMode::Blend;
    // Without alpha keys the result is opaque. At the shared time itself the first key answers,
    // and the last one takes over after it.
    gradient.SetKeys({{{0, 0, 0, 1}, 0}, {{0, 1, 0, 1}, 0}, {{0, 0, 1, 1}, 0}}, {});
    EXPECT_EQ(gradient.Evaluate(0), (Color{0, 0, 0, 1}));
    EXPECT_EQ(gradient.Evaluate(0.5f), (Color{0, 0, 1, 1}));
}

TEST_F(Render2DTest, TheAnimatorAdvancesOnTheClockAndFiresClipEventsEachCycle) {
    // Sits on the same object as the animator and notes the function names in the order in which
    // they fire.
    struct Receiver : engine::Component, IAnimationEventReceiver {
        std::vector<std::string> calls;
        bool OnAnimationEvent(std::string_view f) override {
            calls.emplace_back(f);
            return true;
        }
    };
    auto object = engine::GameObject::Create("Animated");
    auto animator = object->AddComponent<Animator>();
    auto receiver = object->AddComponent<Receiver>();
    // Event times are fractions of the clip, not seconds: in the half-second Loop, the event at
    // 0.5 fires after 0.25 s.
    auto controller = DecodeAnimatorController("c", R"({"defaultState": "Loop", "states": [
            {"name": "Loop", "length": 0.5, "events": [{"time": 0, "function": "Start"},
                                                       {"time": 0.5, "function": "Half"}]},
            {"name": "Once", "length": 1, "loop": false, "events": [{"time": 0.5, "function": "Hit"}]}]})");
    animator->runtimeAnimatorController = controller;
    EXPECT_FALSE(animator->Play("Missing"));
    ASSERT_TRUE(animator->Play("Loop"));
    StepSeconds(0.8);
    // 0.8 s of a 0.5 s clip is 1.6 cycles. The tolerance allows for time advancing in whole
    // frames.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.6f, 0.05f);
    // Start fires at 0 and 0.5 s, Half at 0.25 and 0.75 s, so 0.8 s holds two of each.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Start", "Half", "Start", "Half"}));
    receiver->calls.clear();
    animator->Play("Once");
    // Goes far past the end of a clip of length 1 in a single call. The event inside it must still
    // fire, and only once.
    animator->Advance(3);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"})) << "a clip that does not loop";
    // Even passes play Once and odd ones play Loop, so the last of the 40 is Loop. The oldest
    // entry kept is Once as long as the history length is even and at most 40, so a change of that
    // constant can break the check below.
    for (int i = 0; i < 40; ++i)
        animator->Play(i % 2 ? "Loop" : "Once");
    ASSERT_EQ(animator->playHistory().size(), Animator::kPlayHistoryLength)
        << "the history keeps the latest plays only";
    EXPECT_EQ(animator->playHistory().front(), "Once");
    EXPECT_EQ(animator->playHistory().back(), "Loop");
    animator->SetBool("Walk", true);
    EXPECT_TRUE(animator->GetBool("Walk"));
    // A parameter that was never set reads as false instead of failing.
    EXPECT_FALSE(animator->GetBool("Run"));
    // In turn: a clip of no length, two states with one name, a default state that does not exist,
    // and a list where an object is expected.
    for (const char* bad :
         {R"({"states": [{"name": "A", "length": 0}]})",
          R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 1}]})",
          R"({"defaultState": "B", "states": [{"name": "A", "length": 1}]})", "[]"})
        EXPECT_THROW(DecodeAnimatorController("bad", bad), std::runtime_error) << bad;
}

TEST_F(Render2DTest, ACameraRasterisesWhatItSeesInSortingOrderTintedAndMirrored) {
    auto target = std::make_shared<RenderTexture>(8, 4, 24);
    target->Create();
    auto cameraObject = engine::GameObject::Create("Camera");
    auto camera = cameraObject->AddComponent<Camera>();
    // The size is half the visible height. With the camera at the origin, world x from -4 to 4
    // maps to columns 0 to 7, and y from -2 to 2 to rows 0 to 3.
    camera->orthographicSize = 2;  // 8 x 4 units: one pixel per unit
    camera->targetTexture = target;
    auto blank = std::make_shared<engine::Texture2D>(100, 100);
    // 200 pixels at 100 per unit make a square of 2 x 2 units around its centre. Placed at (-3,
    // -1), it covers columns 0 and 1 of rows 0 and 1.
    auto sprite = std::make_shared<engine::Sprite>("s", blank, engine::Rect{0, 0, 200, 200},
                                                   engine::Vector2{0.5f, 0.5f}, 100);
    auto add = [&](const char* name, engine::Vector3 at, Color color, const char* layer,
                   int order) {
        auto object = engine::GameObject::Create(name);
        object->transform().localPosition = at;
        auto renderer = object->AddComponent<SpriteRenderer>();
        renderer->SetSprite(sprite);
        renderer->SetColor(color);
        renderer->SetSortingLayerName(layer);
        renderer->SetSortingOrder(order);
        return renderer;
    };
    // Both squares lie on the same spot. The one in the later layer is created first and has the
    // lower order, so only a comparison of layers before orders puts it on top.
    add("front", {-3, -1, 0}, {0, 0, 1, 1}, "BattleLayer1", 0);
    add("back", {-3, -1, 0}, {1, 0, 0, 1}, "Default", 5);
    auto half = add("half", {1, 1, 0}, {0, 1, 0, 0.5f}, "Default", 0);
    EXPECT_EQ(camera->Render(), 3);
    EXPECT_EQ(target->GetPixel32(0, 0), (Color32{0, 0, 255, 255})) << "a later layer draws over";
    // Drawn over a transparent background, the half-transparent green keeps its full colour, and
    // its alpha of 0.5 is stored as 128.
    EXPECT_EQ(target->GetPixel32(5, 2), (Color32{0, 255, 0, 128}));
    EXPECT_EQ(target->GetPixel32(7, 3), (Color32{0, 0, 0, 0})) << "cleared to the background";
    const auto before = PixelChecksum(*target);
    half->SetEnabled(false);
    camera->Render();
    EXPECT_NE(PixelChecksum(*target), before);

    // A sprite with pixels draws them, mirrored when its object is turned half a turn.
    auto pixels = std::make_shared<engine::Texture2D>(2, 1);
    pixels->SetPixel(0, 0, {1, 0, 0, 1});
    pixels->SetPixel(1, 0, {0, 1, 0, 1});
    // One pixel per unit makes this sprite 2 units wide around x = 2, so its red pixel falls in
    // column 5 and its green one in column 6.
    auto striped = add("striped", {2, -1, 0}, {1, 1, 1, 1}, "BattleLayer3", 0);
    striped->SetSprite(std::make_shared<engine::Sprite>("p", pixels, engine::Rect{0, 0, 2, 1},
                                                        engine::Vector2{0.5f, 0.5f}, 1));
    camera->Render();
    EXPECT_EQ(target->GetPixel32(5, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(target->GetPixel32(6, 1), (Color32{0, 255, 0, 255}));
    // The pivot is in the middle, so the turned sprite covers the same columns and the two colours
    // merely change places.
    striped->gameObject()->transform().Flip180();
    camera->Render();
    EXPECT_EQ(target->GetPixel32(5, 1), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(target->GetPixel32(6, 1), (Color32{255, 0, 0, 255}));

    // Takes columns 5 to 7 of row 1: the two mirrored pixels, then one of background.
    auto cut = ReadPixels(*target, {5, 1, 3, 1});
    EXPECT_EQ(cut->GetPixel32(0, 0), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(cut->GetPixel32(2, 0), (Color32{0, 0, 0, 0}));
    // Pixel (3, 3) of this cut would be (10, 6) in the target, beyond its 8 x 4 pixels.
    EXPECT_EQ(ReadPixels(*target, {7, 3, 4, 4})->GetPixel32(3, 3), (Color32{}))
        << "outside the source reads as transparent";
}

TEST_F(Render2DTest, ReadPixelsCopiesTheRectAndReadsWhatLiesOutsideAsTransparent) {
    auto source = std::make_shared<engine::Texture2D>(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source->SetPixel(x, y, {x / 4.0f, y / 3.0f, 1, 1});
    // The rects cover the whole source, its inside, an overhang at the low corner, at the high
    // corner and all round, and three places wholly outside.
    for (const engine::Rect rect :
         {engine::Rect{0, 0, 5, 4}, engine::Rect{1, 1, 3, 2}, engine::Rect{-2, -1, 4, 3},
          engine::Rect{3, 2, 4, 4}, engine::Rect{-1, -1, 7, 6}, engine::Rect{6, 0, 2, 2},
          engine::Rect{0, 5, 2, 2}, engine::Rect{-3, 0, 2, 2}}) {
        const auto cut = ReadPixels(*source, rect);
        // The cut keeps the requested size even where the source does not reach; it is not
        // clipped.
        ASSERT_EQ(cut->width(), static_cast<int>(rect.width));
        for (int y = 0; y < cut->height(); ++y)
            for (int x = 0; x < cut->width(); ++x)
                ASSERT_EQ(cut->GetPixel32(x, y), source->GetPixel32(static_cast<int>(rect.x) + x,
                                                                    static_cast<int>(rect.y) + y))
                    << rect.x << "," << rect.y << " at " << x << "," << y;
    }
    EXPECT_EQ(
        ReadPixels(*std::make_shared<engine::Texture2D>(3, 3), {0, 0, 2, 2})->GetPixel32(1, 1),
        Color32{})
        << "a texture without pixels reads as transparent";
}

TEST_F(Render2DTest, SpriteLibraryOverridesWinOverTheAssetAndResolversShowThem) {
    auto asset = std::make_shared<SpriteLibraryAsset>();
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    auto base = std::make_shared<engine::Sprite>("base", texture, engine::Rect{0, 0, 4, 4});
    auto other = std::make_shared<engine::Sprite>("other", texture, engine::Rect{0, 0, 2, 2});
    asset->AddCategoryLabel(base, "Body", "body");
    // A label without a sprite still creates its category. Names come back in the order they were
    // added, not sorted.
    asset->AddCategoryLabel(nullptr, "Arm", "arm");
    EXPECT_EQ(asset->GetCategoryNames(), (std::vector<std::string>{"Body", "Arm"}));
    auto root = engine::GameObject::Create("Root");
    auto library = root->AddComponent<SpriteLibrary>();
    library->spriteLibraryAsset = asset;
    // The part is a child of the object with the library, which is how the resolver finds it.
    auto part = engine::GameObject::Create("Body", root.get());
    auto renderer = part->AddComponent<SpriteRenderer>();
    auto resolver = part->AddComponent<SpriteResolver>();
    resolver->SetCategoryAndLabel("Body", "body");
    EXPECT_EQ(renderer->sprite(), base);
    library->AddOverride(other, "Body", "body");
    // Overrides are shown through this call, so it follows both the adding and the removing of
    // one.
    library->RefreshSpriteResolvers();
    EXPECT_EQ(renderer->sprite(), other);
    // Named by category alone, this drops the override of its label, and the sprite of the asset
    // shows again.
    library->RemoveOverride("Body");
    library->RefreshSpriteResolvers();
    EXPECT_EQ(renderer->sprite(), base);

    // A renderer's own material is a copy; the shared one stays as it was.
    auto shared = std::make_shared<content::Material>("m", "Sprites/Default");
    renderer->SetSharedMaterial(shared);
    renderer->material()->SetShaderName("MonsterColor");
    EXPECT_EQ(shared->shaderName(), "Sprites/Default");
    // After the first call of material() the renderer holds the copy, so sharedMaterial() returns
    // the copy as well and no longer the material that was set.
    EXPECT_EQ(renderer->sharedMaterial()->shaderName(), "MonsterColor");
}

TEST_F(Render2DTest, AParticleSystemPlaysForItsDurationAndRewinds) {
    auto particles = engine::GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    particles->main.duration = 0.5f;
    particles->Play();
    StepSeconds(0.25);
    EXPECT_TRUE(particles->isPlaying());
    // That makes 0.75 s in total, beyond the duration of 0.5 s, so the system has stopped by
    // itself.
    StepSeconds(0.5);
    EXPECT_FALSE(particles->isPlaying());
    particles->Simulate(0);
    EXPECT_EQ(particles->time(), 0);
    particles->main.loop = true;
    particles->Play();
    // More than two full durations pass, so still playing here can only come from the loop.
    StepSeconds(1.2);
    EXPECT_TRUE(particles->isPlaying());
}

}  // namespace
}  // namespace gorvane::render2d
