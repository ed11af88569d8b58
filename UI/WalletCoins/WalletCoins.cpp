/*
 * Shows three wallet balances and opens two other screens from buttons. Awake subscribes to wallet
 * updates and then starts a fetch; each UpdateWalletEvent leads to SetCoins, which reads the
 * balances from the data service and not from the event. The click handlers start tasks that
 * nobody waits for, and both end in OpenOver, which asks the UI service to open the screen.
 */
#include "UI/WalletCoins/WalletCoins.h"

#include <string>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IWalletData.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/UI/IUIService.h"

namespace gorvane {

void WalletCoins::Awake() {
    _userDatabaseService = services::GetService<IWalletData>();
    // Without the data service or an event bus the header stays idle: there is no subscription, no
    // fetch and no click listener on either button.
    if (!_userDatabaseService || !services::EventBus::Current())
        return;
    // Subscribed before the fetch starts, so that an update raised as soon as the fetch completes
    // is not missed.
    _eventHandles.Listen<UpdateWalletEvent>(*this, &WalletCoins::HandleUpdateWalletEvent);
    FetchCoins();
    std::weak_ptr<WalletCoins> weak = std::static_pointer_cast<WalletCoins>(shared_from_this());
    if (_iapCreditsButton)
        AddButtonSounds::SetupButtonAudio(
            _iapCreditsButton, UIAudioNames::CommonButtonClick, [weak] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleIAPCreditsClick().Forget();
            });
    if (_iapGvtButton)
        AddButtonSounds::SetupButtonAudio(_iapGvtButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleGVTClick().Forget();
        });
}

void WalletCoins::OnDestroy() {
    _eventHandles.RemoveAll();
}

void WalletCoins::FetchCoins() {
    if (_userDatabaseService)
        _userDatabaseService->FetchWalletAsync().Forget();
}

void WalletCoins::SetCoins() {
    if (!_userDatabaseService)
        return;
    const std::shared_ptr<WalletDbo> wallet = _userDatabaseService->FetchWallet();
    // With no cached wallet the labels keep the text they have.
    if (!wallet)
        return;
    if (_gvtText)
        _gvtText->SetText(std::to_string(wallet->GVT));
    if (_nrgText)
        _nrgText->SetText(std::to_string(wallet->NRG));
    if (_crText)
        _crText->SetText(std::to_string(wallet->Credits));
}

void WalletCoins::HandleUpdateWalletEvent(const UpdateWalletEvent&) {
    SetCoins();
}

tasks::Task<void> WalletCoins::HandleIAPCreditsClick() {
    // The shared pointer becomes a parameter of a static coroutine and so lives in its frame. This
    // keeps the component's memory valid until the screen has opened, even if its object is
    // destroyed meanwhile. HandleGVTClick relies on the same thing.
    return OpenIAPCreditsPopup(std::static_pointer_cast<WalletCoins>(shared_from_this()));
}

tasks::Task<void> WalletCoins::HandleGVTClick() {
    return OpenMarketplaceAsync(std::static_pointer_cast<WalletCoins>(shared_from_this()));
}

tasks::Task<void> WalletCoins::OpenIAPCreditsPopup(std::shared_ptr<WalletCoins> self) {
    tasks::Task<void> open = OpenOver(self->_iapCreditsScreenData, false);
    co_await open;
}

tasks::Task<void> WalletCoins::OpenMarketplaceAsync(std::shared_ptr<WalletCoins> self) {
    tasks::Task<void> open = OpenOver(self->_gameStoreScreenData, true);
    co_await open;
}

// Additive, not persistent, no second interactable scene; the splash overlay when asked for.
tasks::Task<void> WalletCoins::OpenOver(std::shared_ptr<ScreenData> data, bool overlay) {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    ScreenSpec screenSpec{data, true, false};
    // `overlay` decides two arguments together: the store passes true and gets
    // LoadingType::Splash, the credits screen passes false and gets LoadingType::Default.
    tasks::Task<std::shared_ptr<IUIScreen>> open = ui->OpenScreenAsync(
        screenSpec, overlay, overlay ? LoadingType::Splash : LoadingType::Default, false);
    co_await open;
}

}  // namespace gorvane
