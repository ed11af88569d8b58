#pragma once
// The pregame screen, opened after a successful login. It plays its music and shows a rotating
// tip while it brings the device up to date: the download service fetches the remote content of
// its labels, then both monster preloaders run together, then the roster is set up and loaded.
// Its bar shows the mean of the download's and the two preloads' progress. When everything is
// done the Home button shows; it opens the home screen and closes this one.
//
// A step that fails (the download, a preload, the roster load) reports on the shared error path
// with a retry of that step; the screen then waits for the retry.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioHandle.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAudioService;
class IDownloadService;
class IMonsterMaterialLoader;
class IMonsterSpriteAtlasLoader;
class MonsterPersistence;
class PregameLoadMonsters;
class TipsContainer;

class PregameScreen : public UIScreen {
public:
    static constexpr std::string_view LoadingTextFormat = "Loading {0}%";
    static constexpr std::string_view LOADING_MONSTERS_ASSETS_TEXT =
        "Loading Monsters assets to the game...";
    static constexpr std::string_view LOADING_MONSTERS_TEXT = "Loading your Gorvanes...";
    static constexpr std::string_view DOWNLOADING_ASSETS_TEXT_FORMAT =
        "We are downloading the game files, please wait a moment. {0}% Completed";

    // Editor data.
    std::shared_ptr<ui::Button> _homeButton;
    std::shared_ptr<engine::GameObject> _loadingBarContainer;
    std::shared_ptr<ui::Slider> _loadingBar;  // 0..100
    std::shared_ptr<ui::Label> _loadingText;
    std::shared_ptr<ui::Label> _loadingInfoText;
    content::AssetLabelReference _preloadLabel;
    std::vector<content::AssetLabelReference> _downloadLabels;
    std::shared_ptr<ScreenData> _homeScreenData;
    std::shared_ptr<MonsterPersistence> _monsterPersistence;
    std::shared_ptr<PregameLoadMonsters> _loadMonsters;
    std::shared_ptr<AudioData> _backgroundAudioData;
    std::shared_ptr<TipsContainer> _tipsContainer;

    void Setup() override;
    void Open() override;
    void Tick(float deltaTime) override;
    void Dispose() override;
    // Shows the Home button and hides the loading bar.
    tasks::Task<void> FinishPregame();

    // progress × 100 rounded to a whole number, halves to the even neighbour.
    static int ProgressPercent(float progress);

    bool FinishingDownload() const { return _finishingDownload; }
    const std::vector<std::string>& DownloadKeys() const { return _downloadKeys; }

private:
    tasks::Task<void> DownloadContentAsync();
    void OnFinishDownload();
    tasks::Task<void> PreloadMonsterAssetsAsync();
    void OnHomeClick();
    tasks::Task<void> OpenHomeAsync();
    void RefreshBar(float progress);

    services::ListenerSet _listeners;
    std::vector<AudioHandle> _audioHandles;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IDownloadService> _downloadService;
    std::shared_ptr<IMonsterSpriteAtlasLoader> _monsterSpriteAtlasLoader;
    std::shared_ptr<IMonsterMaterialLoader> _monsterMaterialLoader;
    std::vector<std::string> _downloadKeys;
    bool _finishingDownload = false;
    int _tickDelay = 3;
};

}  // namespace gorvane
