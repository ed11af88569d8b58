/*
 * Runs the battle lobby's matchmaking controls: a button that starts or cancels the search, a
 * popup for the loot pot, an options bar and a popup for the number of rounds. The search button
 * follows a small state machine fed by the number of filled team slots and by the outcome of
 * stopping a search. The other controls pass choices to the matchmaking or wallet service and talk
 * to each other through the event bus. The loot pot shown in the options changes when the wallet's
 * update event arrives, not at the click.
 */
#include "UI/BattleLobby/MatchmakingControls.h"

#include "Audio/AudioTypes.h"
#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

namespace {

// The button's click with the designer's sound, or the common click sound when it has none.
services::Subscription WireWithSound(const std::shared_ptr<ui::Button>& button,
                                     const std::shared_ptr<AudioData>& sound,
                                     std::function<void()> action) {
    if (sound)
        return AddButtonSounds::ListenButtonAudio(button, sound, std::move(action));
    return AddButtonSounds::ListenButtonAudio(button, UIAudioNames::CommonButtonClick,
                                              std::move(action));
}

}  // namespace

// ---- FindMatchManager ----

void FindMatchManager::Setup() {
    // Without the event bus or one of the three services nothing is wired, so the button stays as
    // the scene set it.
    if (!services::EventBus::Current())
        return;
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _audioService = services::GetService<IAudioService>();
    _matchmakingService = services::GetService<IMatchmakingService>();
    if (!_monsterPersistence || !_audioService || !_matchmakingService)
        return;
    if (_vfxSearching)
        _vfxSearching->SetActive(false);
    _eventHandles.Add<CancelMatchmakingEvent>(
        WeakCall(*this, &FindMatchManager::HandleCancelMatchmakingEvent));
    AddListenerFindMatchButton();
    // Off until UpdateMonsterTeam at the end of Setup has counted the team and chosen a state.
    SetButtonInteractable(false);
    // The team subscription holds a weak pointer so that it does not keep this manager alive.
    // IsDestroyed is tested as well, because a destroyed component can still be referenced
    // elsewhere.
    std::weak_ptr<FindMatchManager> weak =
        std::static_pointer_cast<FindMatchManager>(shared_from_this());
    _teamChange = _monsterPersistence->OnTeamMembersChange().Add([weak](std::int32_t index) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->UpdateMonsterTeam(index);
    });
    // The index is ignored and the whole team is recounted, so 0 is only a filler that brings the
    // controls in line with the current team.
    UpdateMonsterTeam(0);
}

void FindMatchManager::SetButtonInteractable(bool value) {
    if (_findMatchButton)
        _findMatchButton->SetInteractable(value);
}

void FindMatchManager::AddListenerFindMatchButton() {
    if (!_findMatchButton)
        return;
    // Finding and cancelling share one button and one subscription field: the field holds either
    // this handler or the one from AddListenerCancelMatchButton, depending on the state.
    _findMatchClick = WireWithSound(_findMatchButton, _findMatchButtonAudioData,
                                    WeakCall(*this, &FindMatchManager::HandleFindMatchButtonClick));
}

void FindMatchManager::AddListenerCancelMatchButton() {
    if (!_findMatchButton)
        return;
    _findMatchClick =
        WireWithSound(_findMatchButton, _findMatchButtonAudioData,
                      WeakCall(*this, &FindMatchManager::HandleCancelFindMatchButtonClick));
}

// Recounts the filled slots and uses the count as battle mode: a team of monster, empty slot,
// monster gives 2. A team change also stops the search, since a running one was started with the
// earlier count.
void FindMatchManager::UpdateMonsterTeam(int) {
    int count = 0;
    if (_monsterPersistence)
        for (const auto& member : _monsterPersistence->MonsterBattleTeam())
            if (!member.NftId.IsNullOrEmpty())
                ++count;
    _selectedBattleMode = count;
    // Leaves FindingMatch at once, before the stop request has finished; CancelMatchmaking later
    // restores the button's text and handler.
    ChangeTextIntroduction(false);
    Spawn(CancelMatchmaking());
}

// Picks the next state, not just a text. When not searching, the count decides: 0 asks for a first
// monster, and any other count allows a search.
void FindMatchManager::ChangeTextIntroduction(bool isSearchingMatch) {
    if (isSearchingMatch)
        ChangeState(FindMatchState::FindingMatch);
    else if (_selectedBattleMode != 0)
        ChangeState(FindMatchState::BattleModeSelectedAndRoundTurn);
    else
        ChangeState(FindMatchState::SelectFirstMonster);
}

// Applies a state to the button, texts, effect and canvas group. An empty team overrides the
// requested state: CancelMatch with count 0 restores the find text and handler, then continues as
// SelectFirstMonster, which leaves the button disabled.
void FindMatchManager::ChangeState(FindMatchState state) {
    if (_selectedBattleMode == 0) {
        // A cancel still turns the button back into the find button, also when no monster is
        // left to search with (else it would read "CANCEL" and cancel on the next search).
        if (state == FindMatchState::CancelMatch) {
            if (_findMatchText)
                _findMatchText->SetText(FindButtonText);
            AddListenerFindMatchButton();
        }
        state = FindMatchState::SelectFirstMonster;
    }
    _currentFindMatchState = state;
    const auto alpha = [this](float value) {
        if (_canvasGroup)
            _canvasGroup->SetAlpha(value);
    };
    switch (state) {
        case FindMatchState::SelectFirstMonster:
            if (_vfxSearching)
                _vfxSearching->SetActive(false);
            if (_introductionText)
                _introductionText->SetText(SelectMonsterText);
            SetButtonInteractable(false);
            alpha(DisableCanvasGroup);
            break;
        case FindMatchState::BattleModeSelectedAndRoundTurn:
            if (_vfxSearching)
                _vfxSearching->SetActive(false);
            if (_introductionText)
                _introductionText->SetText(
                    text::Format(FormatTeamSelectedText, _selectedBattleMode));
            SetButtonInteractable(true);
            alpha(1);
            break;
        case FindMatchState::FindingMatch:
            if (_vfxSearching)
                _vfxSearching->SetActive(true);
            if (_introductionText)
                _introductionText->SetText(FindingBattleText);
            if (_findMatchText)
                _findMatchText->SetText(CancelButtonText);
            SetButtonInteractable(true);
            alpha(1);
            // From here a click cancels; the handler stays until a CancelMatch state puts the find
            // handler back.
            AddListenerCancelMatchButton();
            break;
        case FindMatchState::CancelMatch:
            if (_vfxSearching)
                _vfxSearching->SetActive(false);
            if (_findMatchText)
                _findMatchText->SetText(FindButtonText);
            AddListenerFindMatchButton();
            // CancelMatch is only a passing state. This call re-enters ChangeState once and, as
            // the count is not 0 here, settles in BattleModeSelectedAndRoundTurn.
            ChangeTextIntroduction(false);
            break;
    }
}

void FindMatchManager::StartMatchmaking(int battleMode) {
    if (!_matchmakingService)
        return;
    // The mode is set before the search starts so that the request can use it. The start is not
    // awaited, so the controls show the searching state immediately, whatever its result.
    _matchmakingService->SetBattleMode(battleMode);
    _matchmakingService->StartMatchmakingAsync().Forget();
    ChangeState(FindMatchState::FindingMatch);
}

void FindMatchManager::FindMatch() {
    StartMatchmaking(_selectedBattleMode);
}

void FindMatchManager::PlayMusic(const std::shared_ptr<AudioData>& data) {
    if (!_audioService || !data)
        return;
    // Music is optional: a failure to play it is logged and does not escape into the click
    // handler.
    try {
        _audioService->PlayAudio(data, VolumeTypes::Music);
    } catch (const std::exception& e) {
        log::Warning("FindMatchManager: the music does not play: {}", e.what());
    }
}

void FindMatchManager::HandleFindMatchButtonClick() {
    FindMatch();
    PlayMusic(_backgroundMusicAudioData);
}

void FindMatchManager::HandleCancelFindMatchButtonClick() {
    Spawn(CancelMatchmaking());
    PlayMusic(_findMatchMusicAudioData);
}

// Stops the search and returns the controls to their idle state, even when the stop fails, so the
// player is not left with a disabled button.
tasks::Task<void> FindMatchManager::CancelMatchmaking() {
    // The local copy keeps the service alive across the await.
    std::shared_ptr<IMatchmakingService> matchmaking = _matchmakingService;
    if (!matchmaking)
        co_return;
    // Blocks further clicks while the stop request is pending.
    SetButtonInteractable(false);
    tasks::Task<void> stop = matchmaking->StopMatchmakingAsync();
    auto stopped = co_await tasks::Try(stop);
    if (!stopped)
        log::Warning("FindMatchManager: stopping the search failed: {}", stopped.Message());
    // Must come before ChangeState, which turns the button off again when the team is empty. In
    // the reverse order an empty team could start a search.
    SetButtonInteractable(true);
    ChangeState(FindMatchState::CancelMatch);
}

void FindMatchManager::HandleCancelMatchmakingEvent(const CancelMatchmakingEvent&) {
    // Ignores the event outside a search, for example when the player goes back home without
    // having started one.
    if (_currentFindMatchState == FindMatchState::FindingMatch)
        Spawn(CancelMatchmaking());
}

void FindMatchManager::Dispose() {
    // Ends the subscriptions only. A running search is not stopped here; leaving through the home
    // button raises CancelMatchmakingEvent for that.
    _teamChange.End();
    _findMatchClick.End();
    _eventHandles.RemoveAll();
}

// ---- LootPotPopup ----

void LootPotPopup::Initialize() {
    // The matchmaking service is only required to exist; the popup works through the wallet
    // service.
    auto matchmaking = services::GetService<IMatchmakingService>();
    _userDatabaseService = services::GetService<IWalletData>();
    if (!matchmaking || !services::EventBus::Current() || !_userDatabaseService)
        return;
    SetListeners();
    GetCurrentLootPot();
}

// May run more than once: the buttons are wired the first time only, while the event listeners are
// removed and added again, so neither is doubled.
void LootPotPopup::SetListeners() {
    if (!_initialized) {
        _initialized = true;
        std::weak_ptr<LootPotPopup> weak =
            std::static_pointer_cast<LootPotPopup>(shared_from_this());
        for (const auto& option : _lootPotOptions) {
            if (!option.LootPotButton())
                continue;
            // Copied so that the click handler does not depend on the option entry of the loop.
            const LootPotType type = option.LootPotType();
            AddButtonSounds::SetupButtonAudio(
                option.LootPotButton(), UIAudioNames::CommonButtonClick, [weak, type] {
                    if (auto self = weak.lock(); self && !self->IsDestroyed())
                        self->HandleLootPotOptionClick(type);
                });
        }
        if (_closeButton)
            AddButtonSounds::SetupButtonAudio(
                _closeButton, UIAudioNames::CommonButtonClick,
                WeakCall(*this, &LootPotPopup::HandleCloseButtonClick));
    }
    _eventHandles.RemoveAll();
    _eventHandles.Add<ChangeModeLootPotEvent>(
        WeakCall(*this, &LootPotPopup::HandleChangeModeLootPotEvent));
    _eventHandles.Add<UpdateUserReservedPotEvent>(
        WeakCall(*this, &LootPotPopup::HandleReceivedChangeLootPot));
}

void LootPotPopup::ShowPopUp(bool value) {
    gameObject()->SetActive(value);
}

void LootPotPopup::GetCurrentLootPot() {
    if (_userDatabaseService)
        _lootPotSelected = _userDatabaseService->FetchUserReservedPot();
}

// Sends the choice without waiting and leaves _lootPotSelected untouched; that field follows
// UpdateUserReservedPotEvent.
void LootPotPopup::SetLootPotMatchMaking(LootPotType lootPotType) {
    if (_userDatabaseService)
        _userDatabaseService->SetLootPotTypeRpc(lootPotType).Forget();
}

void LootPotPopup::HandleLootPotOptionClick(LootPotType lootPotType) {
    ChangeLootPot(lootPotType);
    ShowPopUp(false);
}

void LootPotPopup::ChangeLootPot(LootPotType lootPotType) {
    SetLootPotMatchMaking(lootPotType);
}

void LootPotPopup::HandleChangeModeLootPotEvent(const ChangeModeLootPotEvent& event) {
    // Ruthless mode sends the pot last fetched or reported, and the other mode sends the free one.
    SetLootPotMatchMaking(event.IsRuthlessMode ? _lootPotSelected : FreeLootPotType);
}

void LootPotPopup::HandleReceivedChangeLootPot(const UpdateUserReservedPotEvent& event) {
    _lootPotSelected = event.LootPotType;
}

// ---- OptionsManager ----

void OptionsManager::Setup() {
    if (!services::EventBus::Current() || !services::GetService<IWalletData>())
        return;
    _eventHandles.Add<UpdateUserReservedPotEvent>(
        WeakCall(*this, &OptionsManager::HandleSetLootPotEvent));
    SetListeners();
    SetBackToHomeButton();
    ButtonAudioSetup();
}

void OptionsManager::SetListeners() {
    if (_battleRoundsButton)
        Hold(_battleRoundsButton->onClick.AddListener(
            [] { services::Raise(ShowBattleRoundsEvent{}); }));
    if (_lootPotOption) {
        // A weak pointer, because a button owning a handler that owns the button would never be
        // released.
        std::weak_ptr<ui::Button> button = _lootPotOption;
        Hold(_lootPotOption->onClick.AddListener([button] {
            services::Raise(ShowLootPotPopUpEvent{});
            // Stays off until SetModeText enables it again on the next loot pot update.
            if (auto self = button.lock())
                self->SetInteractable(false);
        }));
    }
}

void OptionsManager::SetBackToHomeButton() {
    if (!_backToHomeButton)
        return;
    // The name is copied so that the handler need not reach back to the button when the scene
    // closes.
    const std::string name = _backToHomeButton->gameObject()->name();
    // FindMatchManager answers this event by stopping a search in progress.
    Hold(_backToHomeButton->OnChangeScene.Add([] { services::Raise(CancelMatchmakingEvent{}); }));
    Hold(_backToHomeButton->OnChangeScene.Add(
        [name] { services::Raise(CloseSceneEvent(ReasonsToEnded::click_button, name)); }));
    _backToHomeButton->Setup();
}

void OptionsManager::ButtonAudioSetup() {
    std::shared_ptr<ui::Button> backToHome =
        _backToHomeButton ? _backToHomeButton->gameObject()->GetComponent<ui::Button>() : nullptr;
    for (const auto& button : {_battleRoundsButton, _lootPotOption, backToHome}) {
        if (!button)
            continue;
        auto* object = button->gameObject();
        auto player = object->GetComponent<ButtonAudioPlayer>();
        // An existing player is reused with its own button reference; a new one needs _button
        // assigned before Setup.
        if (!player) {
            player = object->AddComponent<ButtonAudioPlayer>();
            player->_button = button;
        }
        player->Setup(UIAudioNames::CommonButtonClick);
    }
}

// Takes the pot's numeric value: 0 gives "Free" with the off toggle, while 10 gives "Ruthless"
// with the on toggle and 10 in the pot label.
void OptionsManager::SetModeText(int lootPotType) {
    const bool ruthless = lootPotType > 0;
    if (_modeText)
        _modeText->SetText(ruthless ? "Ruthless" : "Free");
    if (_lootPotText)
        _lootPotText->SetText(text::Format(FormatLootPot, lootPotType));
    if (_lootPotOption)
        _lootPotOption->SetInteractable(true);
    if (_toggleOn)
        _toggleOn->SetActive(ruthless);
    if (_toggleOff)
        _toggleOff->SetActive(!ruthless);
}

void OptionsManager::HandleSetLootPotEvent(const UpdateUserReservedPotEvent& event) {
    SetModeText(static_cast<int>(event.LootPotType));
}

void OptionsManager::Dispose() {
    _eventHandles.RemoveAll();
}

// ---- BattleRoundsPopUpController ----

void BattleRoundsPopUpController::Initialize() {
    _matchmakingService = services::GetService<IMatchmakingService>();
    // The service is looked up on each call but the buttons are wired once. If the service is
    // absent, _initialized stays false, so a later call can still wire them.
    if (!_matchmakingService || _initialized)
        return;
    _initialized = true;
    std::weak_ptr<BattleRoundsPopUpController> weak =
        std::static_pointer_cast<BattleRoundsPopUpController>(shared_from_this());
    for (const RoundOption* option : {&_oneRoundOption, &_threeRoundsOption}) {
        if (!option->_button)
            continue;
        // The enum's numeric value is the number of rounds handed to the service.
        const int rounds = static_cast<int>(option->_battleRoundsOption);
        Hold(option->_button->onClick.AddListener([weak, rounds] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleChangeBattleOption(rounds);
        }));
    }
    if (_closePopUp)
        Hold(_closePopUp->onClick.AddListener(
            WeakCall(*this, &BattleRoundsPopUpController::ClosePopUp)));
}

void BattleRoundsPopUpController::ShowPopUp() {
    gameObject()->SetActive(true);
}

void BattleRoundsPopUpController::ClosePopUp() {
    gameObject()->SetActive(false);
}

void BattleRoundsPopUpController::SetBattleRounds(int rounds) {
    if (_matchmakingService)
        _matchmakingService->SetNumberRound(rounds);
}

void BattleRoundsPopUpController::HandleChangeBattleOption(int battleRounds) {
    SetBattleRounds(battleRounds);
    ClosePopUp();
}

}  // namespace gorvane
