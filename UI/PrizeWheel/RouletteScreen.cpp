/*
 * Runs the prize wheel screen: the spin button, the countdown to the next daily ticket and the
 * window that sells tickets. RouletteScreen::Setup passes the prize and offer catalogues to the
 * wheel and the window, then SetupAsync reads the wallet and places the monster. A spin click
 * reads the wallet again and either starts the wheel or, without tickets, shows the buy window;
 * after a purchase the window sends the new ticket count back as an event. The ticket count on the
 * screen is only a copy, refreshed from wallet reads and that event. The shared helper
 * ReadWalletFor holds its owner weakly while it waits, so callers must check what it returns
 * before using it.
 */
#include "UI/PrizeWheel/RouletteScreen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Backend/Systems/Roulette/RouletteSystem.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "UI/Core/WeakCall.h"
#include "UI/Credits/OfferCard.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

namespace {

// The player's wallet as the server has it now; fails when it cannot be read.
tasks::Task<std::shared_ptr<WalletDbo>> ReadWalletAsync(std::shared_ptr<IWalletData> userDatabase) {
    // A missing service and a null wallet both become exceptions, so the caller's Try handles them
    // in the same way as a failed request.
    if (!userDatabase)
        throw std::logic_error("There is no player data service");
    tasks::Task<std::shared_ptr<WalletDbo>> read = userDatabase->FetchWalletAsync();
    std::shared_ptr<WalletDbo> wallet = co_await read;
    if (!wallet)
        throw std::runtime_error("The wallet could not be read");
    co_return wallet;
}

// Callers check the owner first: without one they must stop, while an owner without a wallet can
// still put its buttons right after a failed read.
template <class Owner>
struct OwnerAndWallet {
    std::shared_ptr<Owner> owner;
    std::shared_ptr<WalletDbo> wallet;
};

// Reads the wallet through the owner's player data service, not holding the owner during the
// read. Gives the owner again with the wallet: no owner when it has gone or closed meanwhile, no
// wallet when the read failed (logged under `who`).
template <class Owner>
tasks::Task<OwnerAndWallet<Owner>> ReadWalletFor(std::weak_ptr<Owner> weak,
                                                 std::shared_ptr<IWalletData> Owner::*userDatabase,
                                                 const char* who) {
    std::shared_ptr<IWalletData> service;
    // The strong pointer lives only for this if statement and is gone before the wait. The member
    // pointer lets the screen and the buy window share this helper, each with its own service
    // field.
    if (auto self = weak.lock())
        service = (*self).*userDatabase;
    else
        co_return OwnerAndWallet<Owner>{};
    tasks::Task<std::shared_ptr<WalletDbo>> read = ReadWalletAsync(std::move(service));
    auto wallet = co_await tasks::Try(read);
    auto owner = weak.lock();
    // Checked again after the wait, because the player may have left the screen while the request
    // was running.
    if (!owner || owner->Closed())
        co_return OwnerAndWallet<Owner>{};
    if (!wallet) {
        log::Error("{}: the wallet could not be read: {}", who, wallet.Message());
        co_return OwnerAndWallet<Owner>{std::move(owner), nullptr};
    }
    co_return OwnerAndWallet<Owner>{std::move(owner), *wallet};
}

void PlayUiSound(const std::shared_ptr<IAudioService>& audio, UIAudioNames name) {
    if (!audio)
        return;
    // A sound that fails to play is only logged, so the click that asked for it still takes
    // effect.
    try {
        audio->PlayUiAudioData(name);
    } catch (const std::exception& e) {
        log::Warning("Roulette: a button sound could not play: {}", e.what());
    }
}

}  // namespace

// ---- countdown ----

std::string RouletteTimer::FormatTimeLeft(std::chrono::seconds left) {
    // Whole hours come first, then the whole minutes of the rest, and seconds are dropped: 20550
    // seconds give 5 hours and 42 minutes.
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(left);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left - hours);
    return text::Format(TimeLeftFormat, static_cast<long long>(hours.count()),
                        static_cast<long long>(minutes.count()));
}

void RouletteTimer::Setup() {
    auto authentication = services::GetService<IAuthenticationService>();
    if (!authentication)
        return;
    _authenticationService = authentication;
    _rouletteSystem = std::make_shared<RouletteSystem>(authentication->FetchUserSocket());
    _running = true;
    // Zero means midnight UTC. The call also writes the text, so the label is filled before the
    // first Update.
    CalculateNextExecutionDate(std::chrono::seconds(0));
    // The text has just been written, so the first refresh is due a full interval from now.
    _lastUpdateTime = engine::CurrentTime().realtimeSinceStartup;
}

// Adds the time of day to today's midnight in UTC and moves on by a day if that moment has passed.
// At 14:00 with zero, today's midnight is over, so the target is the next one, 10 hours away.
void RouletteTimer::CalculateNextExecutionDate(std::chrono::seconds timeOfDay) {
    const auto now = engine::CurrentTime().UtcNow();
    auto next = std::chrono::floor<std::chrono::days>(now) + timeOfDay;
    if (now > next)
        next += std::chrono::days(1);
    _nextExecutionDate = std::chrono::time_point_cast<std::chrono::system_clock::duration>(next);
    UpdateTimer();
}

void RouletteTimer::UpdateTimer() {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        _nextExecutionDate - engine::CurrentTime().UtcNow());
    if (_nextExecutionTimeText)
        _nextExecutionTimeText->SetText(FormatTimeLeft(left));
    if (left.count() <= 0) {
        UpdateWalletTicket();
        CalculateNextExecutionDate(std::chrono::days(1));
    }
}

// The reply is not awaited, so the countdown goes on whether or not the request succeeds.
void RouletteTimer::UpdateWalletTicket() {
    if (_rouletteSystem)
        _rouletteSystem->DailyTicketRpc().Forget();
}

// Uses the real time since startup instead of the frame time it is given. The text is rewritten
// only once per interval, not on every frame.
void RouletteTimer::Update(float) {
    if (!_running)
        return;
    const double now = engine::CurrentTime().realtimeSinceStartup;
    if (now - _lastUpdateTime < _updateInterval)
        return;
    _lastUpdateTime = now;
    UpdateTimer();
}

// ---- ticket window ----

void RouletteBuyWindow::Setup(const std::vector<OfferDbo>& offers) {
    _authenticationService = services::GetService<IAuthenticationService>();
    _userDatabaseService = services::GetService<IWalletData>();
    _audioService = services::GetService<IAudioService>();
    // Without these services nothing below is wired and no cards appear. The audio service is not
    // required, as PlayUiSound accepts a missing one.
    if (!_authenticationService || !_userDatabaseService || !services::EventBus::Current())
        return;
    _rouletteSystem = std::make_shared<RouletteSystem>(_authenticationService->FetchUserSocket());
    // Old handlers go first, or a repeated Setup would make one click close the window twice. The
    // buy button and the event handles are reset for the same reason.
    _closeClicks.RemoveAll();
    // A click on the background beside the window closes it just like the close button.
    for (const auto& button : {_closeButton, _backgroundInteractable}) {
        if (!button)
            continue;
        _closeClicks += button->onClick.AddListener(
            WeakCall(*this, &RouletteBuyWindow::HandleCloseButtonClick));
    }
    if (_buyButton) {
        _buyButton->Dispose();
        _buyButton->Setup(WeakCall(*this, &RouletteBuyWindow::HandleBuyButtonClick),
                          UIAudioNames::ConfirmButtonClick);
    }
    if (_selectionManager)
        _selectionManager->SetupAudio(_audioService);
    _eventHandles.RemoveAll();
    _eventHandles.Listen<CardSelectedEvent>(*this, &RouletteBuyWindow::HandleCardSelectedEvent);
    SpawnCards(offers);
    // Nothing is selected yet; HandleCardSelectedEvent enables the button once a card is chosen.
    if (_buyButton)
        _buyButton->DisableButton();
}

// Adds cards without removing earlier ones, so it should run once per window. The screen ensures
// this by calling the window's Setup only on its first pass.
void RouletteBuyWindow::SpawnCards(const std::vector<OfferDbo>& offers) {
    if (!_container)
        return;
    // Pictures go by position in the list, not by offer id. With offers 4, 7, 9 and 12 in that
    // order, 4 gets the small picture, 7 the big and 9 the grand one, and 12 is not shown.
    const std::shared_ptr<engine::Sprite> pictures[] = {_smallSprite, _bigSprite, _grandSprite};
    // One card per picture: the window shows the first three offers.
    const std::size_t count = std::min<std::size_t>(offers.size(), std::size(pictures));
    for (std::size_t k = 0; k < count; ++k) {
        auto object = engine::Instantiate(_offerCard, _container.get());
        object->SetName("Offer" + std::to_string(offers[k].Id));
        if (auto card = object->GetComponent<OfferCard>())
            card->Setup(offers[k], pictures[k]);
        if (auto handler = object->GetComponent<SelectionHandler>(); handler && _selectionManager)
            _selectionManager->AddCard(handler);
    }
}

// The window appears at once and the wallet follows later. Until the read ends, a purchase is
// judged by the wallet of an earlier read, or refused if there is none.
void RouletteBuyWindow::Show() {
    if (auto* object = gameObject())
        object->SetActive(true);
    if (_buyButton)
        _buyButton->DisableButton();
    std::weak_ptr<RouletteBuyWindow> weak =
        std::static_pointer_cast<RouletteBuyWindow>(shared_from_this());
    ReadWallet(weak).Forget();
}

void RouletteBuyWindow::Hide() {
    if (auto* object = gameObject())
        object->SetActive(false);
}

bool RouletteBuyWindow::IsShown() const {
    return gameObject() && gameObject()->activeSelf();
}

tasks::Task<void> RouletteBuyWindow::ReadWallet(std::weak_ptr<RouletteBuyWindow> weak) {
    tasks::Task<OwnerAndWallet<RouletteBuyWindow>> read =
        ReadWalletFor(weak, &RouletteBuyWindow::_userDatabaseService, "RouletteBuyWindow");
    auto [self, wallet] = co_await read;
    // A failed read leaves the previous wallet in place.
    if (!self || !wallet)
        co_return;
    self->_userWallet = wallet;
}

// The event only enables the button; which card is bought is looked up in the selection manager at
// the moment of the click.
void RouletteBuyWindow::HandleCardSelectedEvent(const CardSelectedEvent&) {
    if (_buyButton)
        _buyButton->EnableButton();
}

void RouletteBuyWindow::DeselectAll() {
    if (_selectionManager)
        _selectionManager->DeselectAll();
}

void RouletteBuyWindow::HandleCloseButtonClick() {
    // Clearing the selection before hiding means the window does not open next time with an old
    // choice.
    DeselectAll();
    Hide();
}

void RouletteBuyWindow::OnPointerClick(ui::PointerEventData& data) {
    if (!data.pointerPress || !data.pointerPress->GetComponent<SelectionHandler>())
        DeselectAll();
    if (_buyButton)
        _buyButton->DisableButton();
}

void RouletteBuyWindow::HandleBuyButtonClick() {
    PlayUiSound(_audioService, UIAudioNames::CommonButtonClick);
    auto selected = _selectionManager ? _selectionManager->SelectedCard() : nullptr;
    auto card = selected ? selected->GetComponent<OfferCard>() : nullptr;
    // The flag stops a second click from buying again while the first request is still running.
    if (!card || _buying)
        return;
    // Copied, because the purchase goes on after this method has returned and should not depend on
    // the card.
    const OfferDbo offer = card->OfferObj;
    // Without a wallet read yet nothing is known to be enough.
    if (!_userWallet || _userWallet->Credits < offer.Cost) {
        // Credits equal to the cost are enough: with a cost of 100, 100 credits pass and 99 bring
        // up the popover. The comparison uses the last wallet read, and no request is sent when it
        // fails.
        services::Raise(CornerPopoverEvent{NotEnoughCredits, false});
        return;
    }
    Spawn(Buy(std::static_pointer_cast<RouletteBuyWindow>(shared_from_this()), offer));
}

tasks::Task<void> RouletteBuyWindow::Buy(std::weak_ptr<RouletteBuyWindow> weak, OfferDbo offer) {
    auto self = weak.lock();
    if (!self)
        co_return;
    self->_buying = true;
    std::shared_ptr<IRouletteService> service = self->_rouletteSystem;
    // The window is not held during the request. The service was copied out first, so the call
    // does not need the window.
    self.reset();
    tasks::Task<json::Text> buying = service->BuyWheelTicketsRpc(offer.Id);
    auto bought = co_await tasks::Try(buying);
    self = weak.lock();
    self->_buying = false;
    // On failure the window stays open with the card still selected, so the player can try again.
    if (!bought) {
        log::Error("RouletteBuyWindow: offer {} could not be bought: {}", offer.Id,
                   bought.Message());
        co_return;
    }
    self->DeselectAll();
    // The wallet is read in the background while the window hides at once, so the player does not
    // wait for the new balance.
    UpdateWallet(weak).Forget();
    self->Hide();
}

tasks::Task<void> RouletteBuyWindow::UpdateWallet(std::weak_ptr<RouletteBuyWindow> weak) {
    tasks::Task<OwnerAndWallet<RouletteBuyWindow>> read =
        ReadWalletFor(weak, &RouletteBuyWindow::_userDatabaseService, "RouletteBuyWindow");
    auto [self, wallet] = co_await read;
    if (!self || !wallet)
        co_return;
    // The fresh wallet is kept for the next affordability check, then announced in two events: one
    // with the balance and one with the tickets, which RouletteScreen listens for.
    self->_userWallet = wallet;
    if (services::EventBus::Current()) {
        services::Raise(UpdateWalletEvent(wallet->GVT));
        services::Raise(UpdateSpinButtonEvent{wallet->CasinoTicket});
    }
}

// Drops the click and event handlers and the sound handles; the spawned cards stay.
void RouletteBuyWindow::Dispose() {
    _closeClicks.RemoveAll();
    if (_buyButton)
        _buyButton->Dispose();
    _eventHandles.RemoveAll();
    _audioHandles.clear();
}

// ---- screen ----

std::vector<RoulettePieceData> RouletteScreen::PiecesFor(
    const std::vector<std::pair<std::int32_t, std::string>>& slicesAndNames,
    const std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
    // Works on a sorted copy, so slices 2, 0 and 1 become 0, 1 and 2. The wheel uses list
    // positions as slice numbers, which match the catalogue's numbers when those run from 0
    // without gaps.
    auto ordered = slicesAndNames;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RoulettePieceData> pieces;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        RoulettePieceData piece;
        piece.description = ordered[i].second;
        // The picture also goes by position, and slices beyond the last picture get a null icon.
        piece.icon = i < sprites.size() ? sprites[i] : nullptr;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void RouletteScreen::Setup() {
    UIScreen::Setup();
    _disposed = false;
    _userDatabaseService = services::GetService<IWalletData>();
    _progressData = services::GetService<IProgressData>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _audioService = services::GetService<IAudioService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // Without one of these the screen stays unwired. The progress and audio services may be
    // missing, as they are needed only for the dialogue and sounds.
    if (!_userDatabaseService || !_globalDatabaseService || !_monsterPersistence ||
        !services::EventBus::Current())
        return;
    InitializeAnalyticsOnScreen(ScreensRecorded::casino);

    std::vector<std::pair<std::int32_t, std::string>> prizes;
    // Without a prize catalogue the list stays empty and the wheel is set up with no slices.
    if (auto catalogue = _globalDatabaseService->FetchPrizes())
        for (const auto& [key, prize] : *catalogue)
            prizes.emplace_back(prize.Slice, prize.Name.Str());
    if (_roulette) {
        // The slices must be stored before the wheel's Setup starts, since it reads them to work
        // out angles and objects.
        _roulette->roulettePieceData = PiecesFor(prizes, _sprites);
        _roulette->Spawn(_roulette->Setup());
    }

    std::vector<OfferDbo> offers;
    if (auto catalogue = _globalDatabaseService->FetchOffers())
        for (const auto& [key, offer] : *catalogue)
            offers.push_back(offer);
    // The order by id decides which offers the buy window shows and which picture each one gets.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const OfferDbo& a, const OfferDbo& b) { return a.Id < b.Id; });

    // Setup can run more than once, but this block may not: a second pass would add another
    // handler to the top buttons and another set of cards to the window.
    if (!_wired) {
        _wired = true;
        std::weak_ptr<RouletteScreen> weak =
            std::static_pointer_cast<RouletteScreen>(shared_from_this());
        for (const auto& button : {_homeButton, _backButton}) {
            if (!button)
                continue;
            button->Setup();
            const std::string name = button->gameObject() ? button->gameObject()->name() : "";
            // The handler holds the screen weakly. A strong pointer would form a cycle, as the
            // screen owns the button and the button owns the handler.
            Hold(button->OnChangeScene.Add([weak, name] {
                if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                    self->SendScreenEndedToAnalytics(ReasonsToEnded::click_button, name);
                    self->CloseSelf();
                }
            }));
        }
        if (_buyWindow) {
            _buyWindow->Setup(offers);
            _buyWindow->Hide();
        }
    }
    if (_timer)
        _timer->Setup();
    if (_buttonSpin) {
        // The spin button is wired on each Setup, so its old handler is removed first; otherwise
        // one click could start two spins.
        _buttonSpin->Dispose();
        _buttonSpin->Setup(WeakCall(*this, &RouletteScreen::OnSpinButtonClick),
                           UIAudioNames::ConfirmButtonClick);
    }
    _eventHandles.RemoveAll();
    _eventHandles.Listen<UpdateSpinButtonEvent>(*this, &RouletteScreen::HandleUpdateButtonEvent);
    // Prize and good luck text stay hidden until the first spin, when DisplayReward takes over.
    if (_rewardContainer)
        _rewardContainer->SetActive(false);
    if (_goodLuck)
        _goodLuck->SetActive(false);
    SetupAsync(std::static_pointer_cast<RouletteScreen>(shared_from_this())).Forget();
}

tasks::Task<void> RouletteScreen::SetupAsync(std::weak_ptr<RouletteScreen> weak) {
    tasks::Task<OwnerAndWallet<RouletteScreen>> read =
        ReadWalletFor(weak, &RouletteScreen::_userDatabaseService, "RouletteScreen");
    auto [self, wallet] = co_await read;
    // If the wallet cannot be read, neither the monster nor the intro dialogue follows.
    if (!self || !wallet)
        co_return;
    self->_casinoTickets = wallet->CasinoTicket;
    self->UpdateButtonText(self->_casinoTickets > 0);
    self->UpdateAvailableSpins();

    // The list holds just the player's current monster.
    std::vector<MonsterDbo> monsters{self->_monsterPersistence->GetCurrentIndexMonsterDbo()};
    std::shared_ptr<IMonsterPersistence> persistence = self->_monsterPersistence;
    tasks::Task<IMonsterPersistence::MonsterList> spawning = persistence->SpawnTheMonsters(
        monsters, self->_spawnSystemSettings, self->_nearSpawnPoints, self->_farSpawnPoints);
    // Placing the monster may take a while, so the screen is let go here and looked up again
    // afterwards. The persistence service is held by its own pointer meanwhile.
    self.reset();
    auto spawned = co_await tasks::Try(spawning);
    // A monster that cannot be placed is only logged, and the intro dialogue still gets its turn.
    if (!spawned)
        log::Error("RouletteScreen: the monster could not be placed: {}", spawned.Message());
    self = weak.lock();
    if (!self || self->Closed())
        co_return;
    if (self->_introDialogueData && self->_introDialogueScreenData) {
        if (auto intro = services::GetService<IIntroDialogueProgressService>())
            intro
                ->PlayIntroDialogue(self->_introDialogueData, self->_progressData,
                                    services::EventBus::Current(), self->_introDialogueScreenData)
                .Forget();
    }
}

void RouletteScreen::Open() {
    UIScreen::Open();
    if (services::EventBus::Current())
        services::Raise(FinishedLoadingEvent(true, ScreensRecorded::casino, GetTimeSpent()));
}

void RouletteScreen::OnSpinButtonClick() {
    SpinAsync(std::static_pointer_cast<RouletteScreen>(shared_from_this())).Forget();
}

// The wallet is read anew on each click because the shown count may be out of date. Depending on
// the result, the button is enabled again, the buy window opens or the wheel spins.
tasks::Task<void> RouletteScreen::SpinAsync(std::weak_ptr<RouletteScreen> weak) {
    auto self = weak.lock();
    if (!self)
        co_return;
    // Disabled before the wait, so a second click cannot start another spin while the wallet is
    // being read. Once the wheel has been asked to spin, EndOfSpin or RecoverFromFailedSpin
    // enables it again.
    if (self->_buttonSpin)
        self->_buttonSpin->DisableButton();
    self.reset();
    tasks::Task<OwnerAndWallet<RouletteScreen>> read =
        ReadWalletFor(weak, &RouletteScreen::_userDatabaseService, "RouletteScreen");
    auto [owner, wallet] = co_await read;
    if (!owner)
        co_return;
    self = std::move(owner);
    if (!wallet) {
        if (self->_buttonSpin)
            self->_buttonSpin->EnableButton();
        co_return;
    }
    self->_casinoTickets = wallet->CasinoTicket;
    // Having no ticket is not an error: the button comes back and the buy window is offered
    // instead of a spin.
    if (self->_casinoTickets <= 0) {
        if (self->_buttonSpin)
            self->_buttonSpin->EnableButton();
        if (self->_buyWindow)
            self->_buyWindow->Show();
        co_return;
    }
    // Lowers only the screen's copy, so the label shows the spent ticket at once. If the spin
    // fails, RecoverFromFailedSpin replaces it with the count from the wallet.
    self->_casinoTickets -= RollFee;
    if (self->_audioService && self->_spinSound) {
        try {
            self->_audioService->PlayAudio(self->_spinSound, VolumeTypes::Ui, &self->_audioHandles);
        } catch (const std::exception& e) {
            log::Warning("RouletteScreen: the spin sound could not play: {}", e.what());
        }
    }
    self->DisplayReward(false);
    // Both callbacks reach the screen weakly, so the wheel does not keep a closed screen alive.
    if (self->_roulette)
        self->_roulette->Spin(WeakCall(*self, &RouletteScreen::EndOfSpin),
                              [weak](const std::string&) { RecoverFromFailedSpin(weak).Forget(); });
    self->UpdateAvailableSpins();
}

tasks::Task<void> RouletteScreen::RecoverFromFailedSpin(std::weak_ptr<RouletteScreen> weak) {
    auto self = weak.lock();
    if (!self || self->Closed())
        co_return;
    // Enabled before the wallet read, so the player can try again even if that read fails too.
    if (self->_buttonSpin)
        self->_buttonSpin->EnableButton();
    self.reset();
    tasks::Task<OwnerAndWallet<RouletteScreen>> read =
        ReadWalletFor(weak, &RouletteScreen::_userDatabaseService, "RouletteScreen");
    auto [owner, wallet] = co_await read;
    if (!owner || !wallet)
        co_return;
    self = std::move(owner);
    // The ticket taken off before the spin is not simply added back: the server may or may not
    // have charged it, and the wallet tells which.
    self->_casinoTickets = wallet->CasinoTicket;
    self->UpdateButtonText(self->_casinoTickets > 0);
    self->UpdateAvailableSpins();
}

// Good luck and reward are shown in turn: false at the start of a spin, true at its end. The idle
// picture goes away on the first call and is not shown again.
void RouletteScreen::DisplayReward(bool shown) {
    if (_firstRoll) {
        _firstRoll = false;
        if (_idleImage)
            _idleImage->SetActive(false);
    }
    if (_goodLuck)
        _goodLuck->SetActive(!shown);
    if (_rewardContainer)
        _rewardContainer->SetActive(shown);
}

void RouletteScreen::EndOfSpin(const RoulettePieceData& slice) {
    if (_buttonSpin)
        _buttonSpin->EnableButton();
    DisplayReward(true);
    // Escaped so that markup characters in a prize name appear as plain text instead of changing
    // the label's style.
    if (_display)
        _display->SetText(ui::rich_text::Escape(slice.description));
    if (_prizeIcon)
        _prizeIcon->SetSprite(slice.icon);
    log::Info("{}:{}", slice.index, slice.description);
    // The prize is on screen already; the wallet is read afterwards to bring the balance and the
    // button caption up to date.
    EndOfSpinAsync(std::static_pointer_cast<RouletteScreen>(shared_from_this())).Forget();
}

tasks::Task<void> RouletteScreen::EndOfSpinAsync(std::weak_ptr<RouletteScreen> weak) {
    tasks::Task<OwnerAndWallet<RouletteScreen>> read =
        ReadWalletFor(weak, &RouletteScreen::_userDatabaseService, "RouletteScreen");
    auto [self, wallet] = co_await read;
    if (!self || !wallet)
        co_return;
    // Announces the balance after the prize. The caption then follows from the tickets left, so
    // with none it offers to buy spins.
    services::Raise(UpdateWalletEvent(wallet->GVT));
    self->UpdateButtonText(wallet->CasinoTicket > 0);
}

void RouletteScreen::UpdateAvailableSpins() {
    if (_availableSpin)
        _availableSpin->SetText(text::Format(AvailableSpinsFormat, _casinoTickets));
}

void RouletteScreen::UpdateButtonText(bool hasFunds) {
    if (_buttonSpin)
        _buttonSpin->UpdateText(hasFunds ? SpinText : BuySpinsText);
}

// Raised by the buy window after a purchase. The count comes with the event, so no further wallet
// read is needed here.
void RouletteScreen::HandleUpdateButtonEvent(const UpdateSpinButtonEvent& e) {
    _casinoTickets = e.Tickets;
    UpdateAvailableSpins();
    UpdateButtonText(true);
}

// Stops listening and unhooks the spin button, and does the same for the buy window. Setup clears
// the flag again and wires the spin button anew.
void RouletteScreen::Dispose() {
    _disposed = true;
    _eventHandles.RemoveAll();
    if (_buyWindow)
        _buyWindow->Dispose();
    if (_buttonSpin)
        _buttonSpin->Dispose();
}

void RouletteScreen::OnDestroy() {
    Dispose();
}

}  // namespace gorvane
