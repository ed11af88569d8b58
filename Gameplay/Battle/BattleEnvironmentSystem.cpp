/*
 * Shows the arena of a battle and plays its sounds, driven by events from the bus. An arena index
 * selects an image and a music reference, which load independently and replace the previous ones
 * only when they succeed. The image is shown and fitted to the camera as soon as it arrives, while
 * the music is only stored until the loading screen has finished. Setup must run before events can
 * have an effect, and Dispose drops the handles and subscriptions again.
 */
#include "Gameplay/Battle/BattleEnvironmentSystem.h"

#include <tuple>
#include <utility>

#include "Audio/IAudioService.h"
#include "Gameplay/Battle/BattleDataFile.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/Bounds.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

namespace {

struct ArenaFile {
    json::Text _imageReferences;
    json::Text _musicReferences;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ArenaFile::_imageReferences, "_imageReferences"},
            json::Field{&ArenaFile::_musicReferences, "_musicReferences"},
        };
    }
};

// The order of _backgroundReferences matters, because the events pick an arena by its position in
// this list.
struct SettingsFile {
    json::Text _beginBattleAudioData;
    json::List<ArenaFile> _backgroundReferences;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SettingsFile::_beginBattleAudioData, "_beginBattleAudioData"},
            json::Field{&SettingsFile::_backgroundReferences, "_backgroundReferences"},
        };
    }
};

// Waits, one check per frame, for a content load to end.
template <class T>
tasks::Task<void> UntilDone(content::Handle<T> handle) {
    // A handle that is not valid ends the wait at once; otherwise the loop could run forever on a
    // load that never started.
    while (handle.IsValid() && !handle.IsDone())
        co_await tasks::NextFrame();
}

}  // namespace

std::shared_ptr<BattleEnvironmentSystemSettings> BattleEnvironmentSystemSettings::Load(
    const data::DataAssets& assets, std::string_view name) {
    // LoadBattleDataFile has already logged why a file is missing or unreadable, so null is passed
    // on without another message.
    const auto file = LoadBattleDataFile<SettingsFile>(assets, AssetType, name);
    if (!file)
        return nullptr;
    auto settings = std::make_shared<BattleEnvironmentSystemSettings>();
    settings->SetName(std::string(name));
    // An empty name means no opening sound; the member stays unset and PlayBeginBattle then skips
    // it.
    if (!file->_beginBattleAudioData.Str().empty())
        settings->_beginBattleAudioData =
            AudioData::Load(assets, file->_beginBattleAudioData.Str());
    for (const auto& arena : file->_backgroundReferences)
        settings->_backgroundReferences.push_back(
            {content::AssetReference(arena._imageReferences.Str()),
             content::AssetReference(arena._musicReferences.Str())});
    return settings;
}

// LoadBackgroundMusic requests AudioData through the content system, and this supplies the decoder
// for that type. A decoder that is already registered is kept.
void RegisterBattleEnvironmentContent(content::ContentSystem& content) {
    if (content.HasDecoder(AudioData::AssetType))
        return;
    content.RegisterDecoder<AudioData>(
        std::string(AudioData::AssetType), [](const content::DecodeContext& context) {
            return AudioData::FromJson(context.entry.key, context.bytes);
        });
}

// ---- lifetime -----------------------------------------------------------------------------

void BattleEnvironmentSystem::Setup() {
    if (services::EventBus::Current()) {
        // The handlers hold weak pointers so that a subscription does not keep the system alive.
        // Each one that acts also checks IsDestroyed, since the object can outlive its destruction
        // in the game while a load still holds it.
        std::weak_ptr<BattleEnvironmentSystem> weak =
            std::static_pointer_cast<BattleEnvironmentSystem>(shared_from_this());
        _eventHandles.Add<BeginMatchMessageReceivedEvent>(
            [](const BeginMatchMessageReceivedEvent&) {});
        _eventHandles.Add<SetupBattleEnvironmentEvent>(
            [weak](const SetupBattleEnvironmentEvent& e) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->LoadArena(e.BackgroundIndex);
            });
        // A reconnecting player gets the arena and the opening sound from this one event; the
        // background music still waits for FinishedLoadingUIScreenEvent.
        _eventHandles.Add<ReconnectMatchEvent>([weak](const ReconnectMatchEvent& e) {
            if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                self->LoadArena(e.Message.BackgroundIndex);
                self->PlayBeginBattle();
            }
        });
        _eventHandles.Add<FinishedLoadingUIScreenEvent>(
            [weak](const FinishedLoadingUIScreenEvent&) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleFinishedLoadingUIScreen();
            });
    }
    _audioService = services::GetService<IAudioService>();
}

// A load still running is not stopped here; when it ends, it sees IsDestroyed and releases its own
// handle.
void BattleEnvironmentSystem::Dispose() {
    _imageHandle.Release();
    _musicHandle.Release();
    _imageHandle = {};
    _musicHandle = {};
    _eventHandles.RemoveAll();
    // The handle list is the one given to PlayAudio for the background music. While it is empty,
    // no stop request is made.
    for (std::size_t i = 0; i < _audioHandles.size(); ++i)
        if (_audioService)
            _audioService->StopAllAudios();
    _audioHandles.clear();
}

// ---- arena --------------------------------------------------------------------------------

const BackgroundAndMusicReference* BattleEnvironmentSystem::ChooseArena(int backgroundIndex) const {
    if (!_settings || _settings->_backgroundReferences.empty())
        return nullptr;
    const auto& arenas = _settings->_backgroundReferences;
    // An index outside the list falls back to the first arena: with three arenas, 2 selects the
    // last, while 3 and -1 both select number 0. The sign is tested before the cast, which would
    // turn -1 into a huge number.
    const bool valid =
        backgroundIndex >= 0 && static_cast<std::size_t>(backgroundIndex) < arenas.size();
    return &arenas[valid ? static_cast<std::size_t>(backgroundIndex) : 0];
}

void BattleEnvironmentSystem::LoadArena(int backgroundIndex) {
    const BackgroundAndMusicReference* arena = ChooseArena(backgroundIndex);
    if (!arena) {
        log::Warning("BattleEnvironmentSystem: no arenas to show");
        return;
    }
    // Nobody awaits the two loads, so a missing image does not hold back the music, nor the
    // reverse.
    LoadBackgroundImage(arena->_imageReferences).Forget();
    LoadBackgroundMusic(arena->_musicReferences).Forget();
}

tasks::Task<void> BattleEnvironmentSystem::LoadBackgroundImage(content::AssetReference reference) {
    // The local shared pointer keeps the system alive across the wait, so its members can still be
    // used afterwards.
    auto self = std::static_pointer_cast<BattleEnvironmentSystem>(shared_from_this());
    auto content = content::ContentSystem::Current();
    if (!content)
        co_return;
    content::Handle<engine::Sprite> handle = content->LoadAssetAsync<engine::Sprite>(reference);
    tasks::Task<void> done = UntilDone(handle);
    co_await done;
    std::shared_ptr<engine::Sprite> sprite = handle.Result();
    if (self->IsDestroyed() || !sprite) {
        handle.Release();  // a failed load keeps the previous image
        co_return;
    }
    // The replaced arena's image is released with its handle.
    self->_imageHandle.Release();
    self->_imageHandle = handle;
    // The sprite is kept even when there is no renderer to show it.
    self->_backgroundImage = sprite;
    if (self->_spriteRenderer) {
        // The sprite must be set before FitScreen, which measures the one the renderer holds.
        self->_spriteRenderer->SetSprite(sprite);
        self->FitScreen();
        self->_spriteRenderer->transform().localPosition = engine::Vector3{0, 0, 0};
    }
}

tasks::Task<void> BattleEnvironmentSystem::LoadBackgroundMusic(content::AssetReference reference) {
    auto self = std::static_pointer_cast<BattleEnvironmentSystem>(shared_from_this());
    auto content = content::ContentSystem::Current();
    if (!content)
        co_return;
    content::Handle<AudioData> handle = content->LoadAssetAsync<AudioData>(reference);
    tasks::Task<void> done = UntilDone(handle);
    co_await done;
    std::shared_ptr<AudioData> music = handle.Result();
    // As with the image, a failed load leaves the previous music and its handle untouched.
    if (self->IsDestroyed() || !music) {
        handle.Release();
        co_return;
    }
    self->_musicHandle.Release();
    self->_musicHandle = handle;
    self->_backgroundMusic = music;
}

void BattleEnvironmentSystem::FitScreen() {
    if (!_spriteRenderer || !_spriteRenderer->sprite() || !_mainCamera)
        return;
    const engine::ScreenInfo screen =
        engine::Engine::Current() ? engine::Engine::Current()->screen() : engine::ScreenInfo{};
    // orthographicSize is half the view height. With size 5 on a 1920 by 1080 screen the view is
    // 10 high and about 17.78 wide; a sprite with extents 4 and 2.5 measures 8 by 5 and is scaled
    // by about 2.22 and 2. Each axis is stretched on its own, so the picture fills the view but
    // may lose its proportions.
    const float viewHeight = 2.0f * _mainCamera->orthographicSize;
    const float viewWidth = viewHeight * static_cast<float>(screen.width) /
                            static_cast<float>(screen.height ? screen.height : 1);
    const render2d::Bounds bounds = render2d::SpriteBounds(*_spriteRenderer->sprite());
    const float spriteWidth = 2.0f * bounds.extents.x;
    const float spriteHeight = 2.0f * bounds.extents.y;
    // A sprite without area would cause a division by zero below, so the old scale stays.
    if (spriteWidth <= 0 || spriteHeight <= 0)
        return;
    _spriteRenderer->transform().localScale =
        engine::Vector3{viewWidth / spriteWidth, viewHeight / spriteHeight,
                        gameObject() ? gameObject()->transform().localScale.z : 1.0f};
}

// ---- sound --------------------------------------------------------------------------------

void BattleEnvironmentSystem::PlayBeginBattle() {
    if (_audioService && _settings && _settings->_beginBattleAudioData)
        _audioService->PlayAudio(_settings->_beginBattleAudioData, VolumeTypes::Music);
}

void BattleEnvironmentSystem::HandleFinishedLoadingUIScreen() {
    PlayBeginBattle();
    // The music starts only if LoadBackgroundMusic has stored it by now. Passing _audioHandles
    // lets Dispose know that there is sound to stop.
    if (_audioService && _backgroundMusic)
        _audioService->PlayAudio(_backgroundMusic, VolumeTypes::Music, &_audioHandles);
}

}  // namespace gorvane
