/*
 * Drives the pregame work as a chain in which each step starts the next: Setup spawns the
 * download, FinishDownloadEvent starts the monster preloads, and these start the roster loader,
 * which ends by calling FinishPregame. Each failing step reports with a retry that respawns only
 * that step, so finished steps are not repeated. Beside the chain, Tick polls the services for
 * progress and feeds the text and the bar. The Home button then opens the home screen and closes
 * this one.
 */
#include "UI/PregameScreen/PregameScreen.h"

#include <cmath>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/DownloadEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Services/IDownloadService.h"
#include "Gameplay/Loader/IMonsterMaterialLoader.h"
#include "Gameplay/Loader/IMonsterSpriteAtlasLoader.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "UI/PregameScreen/PregameFailure.h"
#include "UI/PregameScreen/PregameLoadMonsters.h"
#include "UI/PregameScreen/TipsContainer.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// Seconds the bar takes to reach a new value.
constexpr float kBarTweenSeconds = 0.1f;

// "<what>: <the failure's text>", or "<what>." for a failure without a text.
std::string FailureText(std::string_view what, const tasks::Outcome<void>& failed) {
    const std::string text = failed.Message("");
    return std::string(what) + (text.empty() ? "." : ": " + text);
}

}  // namespace

// Halves go to the even neighbour: 0.125 gives 12.5 and shows 12, while 0.375 gives 37.5 and shows
// 38, because 37 is odd. Other fractions go to the nearest whole number.
int PregameScreen::ProgressPercent(float progress) {
    // On float, as the bar's value is: 0.425f × 100 is exactly 42.5 and shows 42.
    const float percent = progress * 100.0f;
    const float floor = std::floor(percent);
    const float fraction = percent - floor;
    float rounded = fraction > 0.5f ? floor + 1 : floor;
    if (fraction == 0.5f)
        rounded = std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1;
    return static_cast<int>(rounded);
}

// Each service is required: the first one missing ends Setup before a listener is added or the
// download starts. Tick copes with such a half-set screen through its own null checks.
void PregameScreen::Setup() {
    UIScreen::Setup();

    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    _audioService = services::GetService<IAudioService>();
    if (!_audioService)
        return;
    _downloadService = services::GetService<IDownloadService>();
    if (!_downloadService)
        return;
    _monsterSpriteAtlasLoader = services::GetService<IMonsterSpriteAtlasLoader>();
    if (!_monsterSpriteAtlasLoader)
        return;
    _monsterMaterialLoader = services::GetService<IMonsterMaterialLoader>();
    if (!_monsterMaterialLoader)
        return;

    InitializeAnalyticsOnScreen(ScreensRecorded::pregame);

    std::weak_ptr<PregameScreen> weak = std::static_pointer_cast<PregameScreen>(shared_from_this());
    _listeners.Add<CheckUpdateEvent>([](const CheckUpdateEvent&) {});
    // Added before the download is spawned below, so its finish event cannot be missed.
    _listeners.Listen<FinishDownloadEvent>(*this, &PregameScreen::OnFinishDownload);

    if (_homeButton)
        AddButtonSounds::SetupButtonAudio(_homeButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock())
                self->OnHomeClick();
        });

    if (_backgroundAudioData)
        _audioService->PlayAudio(_backgroundAudioData, VolumeTypes::Music, &_audioHandles);
    else
        log::Warning("PregameScreen: no background music is set");

    if (_tipsContainer)
        _tipsContainer->Setup();

    _downloadKeys.clear();
    for (const auto& label : _downloadLabels) {
        _downloadKeys.push_back(label.RuntimeKey());
        log::Info(logtexts::PregameSetupKey + label.RuntimeKey());
    }
    Spawn(DownloadContentAsync());
}

void PregameScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true, ScreenType(), GetTimeSpent()));
}

tasks::Task<void> PregameScreen::DownloadContentAsync() {
    std::shared_ptr<IDownloadService> service = _downloadService;
    std::vector<std::string> keys = _downloadKeys;
    // The service gets a local copy of the keys to move from, so _downloadKeys stays intact for a
    // retry. Try turns an exception into an outcome that can be tested here.
    const tasks::Outcome<void> downloaded =
        co_await tasks::Try([&] { return service->DownloadAsync(std::move(keys)); });
    // Success needs nothing more here, as FinishDownloadEvent carries the work on.
    if (downloaded)
        co_return;
    std::weak_ptr<PregameScreen> weak = std::static_pointer_cast<PregameScreen>(shared_from_this());
    ReportPregameFailure(FailureText("The game files could not be downloaded", downloaded), [weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->Spawn(self->DownloadContentAsync());
    }).Forget();
}

void PregameScreen::OnFinishDownload() {
    if (IsDestroyed())
        return;
    // From now on Tick counts the download as complete, whatever the service reports, and so no
    // longer overwrites the text set below.
    _finishingDownload = true;
    if (_loadingInfoText)
        _loadingInfoText->SetText(std::string(LOADING_MONSTERS_ASSETS_TEXT));
    Spawn(PreloadMonsterAssetsAsync());
}

// Uses both loaders unchecked: it is reached only through the listener, which Setup adds after
// finding them, or through its own retry.
tasks::Task<void> PregameScreen::PreloadMonsterAssetsAsync() {
    std::vector<tasks::Task<void>> preloads;
    preloads.push_back(_monsterSpriteAtlasLoader->PreLoadConfiguredAssets());
    preloads.push_back(_monsterMaterialLoader->PreLoadConfiguredAssets());
    // The two preloads count as one step: if either fails, the retry runs both again.
    const tasks::Outcome<void> preloaded = co_await tasks::Try(tasks::WhenAll(std::move(preloads)));
    if (!preloaded) {
        std::weak_ptr<PregameScreen> weak =
            std::static_pointer_cast<PregameScreen>(shared_from_this());
        ReportPregameFailure(FailureText("The monster assets could not be loaded", preloaded),
                             [weak] {
                                 if (auto self = weak.lock(); self && !self->IsDestroyed())
                                     self->Spawn(self->PreloadMonsterAssetsAsync());
                             })
            .Forget();
        co_return;
    }
    log::Info(logtexts::PregameMonsterAssetsLoaded);
    if (_loadingInfoText)
        _loadingInfoText->SetText(std::string(LOADING_MONSTERS_TEXT));
    // The roster's setup is started before the loader's, which looks the roster up as a service
    // and does nothing if it finds none.
    if (_monsterPersistence)
        _monsterPersistence->SetupAsync().Forget();
    if (_loadMonsters)
        _loadMonsters->Setup();
}

void PregameScreen::Tick(float) {
    if (!_downloadService)
        return;
    const std::int64_t frame = engine::CurrentTime().frameCount;
    // With a delay of 3, the download text is renewed on every third frame and the bar on every
    // sixth.
    if (frame % _tickDelay != 0)
        return;

    const float download =
        _finishingDownload ? 1.0f : _downloadService->FetchDownloadPercentComplete();
    // The number is formatted first, with two decimals, then placed in the sentence: 0.5 reads
    // 50.00%.
    if (download < 1.0f && _loadingInfoText)
        _loadingInfoText->SetText(text::Format(DOWNLOADING_ASSETS_TEXT_FORMAT,
                                               text::Format("{0:F2}", download * 100.0f)));

    const float atlases =
        _monsterSpriteAtlasLoader ? _monsterSpriteAtlasLoader->GetLoadingProgress() : 0.0f;
    const float materials =
        _monsterMaterialLoader ? _monsterMaterialLoader->GetLoadingProgress() : 0.0f;
    // Each part weighs a third: a finished download with the atlases at 0.5 and the materials at 0
    // gives 1.5 / 3, so the bar shows 50%.
    const float progress = (atlases + materials + download) / 3.0f;

    if (frame % (2 * _tickDelay) == 0)
        RefreshBar(progress);
}

void PregameScreen::RefreshBar(float progress) {
    const int percent = ProgressPercent(progress);
    if (_loadingBar) {
        std::weak_ptr<ui::Slider> bar = _loadingBar;
        // Ends the tween of the previous refresh, found by the target set below, so that two
        // tweens never move the bar at once.
        tween::Kill(*_loadingBar);
        // Both accessors hold the slider weakly, so a tween outliving the bar reads 0 and writes
        // nothing.
        tween::To(
            [bar] {
                auto slider = bar.lock();
                return slider ? slider->value() : 0.0f;
            },
            [bar](float value) {
                if (auto slider = bar.lock())
                    slider->SetValue(value);
            },
            static_cast<float>(percent), kBarTweenSeconds)
            ->SetTarget(_loadingBar);
    }
    // The text jumps to the new percent at once while the bar glides there.
    if (_loadingText)
        _loadingText->SetText(text::Format(LoadingTextFormat, percent));
}

// Nothing is awaited here; the finished task just lets the roster loader co_await the call.
tasks::Task<void> PregameScreen::FinishPregame() {
    if (_homeButton)
        _homeButton->gameObject()->SetActive(true);
    if (_loadingBarContainer)
        _loadingBarContainer->SetActive(false);
    return tasks::CompletedTask();
}

void PregameScreen::OnHomeClick() {
    OpenHomeAsync().Forget();
}

tasks::Task<void> PregameScreen::OpenHomeAsync() {
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button,
                               _homeButton ? _homeButton->gameObject()->name() : std::string());
    co_await tasks::SwitchToMainThread();
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    const ScreenSpec screenSpec{_homeScreenData, false, false};
    tasks::Task<std::shared_ptr<IUIScreen>> opening =
        ui->OpenScreenAsync(screenSpec, true, LoadingType::Splash, false);
    // This screen closes only after the opening has completed, so it stays up in the meantime.
    co_await opening;
    CloseSelf();
}

// Retries still held by the error path need no removal here, since they check for a destroyed
// screen themselves.
void PregameScreen::Dispose() {
    _listeners.RemoveAll();
}

}  // namespace gorvane
