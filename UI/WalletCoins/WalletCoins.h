#pragma once
// The balance header of a screen: the player's GVT, NRG and Credits as the player data service
// caches them, repainted on every UpdateWalletEvent, with two optional buttons that open the
// store and the credits screen over the current one. It never changes the wallet.
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IWalletData;
struct UpdateWalletEvent;

class WalletCoins : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _gvtText, _nrgText, _crText;
    // Optional.
    std::shared_ptr<ui::Button> _iapGvtButton, _iapCreditsButton;
    std::shared_ptr<ScreenData> _iapCreditsScreenData, _gameStoreScreenData;

    // Starts a wallet fetch; its UpdateWalletEvent repaints the labels.
    void FetchCoins();
    // Repaints the three labels from the cached wallet (nothing before the first fetch).
    void SetCoins();
    void HandleUpdateWalletEvent(const UpdateWalletEvent& e);
    tasks::Task<void> HandleIAPCreditsClick();
    tasks::Task<void> HandleGVTClick();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static tasks::Task<void> OpenIAPCreditsPopup(std::shared_ptr<WalletCoins> self);
    static tasks::Task<void> OpenMarketplaceAsync(std::shared_ptr<WalletCoins> self);
    static tasks::Task<void> OpenOver(std::shared_ptr<ScreenData> data, bool overlay);

    std::shared_ptr<IWalletData> _userDatabaseService;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
