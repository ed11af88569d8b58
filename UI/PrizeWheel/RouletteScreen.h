#pragma once
// The prize wheel screen: one spin ticket (the wallet's "CasinoTicket") spins the wheel, whose
// slices are the catalogue's prizes; the game server picks and grants the prize and the wheel
// stops on it. A ticket window sells ticket packs (the catalogue's offers) for credits, and a
// countdown shows the time to the next daily free ticket, which it asks the server for at
// every UTC midnight.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioHandle.h"
#include "Backend/Dbos/OfferDbo.h"
#include "Backend/Dbos/WalletDbo.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Credits/Selection.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/PrizeWheel/Roulette.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAudioService;
class IAuthenticationService;
class IGlobalDatabaseService;
class IMonsterPersistence;
class IRouletteService;
class IProgressData;
class IWalletData;
class MonsterSpawnSystemSettings;
class ScreenIntroTextSO;
class SpawnPoints;
struct UpdateSpinButtonEvent;

// ---- the daily ticket countdown ----

class RouletteTimer : public engine::Component {
public:
    static constexpr const char* TimeLeftFormat = "{0}H{1}M";

    std::shared_ptr<ui::Label> _nextExecutionTimeText;
    float _updateInterval = 60;  // seconds of real time between checks

    RouletteTimer() { EnableUpdate(); }

    // The time left read as the label shows it: whole hours and the minutes within the hour.
    static std::string FormatTimeLeft(std::chrono::seconds left);

    void Setup();
    std::chrono::system_clock::time_point NextExecutionDate() const { return _nextExecutionDate; }

protected:
    void Update(float deltaTime) override;

private:
    void CalculateNextExecutionDate(std::chrono::seconds timeOfDay);
    void UpdateTimer();
    void UpdateWalletTicket();

    bool _running = false;
    std::chrono::system_clock::time_point _nextExecutionDate{};
    double _lastUpdateTime = 0;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IRouletteService> _rouletteSystem;
};

// ---- the ticket window ----

class RouletteBuyWindow : public engine::Component, public ui::IPointerClickHandler {
public:
    static constexpr const char* NotEnoughCredits = "Not enough credits!";

    std::shared_ptr<ui::Button> _closeButton, _backgroundInteractable;
    std::shared_ptr<ButtonWithText> _buyButton;
    std::shared_ptr<engine::GameObject> _container;
    std::shared_ptr<SelectionManager> _selectionManager;
    // The card of one offer: an OfferCard and a SelectionHandler.
    engine::Prefab _offerCard;
    // The pictures of the first, second and third card.
    std::shared_ptr<engine::Sprite> _smallSprite, _bigSprite, _grandSprite;

    void Setup(const std::vector<OfferDbo>& offers);
    void SpawnCards(const std::vector<OfferDbo>& offers);
    void Show();
    void Hide();
    bool IsShown() const;
    void OnPointerClick(ui::PointerEventData& data) override;
    void Dispose();

    const std::shared_ptr<WalletDbo>& Wallet() const { return _userWallet; }
    bool Closed() const { return IsDestroyed(); }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void HandleBuyButtonClick();
    void HandleCloseButtonClick();
    void HandleCardSelectedEvent(const CardSelectedEvent&);
    void DeselectAll();
    static tasks::Task<void> ReadWallet(std::weak_ptr<RouletteBuyWindow> weak);
    static tasks::Task<void> Buy(std::weak_ptr<RouletteBuyWindow> weak, OfferDbo offer);
    static tasks::Task<void> UpdateWallet(std::weak_ptr<RouletteBuyWindow> weak);

    std::shared_ptr<WalletDbo> _userWallet;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IRouletteService> _rouletteSystem;
    services::ListenerSet _eventHandles;
    services::ListenerSet _closeClicks;  // on the close button and the background
    std::vector<AudioHandle> _audioHandles;
    bool _buying = false;
};

// ---- the screen ----

class RouletteScreen : public UIScreen {
public:
    static constexpr int RollFee = 1;
    static constexpr const char* SpinText = "Spin";
    static constexpr const char* BuySpinsText = "Buy Spins";
    static constexpr const char* AvailableSpinsFormat =
        "<color=#F9B41A>{0}</color> spins available";

    // Editor data.
    std::shared_ptr<BackToHomeButton> _homeButton, _backButton;
    std::shared_ptr<Roulette> _roulette;
    std::shared_ptr<RouletteBuyWindow> _buyWindow;
    std::shared_ptr<RouletteTimer> _timer;
    std::shared_ptr<ButtonWithText> _buttonSpin;
    std::shared_ptr<ui::Label> _availableSpin, _display;
    std::shared_ptr<ui::Image> _prizeIcon;
    std::shared_ptr<AudioData> _spinSound;
    std::shared_ptr<engine::GameObject> _idleImage, _rewardContainer, _goodLuck;
    std::vector<std::shared_ptr<engine::Sprite>> _sprites;
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    // The wheel's slices: the prizes ordered by slice (ties keep their order), prize i with
    // picture i (none past the pictures).
    static std::vector<RoulettePieceData> PiecesFor(
        const std::vector<std::pair<std::int32_t, std::string>>& slicesAndNames,
        const std::vector<std::shared_ptr<engine::Sprite>>& sprites);

    void Setup() override;
    void Open() override;
    void Dispose() override;

    int CasinoTickets() const { return _casinoTickets; }
    bool Closed() const { return _disposed || IsDestroyed(); }

protected:
    void OnDestroy() override;

private:
    static tasks::Task<void> SetupAsync(std::weak_ptr<RouletteScreen> weak);
    static tasks::Task<void> SpinAsync(std::weak_ptr<RouletteScreen> weak);
    static tasks::Task<void> EndOfSpinAsync(std::weak_ptr<RouletteScreen> weak);
    static tasks::Task<void> RecoverFromFailedSpin(std::weak_ptr<RouletteScreen> weak);
    void OnSpinButtonClick();
    void EndOfSpin(const RoulettePieceData& slice);
    void DisplayReward(bool shown);
    void UpdateAvailableSpins();
    void UpdateButtonText(bool hasFunds);
    void HandleUpdateButtonEvent(const UpdateSpinButtonEvent& e);

    bool _firstRoll = true;
    int _casinoTickets = 0;
    bool _disposed = false;
    bool _wired = false;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _eventHandles;
    std::vector<AudioHandle> _audioHandles;
};

}  // namespace gorvane
