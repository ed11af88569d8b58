// The battle environment with the sample arenas: the arena chosen by the server's index, the
// image fitted to the camera's view, the begin-battle sound and the music.
#include <gtest/gtest.h>

#include "Audio/IAudioService.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Render2D/Bounds.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Writes down what is played and counts the stops, without making a sound. The volume type is
// written as its number, so the tests' "/2" is the enum's value.
class RecordingAudio : public IAudioService {
public:
    std::vector<std::string> played;  // "<clip>/<volume type>[+handles]"
    int stops = 0;
    void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes type,
                   std::vector<AudioHandle>* appendList) override {
        played.push_back(data->AudioClip()->name() + "/" + std::to_string(static_cast<int>(type)) +
                         (appendList ? "+handles" : ""));
        // A caller that passes a list gets one handle back per sound. Only the music does so in
        // these tests, which is why disposal later counts a single stop.
        if (appendList)
            appendList->push_back(AudioHandle{});
    }
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override { ++stops; }
    void ClearSFX() override {}
};

class BattleEnvironmentTest : public testing::WorldTest {
protected:
    BattleEnvironmentTest() {
        content = content::ContentSystem::Create(content::ContentSettings::FromEnvironment());
        // The arenas are registered before the content is initialized, and the content is
        // installed only once that has finished.
        RegisterBattleEnvironmentContent(*content);
        Await(content->InitializeAsync());
        content::ContentSystem::Install(content);
        // The recorder is registered before the environment system is added, so the system meets
        // this audio service and no other.
        services::RegisterService<IAudioService>(audio);
        engine().screen().SetResolution(1920, 1080, false);

        auto cameraObject = engine::GameObject::Create("Main Camera");
        camera = cameraObject->AddComponent<render2d::Camera>();
        // Half the height of the view: 5 makes it 10 units high and, at 1920 x 1080, about 17.78
        // wide.
        camera->orthographicSize = 5;
        object = engine::GameObject::Create("BattleEnvironment");
        // A depth scale other than 1 lets the fitting test tell whether z was taken from this
        // object or left alone.
        object->transform().localScale = {1, 1, 3};
        auto background = engine::GameObject::Create("Background");
        renderer = background->AddComponent<render2d::SpriteRenderer>();
        // The background starts off centre, so finding it at the origin later proves that the
        // system moved it.
        background->transform().localPosition = {4, 4, 4};
        system = object->AddComponent<BattleEnvironmentSystem>();
        // The fields a scene would fill are set by hand, before the first event asks for an arena.
        system->_settings = BattleEnvironmentSystemSettings::Load(data::DataAssets(), "Default");
        system->_spriteRenderer = renderer;
        system->_mainCamera = camera;
    }

    // Sends the server's two indices and runs ten frames, enough for the image and the music of
    // the arena to load before a test looks at them.
    void Environment(int background, int sound) {
        bus().Invoke(SetupBattleEnvironmentEvent{background, sound});
        Step(10);
    }
    // Gives an empty text while no image is loaded, so a comparison fails plainly where a null
    // image would crash.
    std::string Shown() const {
        return system->BackgroundImage() ? system->BackgroundImage()->name() : "";
    }
    std::string Music() const {
        return system->BackgroundMusic() ? system->BackgroundMusic()->AudioClip()->name() : "";
    }

    std::shared_ptr<content::ContentSystem> content;
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    std::shared_ptr<render2d::Camera> camera;
    std::shared_ptr<engine::GameObject> object;
    std::shared_ptr<render2d::SpriteRenderer> renderer;
    std::shared_ptr<BattleEnvironmentSystem> system;
};

TEST_F(BattleEnvironmentTest, TheBackgroundIndexChoosesTheArenaAndItsMusic) {
    ASSERT_TRUE(system->_settings);
    // With three entries the valid indices are 0 to 2, which puts the 7 and the -1 below outside
    // on either side.
    ASSERT_EQ(system->_settings->_backgroundReferences.size(), 3u);
    struct Case {
        int background, sound;
        const char* image;
        const char* music;
    };
    // Indices outside the list give the Volcano arena, the same one the music test gets for index
    // 0. The sound index runs through 0, 2, 1 and 0 without changing the music. All cases use one
    // system, so each arena also has to replace the one before it.
    for (const Case& c : {Case{1, 0, "BG_Arena_Lagoon", "MU_Arena_Lagoon"},
                          Case{7, 2, "BG_Arena_Volcano", "MU_Arena_Volcano"},
                          Case{-1, 1, "BG_Arena_Volcano", "MU_Arena_Volcano"},
                          Case{2, 0, "BG_Arena_Tundra", "MU_Arena_Tundra"}}) {
        Environment(c.background, c.sound);
        EXPECT_EQ(Shown(), c.image) << c.background;
        EXPECT_EQ(Music(), c.music) << c.background << ": the sound index is not used";
        EXPECT_EQ(renderer->sprite(), system->BackgroundImage());
    }
    EXPECT_TRUE(audio->played.empty()) << "loading plays nothing";
}

TEST_F(BattleEnvironmentTest, TheImageIsStretchedOnEachAxisToCoverTheView) {
    Environment(2, 0);  // a square image on a 16:9 screen
    ASSERT_EQ(Shown(), "BG_Arena_Tundra");
    const auto bounds = render2d::SpriteBounds(*renderer->sprite());
    // Extents are half sizes, so they are doubled to get the sprite's full width and height at
    // scale 1.
    const float w = 2 * bounds.extents.x;
    const float h = 2 * bounds.extents.y;
    // The checks on the two axes rest on a square image: with equal sides, a scale that differs
    // between x and y can only come from the view.
    ASSERT_EQ(w, h);
    const auto scale = renderer->transform().localScale;
    // The width to cover is 10 * 1920 / 1080, about 17.78, and the height is 10. A square of side
    // s is thus scaled by 17.78 / s and 10 / s, which does not keep its proportions.
    EXPECT_FLOAT_EQ(scale.x * w, 10.0f * 1920 / 1080);
    EXPECT_FLOAT_EQ(scale.y * h, 10.0f);
    EXPECT_GT(scale.x, scale.y) << "wider than tall";
    EXPECT_EQ(scale.z, 3) << "the environment's own depth scale";
    EXPECT_EQ(renderer->transform().localPosition, (engine::Vector3{0, 0, 0}));
}

TEST_F(BattleEnvironmentTest, TheMusicStartsAtTheEndOfTheLoadingHoldOnlyWhenItHasLoaded) {
    // No frame runs between the two events, so the arena has been asked for but its music is not
    // there yet.
    bus().Invoke(SetupBattleEnvironmentEvent{0, 0});
    bus().Invoke(FinishedLoadingUIScreenEvent{});  // before the music has loaded
    EXPECT_EQ(audio->played, std::vector<std::string>{"SFX_BeginBattle/2"});
    Step(10);
    bus().Invoke(FinishedLoadingUIScreenEvent{});
    // The list was not cleared, so its first entry is from the early event. The second event adds
    // the begin-battle sound again and then the music, in this order.
    EXPECT_EQ(audio->played, (std::vector<std::string>{"SFX_BeginBattle/2", "SFX_BeginBattle/2",
                                                       "MU_Arena_Volcano/2+handles"}));

    // A rejoin: the begin-battle sound at once, the arena loaded, no music.
    audio->played.clear();
    ReconnectMatchMessage message;
    message.BackgroundIndex = 1;
    // No FinishedLoadingUIScreenEvent follows here, so the one sound recorded comes from the
    // reconnect event itself.
    bus().Invoke(ReconnectMatchEvent(message));
    Step(10);
    EXPECT_EQ(audio->played, std::vector<std::string>{"SFX_BeginBattle/2"});
    EXPECT_EQ(Shown(), "BG_Arena_Lagoon");

    // Disposal stops the sounds once per handle and releases the last arena.
    engine::GameObject::Destroy(object);
    // Checked without a frame in between: the stop has to happen inside Destroy.
    EXPECT_EQ(audio->stops, 1);
    bus().Invoke(FinishedLoadingUIScreenEvent{});
    // The one entry left is the rejoin's begin-battle sound, so the event after the disposal has
    // added nothing.
    EXPECT_EQ(audio->played.size(), 1u) << "a destroyed environment hears nothing";
}

}  // namespace
}  // namespace gorvane
