#pragma once
// The credits screen: one card per credit pack of the in-app purchase store; the player selects
// a card and buys it through IIAPService. The screen closes once the game server validated the
// purchase (AfterValidatePurchaseEvent). The wallet header's credits button opens it.
//
// It also holds the wallet-service charge of a pack, which no control starts: the game server
// creates the charge, its payment page opens in the device browser (https only; plain http only
// on the loopback address), and the charge's status is read every 5 seconds of game time until
// it succeeded (the server verifies it) or failed, or the screen goes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

namespace http {
class HttpClient;
}

class IIAPService;
class IAudioService;
class ItemData;
class SelectionManager;
class ButtonWithText;
struct CreditsScreenData;

class IAPCreditsScreen : public UIScreen {
public:
    static constexpr double PaymentStatusInterval = 5.0;

    // Editor data.
    std::shared_ptr<CreditsScreenData> _creditsItemDataRef;
    std::shared_ptr<ui::Button> _closeButton;
    std::shared_ptr<SelectionManager> _selectionManager;
    std::shared_ptr<ButtonWithText> _buyButton;
    // Shown while a paid purchase waits for the server.
    std::shared_ptr<ui::Label> _waitingText;
    static constexpr std::string_view WaitingText = "A payment is waiting to be credited.";
    std::shared_ptr<engine::GameObject> _offerCardsHolder;
    engine::Prefab _offerCardTemplate;

    // The loaded presentations of the packs.
    std::vector<std::shared_ptr<ItemData>> _creditsItemData;

    void Setup() override;
    void Dispose() override;
    // The buy button's action.
    void BuySelectedOption();

    // The wallet-charge path.
    void handleKavrinCreateCharge(std::string productId);
    void handleKavrinPaymentSuccess(std::string transactionId);
    void handleKavrinPaymentFail();

    // Whether `url` may be opened as a payment page: https, or http on the loopback address.
    static bool IsPaymentAddress(const std::string& url);
    // The status address of a charge under the wallet service's base address.
    static std::string PaymentStatusUrl(const std::string& baseUrl, const std::string& chargeId);

    // The cards, in the store's order.
    std::vector<std::shared_ptr<engine::GameObject>> Cards() const;

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> SetupProducts();
    void HandleCardSelectedEvent();
    void HandleAfterValidatePurchaseEvent();
    void HandleBackButtonClick();
    void FinishLoadingEvent();
    static tasks::Task<void> CreateCharge(std::weak_ptr<IAPCreditsScreen> weak,
                                          std::string productId);
    static tasks::Task<void> CheckPaymentStatus(std::weak_ptr<IAPCreditsScreen> weak,
                                                std::string chargeId);
    static tasks::Task<void> VerifyCharge(std::shared_ptr<IIAPService> service,
                                          std::string transactionId);
    std::shared_ptr<ItemData> ItemFor(const std::string& productId) const;
    bool Closed() const { return _disposed || IsDestroyed(); }

    std::shared_ptr<IIAPService> _iapService;
    std::shared_ptr<IAudioService> _audioService;
    services::ListenerSet _eventHandles;
    std::shared_ptr<http::HttpClient> _http;
    std::shared_ptr<tasks::CancellationTokenSource> _lifetime;
    bool _disposed = false;
};

// The screen's data asset (data/CreditsScreenData/<Name>.json): the presentations of the packs
// and the wallet service's base address for the payment status.
struct CreditsScreenData {
    static constexpr const char* AssetType = "CreditsScreenData";
    std::string walletBackendUrl;
    std::vector<std::shared_ptr<ItemData>> creditPacks;

    // Throws data::DataError when the asset is missing or does not read.
    static std::shared_ptr<CreditsScreenData> Load(const std::string& name);
};

}  // namespace gorvane
