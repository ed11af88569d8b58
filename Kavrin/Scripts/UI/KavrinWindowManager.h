#pragma once
// The in-game wallet window of the settings screen: the user's name, the total balance in US
// dollars and three tabbed lists (wallets, token balances, NFTs). It shows what the wallet client
// has loaded: its current data when it is set up or opened, then whatever the client's callbacks
// bring. It never calls the wallet client itself. Its subscriptions last as long as the window.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::kavrin {

// A row of one wallet: its address and its chain.
class WalletListItem : public engine::Component {
public:
    std::shared_ptr<ui::Label> _walletAddress, _walletChain;
    Wallet _wallet;

    // A row object named `name` under `parent`, with its labels.
    static std::shared_ptr<WalletListItem> Create(engine::GameObject& parent, std::string name);
    void Setup(const Wallet& wallet);
    void Clear();
};

// A row of one token balance: symbol, amount and its value in dollars (the logo is not loaded).
class AccountListItem : public engine::Component {
public:
    std::shared_ptr<ui::Image> _logo;
    std::shared_ptr<ui::Label> _currencySymbol, _amountOfTokens, _usdValue;
    Balance _balance;

    static std::shared_ptr<AccountListItem> Create(engine::GameObject& parent, std::string name);
    void Setup(const Balance& balance);
    void Clear();
};

// A row of one NFT: its name (the picture is not loaded).
class NftListItem : public engine::Component {
public:
    std::shared_ptr<ui::Image> _img;
    std::shared_ptr<ui::Label> _name;
    Nft _nft;

    static std::shared_ptr<NftListItem> Create(engine::GameObject& parent, std::string name);
    void Setup(const Nft& nft);
    void Clear();
};

// The spinner shown while no balances are shown.
class LoadingCircle : public engine::Component {
public:
    float rotateSpeed = -400.0f;  // degrees per second

protected:
    void Update(float deltaTime) override;
};

class KavrinWindowManager : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Label> _nameText, _totalBalanceText;
    std::shared_ptr<engine::GameObject> _walletListParent, _accountListParent, _nftListParent;
    std::shared_ptr<engine::GameObject> _balanceLoadingCircle;
    // The tab buttons: each one's object name names its tab; the first is selected at set-up.
    std::vector<std::shared_ptr<ui::Button>> _buttons;
    // A panel belongs to every tab whose name its object name contains.
    std::vector<std::shared_ptr<ui::CanvasGroup>> _panels;

    // Called by the settings screen each time it is set up.
    void Setup();
    void SelectButton(const std::string& name);
    void DeselectAllButtons();
    void DisableAllPanels();
    void EnablePanel(const std::string& name);
    void ClearAll();
    void ClearUser();
    void ClearAccounts();
    void ClearWallets();
    void ClearNfts();
    void UserLoaded(const std::shared_ptr<User>& user);
    void WalletsLoaded(const json::List<Wallet>& wallets);
    void AccountsLoaded(const json::List<Balance>& balances);
    void NftsLoaded(const json::List<Nft>& nfts);
    void OpenWindow();
    void CloseWindow();

    const std::vector<std::shared_ptr<WalletListItem>>& WalletRows() const {
        return _walletListItems;
    }
    const std::vector<std::shared_ptr<AccountListItem>>& AccountRows() const {
        return _accountListItems;
    }
    const std::vector<std::shared_ptr<NftListItem>>& NftRows() const { return _nftListItems; }

protected:
    void OnDestroy() override;

private:
    // Shows what the running wallet client holds now (nothing when there is none).
    void ShowCurrentData();

    std::shared_ptr<ui::CanvasGroup> _myCanvas;
    std::vector<std::shared_ptr<WalletListItem>> _walletListItems;
    std::vector<std::shared_ptr<AccountListItem>> _accountListItems;
    std::vector<std::shared_ptr<NftListItem>> _nftListItems;
    services::ListenerSet _buttonListeners;
    // The listeners on the wallet client's loads.
    services::ListenerSet _managerListeners;
};

// Closes the wallet window before its own first frame and opens it on request.
class WalletClose : public engine::Component {
public:
    std::shared_ptr<KavrinWindowManager> manager;
    void OpenWallet();

protected:
    void Start() override;
};

}  // namespace gorvane::kavrin
