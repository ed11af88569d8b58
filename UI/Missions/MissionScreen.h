#pragma once
// The player's daily missions: the ongoing ones in one list, the completed
// ones in a second list shown with the first completed mission, the
// mission-coin balance and the time left until the missions refresh at the
// next UTC midnight, when they are read again if the screen is still open.
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "Backend/Dbos/MissionDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Missions/MissionInfoTemplate.h"

namespace gorvane {

class IAccountData;
class IProgressData;
class IWalletData;

class MissionScreen : public UIScreen {
public:
    static constexpr std::string_view TimeLeftFormatText =
        "Missions Refresh In: <color=#FFB000> {0}H {1}M </color>";
    static constexpr int NextDay = 1;
    // Milliseconds between two cards appearing.
    static constexpr int CardInterim = 300;

    // Editor-set; `_uiContainer` may be unset.
    engine::Prefab _missionInfoTemplate;
    std::shared_ptr<ui::Button> _closeButton;
    std::shared_ptr<engine::GameObject> _uiContainer;
    std::shared_ptr<ui::Label> _timeToResetMissionsText;
    std::shared_ptr<ui::Label> _playerMissionCoinText;
    std::shared_ptr<engine::GameObject> _onGoingMissionsSpawnReference;
    std::shared_ptr<engine::GameObject> _completeMissionsSpawnReference;

    void Setup() override;
    void Dispose() override;

    tasks::Task<void> FetchMissionsScreenInfo();
    void InstantiateMissions(std::vector<MissionDbo> missions);
    tasks::Task<void> FetchCoins();
    tasks::Task<void> UpdateTimeMethod();
    void FinishLoadingEvent();

    // The next UTC midnight after `now`, and the text of the time left until it.
    static std::chrono::system_clock::time_point NextReset(
        std::chrono::system_clock::time_point now);
    static std::string TimeLeftText(std::chrono::system_clock::duration left);

    // The cards shown, in creation order.
    const std::vector<std::shared_ptr<MissionInfoTemplate>>& Cards() const {
        return _currentMissionsSlots;
    }

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<void> ReadFirstTime();
    tasks::Task<void> InstantiateMissionsAsync(std::vector<MissionDbo> missions);
    tasks::Task<void> RefreshAtReset();
    bool Closed() const;

    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IAccountData> _accountData;
    std::shared_ptr<IWalletData> _walletData;
    std::vector<MissionDbo> _missionsDbo;
    std::vector<std::shared_ptr<MissionInfoTemplate>> _currentMissionsSlots;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenSource;
    bool _disposed = false;
};

}  // namespace gorvane
