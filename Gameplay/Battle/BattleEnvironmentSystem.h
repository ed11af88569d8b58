#pragma once
// Dresses the battle scene: the arena's background image, stretched to fill the camera's view,
// the begin-battle sound and the arena's music. The server chooses the arena by a background
// index; an index outside the list selects arena 0. A scene system of the battle scene.
//
// The music starts only with FinishedLoadingUIScreenEvent (a first load, after the hold); one
// that has not loaded by then is not played. A rejoin plays the begin-battle sound at once and
// no music. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioHandle.h"
#include "Backend/Events/MatchEvents.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Content/Handles.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

namespace content {
class ContentSystem;
}
namespace data {
class DataAssets;
}
namespace render2d {
class Camera;
class SpriteRenderer;
}  // namespace render2d

class IAudioService;

// One arena: its background sprite and its music (an AudioData), both remote content.
struct BackgroundAndMusicReference {
    content::AssetReference _imageReferences;
    content::AssetReference _musicReferences;
};

class BattleEnvironmentSystemSettings : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "BattleEnvironmentSystemSettings";

    std::shared_ptr<AudioData> _beginBattleAudioData;
    std::vector<BackgroundAndMusicReference> _backgroundReferences;

    // data/BattleEnvironmentSystemSettings/<name>.json:
    //   {"_beginBattleAudioData": "<AudioData name>",
    //    "_backgroundReferences": [{"_imageReferences": "<key>", "_musicReferences": "<key>"}]}
    // None (and an error line) when it is missing or not valid.
    static std::shared_ptr<BattleEnvironmentSystemSettings> Load(const data::DataAssets& assets,
                                                                 std::string_view name);
};

// The remote-content decoder of "AudioData" (the arenas' music).
void RegisterBattleEnvironmentContent(content::ContentSystem& content);

class BattleEnvironmentSystem : public SceneSystem {
public:
    // Editor-set.
    std::shared_ptr<BattleEnvironmentSystemSettings> _settings;
    std::shared_ptr<render2d::SpriteRenderer> _spriteRenderer;
    // The scene's main camera, whose view the background fills.
    std::shared_ptr<render2d::Camera> _mainCamera;

    void Setup() override;
    void Dispose() override;

    const std::shared_ptr<engine::Sprite>& BackgroundImage() const { return _backgroundImage; }
    const std::shared_ptr<AudioData>& BackgroundMusic() const { return _backgroundMusic; }
    // The arena entry for a background index (entry 0 for an index outside the list).
    const BackgroundAndMusicReference* ChooseArena(int backgroundIndex) const;
    // Stretches the renderer's sprite to cover exactly the camera's view.
    void FitScreen();

private:
    void LoadArena(int backgroundIndex);
    void PlayBeginBattle();
    void HandleFinishedLoadingUIScreen();
    tasks::Task<void> LoadBackgroundImage(content::AssetReference reference);
    tasks::Task<void> LoadBackgroundMusic(content::AssetReference reference);

    services::ListenerSet _eventHandles;
    std::vector<AudioHandle> _audioHandles;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<engine::Sprite> _backgroundImage;
    std::shared_ptr<AudioData> _backgroundMusic;
    content::Handle<engine::Sprite> _imageHandle;
    content::Handle<AudioData> _musicHandle;
};

}  // namespace gorvane
