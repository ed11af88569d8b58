/*
 * Loads the daily missions, lays them out as cards and reads them again at the next UTC midnight.
 * Setup gets the services and starts the first read, which refreshes the account, shows the
 * content, fetches the missions and then the coins. The cards are added by a separate task, one at
 * a time, while the coins are being read. The tasks run across waits during which the screen may
 * close, so they check Closed after resuming, and Dispose cancels the timed waits through a shared
 * token source.
 */
#include "UI/Missions/MissionScreen.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"
#include "UI/Core/WeakCall.h"
#include "UI/PregameScreen/PregameFailure.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

using Clock = std::chrono::system_clock;

Clock::time_point MissionScreen::NextReset(Clock::time_point now) {
    const auto today = std::chrono::floor<std::chrono::days>(now);
    // Rounding down to the day and adding one gives a time later than now, even at midnight
    // itself: 18:17:30 on the 4th and 00:00:00 on the 4th both give 00:00 on the 5th.
    return today + std::chrono::days(NextDay);
}

std::string MissionScreen::TimeLeftText(Clock::duration left) {
    // Seconds are dropped: 5 h 42 min 30 s is 342 minutes, shown as 5H 42M.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count();
    return text::Format(TimeLeftFormatText, (minutes / 60) % 24, minutes % 60);
}

void MissionScreen::Setup() {
    UIScreen::Setup();
    SetupAsync().Forget();
}

tasks::Task<void> MissionScreen::SetupAsync() {
    _eventService = services::EventBus::Current();
    _userDatabaseService = services::GetService<IProgressData>();
    _accountData = services::GetService<IAccountData>();
    _walletData = services::GetService<IWalletData>();
    if (!_eventService || !_userDatabaseService || !_accountData || !_walletData)
        co_return;
    AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick,
                                      WeakCall<UIScreen>(*this, &UIScreen::CloseSelf));
    // Must exist before the first read, because the card task and the reset timer take their
    // tokens from it without a null check.
    _cancellationTokenSource = std::make_shared<tasks::CancellationTokenSource>();
    tasks::Task<void> first = ReadFirstTime();
    co_await first;
}

tasks::Task<void> MissionScreen::ReadFirstTime() {
    // The message is carried out of the handler because co_await is not allowed inside a catch
    // block, and the report below has to be awaited.
    std::string failure;
    try {
        tasks::Task<void> read = FetchMissionsScreenInfo();
        co_await read;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (Closed())
        co_return;
    if (!failure.empty()) {
        // The overlay leaves and the player is told, with a retry of the read.
        FinishLoadingEvent();
        // The retry holds the screen weakly, so a report left open does not keep a closed screen
        // alive.
        std::weak_ptr<MissionScreen> weak =
            std::static_pointer_cast<MissionScreen>(shared_from_this());
        tasks::Task<void> report = ReportScreenFailure(
            "MissionScreen", "The missions could not be read: " + failure, [weak] {
                if (auto self = weak.lock(); self && !self->Closed())
                    self->ReadFirstTime().Forget();
            });
        co_await report;
        co_return;
    }
    // Started without being awaited: it lasts until the reset, and waiting for it would hold back
    // the loading event until then.
    UpdateTimeMethod().Forget();
    FinishLoadingEvent();
}

tasks::Task<void> MissionScreen::FetchMissionsScreenInfo() {
    // Local copies keep the services alive for the whole read, whatever happens to the screen's
    // own pointers during the waits.
    std::shared_ptr<IProgressData> service = _userDatabaseService;
    std::shared_ptr<IAccountData> accountData = _accountData;
    tasks::Task<void> account = accountData->UpdateAccountAsync();
    co_await account;
    if (Closed())
        co_return;
    if (_uiContainer)
        _uiContainer->SetActive(true);
    tasks::Task<MissionValue> read = service->FetchMissions();
    const MissionValue missions = co_await read;
    if (Closed())
        co_return;
    _missionsDbo.assign(missions.Missions.begin(), missions.Missions.end());
    // Returns at the first card's delay, so the coin read does not wait for the list to fill.
    if (!_missionsDbo.empty())
        InstantiateMissions(_missionsDbo);
    tasks::Task<void> coins = FetchCoins();
    co_await coins;
}

void MissionScreen::InstantiateMissions(std::vector<MissionDbo> missions) {
    InstantiateMissionsAsync(std::move(missions)).Forget();
}

// Takes the list by value because the task outlives its caller, and a later read may replace
// _missionsDbo while cards are still being added.
tasks::Task<void> MissionScreen::InstantiateMissionsAsync(std::vector<MissionDbo> missions) {
    for (const auto& card : _currentMissionsSlots)
        if (card && card->gameObject())
            engine::GameObject::Destroy(card->gameObjectPtr());
    _currentMissionsSlots.clear();
    // Starts from the section's present state, so a refresh that finds it already shown does not
    // activate it again.
    bool completedShown =
        _completeMissionsSpawnReference && _completeMissionsSpawnReference->activeSelf();
    const tasks::CancellationToken token = _cancellationTokenSource->Token();
    for (const MissionDbo& mission : missions) {
        // Cards stop once the screen has closed.
        if (Closed())
            co_return;
        engine::GameObject* parent = _onGoingMissionsSpawnReference.get();
        if (mission.Completed) {
            if (!completedShown && _completeMissionsSpawnReference) {
                _completeMissionsSpawnReference->SetActive(true);
                completedShown = true;
            }
            parent = _completeMissionsSpawnReference.get();
        }
        auto object = engine::Instantiate(_missionInfoTemplate, parent);
        if (auto card = object ? object->GetComponent<MissionInfoTemplate>() : nullptr) {
            _currentMissionsSlots.push_back(card);
            card->Setup(mission);
        }
        try {
            // Spaces the cards 300 ms apart, so the fifth appears about 1.2 s after the first.
            // Dispose cancels the token, which ends the wait with an exception and stops the
            // remaining cards.
            co_await tasks::WallDelay(CardInterim, token);
        } catch (const tasks::OperationCanceledException&) {
            co_return;
        }
    }
}

// An exception here passes through FetchMissionsScreenInfo, so a failed coin read counts as a
// failed read of the missions. A null wallet leaves the label as it was.
tasks::Task<void> MissionScreen::FetchCoins() {
    std::shared_ptr<IWalletData> service = _walletData;
    tasks::Task<std::shared_ptr<WalletDbo>> read = service->FetchWalletAsync();
    const std::shared_ptr<WalletDbo> wallet = co_await read;
    if (!Closed() && wallet && _playerMissionCoinText)
        _playerMissionCoinText->SetText(std::to_string(wallet->MissionCoin));
}

tasks::Task<void> MissionScreen::UpdateTimeMethod() {
    // The clock is read once, so the reset and the time left are worked out from the same moment.
    // At 18:17:30 UTC that leaves 5 h 42 min 30 s, a wait of 20550 seconds.
    const Clock::time_point now = engine::CurrentTime().UtcNow();
    const Clock::duration left = NextReset(now) - now;
    if (_timeToResetMissionsText)
        _timeToResetMissionsText->SetText(TimeLeftText(left));
    try {
        co_await tasks::DelaySeconds(std::chrono::duration<double>(left).count(),
                                     _cancellationTokenSource->Token());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    if (!Closed())
        RefreshAtReset().Forget();
}

// Unlike the first read, a failure here is logged and the player gets no retry prompt.
tasks::Task<void> MissionScreen::RefreshAtReset() {
    try {
        tasks::Task<void> read = FetchMissionsScreenInfo();
        co_await read;
    } catch (const std::exception& e) {
        log::Error("MissionScreen: the missions could not be read again: {}", e.what());
    }
}

void MissionScreen::FinishLoadingEvent() {
    services::Raise(gorvane::FinishedLoadingEvent(true));
}

bool MissionScreen::Closed() const {
    return _disposed || IsDestroyed();
}

// Can run more than once, since OnDestroy calls it too. The source is null if Setup stopped at a
// missing service.
void MissionScreen::Dispose() {
    _disposed = true;
    if (_cancellationTokenSource)
        _cancellationTokenSource->Cancel();
}

void MissionScreen::OnDestroy() {
    Dispose();
}

}  // namespace gorvane
