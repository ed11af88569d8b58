/*
 * Drives a tabbed wallet window: it turns user, wallet, balance and NFT data held by KavrinManager
 * into rows of labels, and switches between panels as buttons are clicked. Setup wires the
 * buttons, clears the display, subscribes to the manager's events and then replays data that is
 * already loaded. Each load handler clears its own section before filling it again, so a repeated
 * event replaces rows instead of adding to them. The row vectors record what was created, and
 * clearing destroys those objects. Opening the window replays the current data as well.
 */
#include "Kavrin/Scripts/UI/KavrinWindowManager.h"

#include <fmt/format.h>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Kavrin/Scripts/KavrinUtils.h"
#include "Platform/Log/Log.h"

namespace gorvane::kavrin {

namespace {

// The float divisor matters: 0x14 / 255.0f is 20 / 255, about 0.078, while integer division would
// give 0.
constexpr engine::Color SelectedButton{0x14 / 255.0f, 0x24 / 255.0f, 0x30 / 255.0f, 1};
constexpr engine::Color SelectedLabel{0x04 / 255.0f, 0x92 / 255.0f, 0xe1 / 255.0f, 1};

std::shared_ptr<ui::Label> AddLabel(engine::GameObject& parent, std::string name) {
    return engine::GameObject::Create(std::move(name), &parent)->AddComponent<ui::Label>();
}

std::shared_ptr<ui::Image> AddClearImage(engine::GameObject& parent, std::string name) {
    auto image = engine::GameObject::Create(std::move(name), &parent)->AddComponent<ui::Image>();
    image->SetColor(engine::Color::Clear());
    return image;
}

// Destroys the scene objects first, while the rows can still name them, then drops the references.
// Clearing the vector alone would not ask the engine to remove the objects.
template <class Row>
void DestroyRows(std::vector<std::shared_ptr<Row>>& rows) {
    for (const auto& row : rows) {
        engine::GameObject::Destroy(row->gameObject());
    }
    rows.clear();
}

// Hides through the canvas group without deactivating the object. Alpha affects only visibility,
// so interaction and raycast blocking are switched with it to keep a hidden panel from catching
// clicks meant for the visible one.
void ShowCanvas(ui::CanvasGroup& canvas, bool shown) {
    canvas.SetAlpha(shown ? 1.0f : 0.0f);
    canvas.SetInteractable(shown);
    canvas.SetBlocksRaycasts(shown);
}

}  // namespace

// ---- rows ------------------------------------------------------------------------------

std::shared_ptr<WalletListItem> WalletListItem::Create(engine::GameObject& parent,
                                                       std::string name) {
    auto row = engine::GameObject::Create(std::move(name), &parent)->AddComponent<WalletListItem>();
    row->_walletAddress = AddLabel(*row->gameObject(), "Address");
    row->_walletChain = AddLabel(*row->gameObject(), "Chain");
    row->Clear();
    return row;
}

// The address is set before the type is examined, so an unsupported type still shows its address
// and logs an error, with the chain label left as it was.
void WalletListItem::Setup(const Wallet& wallet) {
    _wallet = wallet;
    _walletAddress->SetText(wallet.address.Str());
    switch (wallet.type) {
        case WalletType::SMARTWALLET:
            _walletChain->SetText("POLYGON");
            return;
        case WalletType::EOA:
            // Only the first chain is shown. The empty check must come first because chains[0]
            // needs at least one element; with none, the label is blank.
            _walletChain->SetText(wallet.chains.empty()
                                      ? std::string()
                                      : std::string(json::EnumName(wallet.chains[0])));
            return;
        default:
            break;
    }
    log::Error("WalletType enum {} not supported;", json::EnumName(wallet.type));
}

void WalletListItem::Clear() {
    _walletAddress->SetText({});
    _walletChain->SetText({});
}

std::shared_ptr<AccountListItem> AccountListItem::Create(engine::GameObject& parent,
                                                         std::string name) {
    auto row =
        engine::GameObject::Create(std::move(name), &parent)->AddComponent<AccountListItem>();
    row->_logo = AddClearImage(*row->gameObject(), "Logo");
    row->_currencySymbol = AddLabel(*row->gameObject(), "Symbol");
    row->_amountOfTokens = AddLabel(*row->gameObject(), "Amount");
    row->_usdValue = AddLabel(*row->gameObject(), "UsdValue");
    row->Clear();
    return row;
}

// Throws when the token metadata is absent, before any label changes, because both the symbol and
// the decimals used to scale the amount come from it.
void AccountListItem::Setup(const Balance& balance) {
    _balance = balance;
    if (!balance.tokenMetadata) {
        throw std::runtime_error("A balance without token metadata");
    }
    const std::string symbol = balance.tokenMetadata->symbol.Str();
    _currencySymbol->SetText(symbol);
    _amountOfTokens->SetText(
        KavrinUtils::BigIntToRoundedString(balance.amount, balance.tokenMetadata->decimals, 4) +
        " " + symbol);
    _usdValue->SetText("$" + KavrinUtils::BigIntToRoundedDollarString(balance.price));
}

void AccountListItem::Clear() {
    _currencySymbol->SetText({});
    _amountOfTokens->SetText({});
    _usdValue->SetText({});
    _logo->SetColor(engine::Color::Clear());
}

std::shared_ptr<NftListItem> NftListItem::Create(engine::GameObject& parent, std::string name) {
    auto row = engine::GameObject::Create(std::move(name), &parent)->AddComponent<NftListItem>();
    row->_img = AddClearImage(*row->gameObject(), "Image");
    row->_name = AddLabel(*row->gameObject(), "Name");
    row->Clear();
    return row;
}

void NftListItem::Setup(const Nft& nft) {
    _nft = nft;
    _name->SetText(nft.name.Str());
}

void NftListItem::Clear() {
    _name->SetText({});
    _img->SetColor(engine::Color::Clear());
}

// Scaling by the frame time keeps the spin independent of frame rate: a rotateSpeed of 90 adds 45
// over a 0.5 second step.
void LoadingCircle::Update(float deltaTime) {
    gameObject()->transform().localEulerAngles.z += rotateSpeed * deltaTime;
}

// ---- the window -------------------------------------------------------------------------

void KavrinWindowManager::Setup() {
    _myCanvas = gameObject()->GetComponent<ui::CanvasGroup>();
    if (!_myCanvas) {
        _myCanvas = gameObject()->AddComponent<ui::CanvasGroup>();
    }
    // Dropping the earlier subscriptions first lets Setup run again without one click being
    // handled twice.
    _buttonListeners.RemoveAll();
    // shared_from_this needs an object already owned by a shared_ptr, so Setup can't run from the
    // constructor. The callbacks hold this weak pointer so that a subscription doesn't keep the
    // window alive.
    std::weak_ptr<KavrinWindowManager> weak =
        std::static_pointer_cast<KavrinWindowManager>(shared_from_this());
    for (const auto& button : _buttons) {
        // The name is captured as it stands now. If a button is renamed later, its click searches
        // for the old name, finds no match and leaves all buttons deselected.
        const std::string name = button->gameObject()->name();
        _buttonListeners.Add(button->onClick.AddListener([weak, name] {
            if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                self->SelectButton(name);
            }
        }));
    }
    if (!_buttons.empty()) {
        const std::string first = _buttons.front()->gameObject()->name();
        DeselectAllButtons();
        SelectButton(first);
        DisableAllPanels();
        EnablePanel(first);
    }
    // Must come before ShowCurrentData, which skips empty data and so would not remove old rows
    // itself.
    ClearAll();

    _managerListeners.RemoveAll();
    // Wraps a member function in a callback that forwards whatever arguments the event passes, and
    // does nothing once the window is gone or destroyed.
    auto call = [weak](auto handler) {
        return [weak, handler](const auto&... args) {
            if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                ((*self).*handler)(args...);
            }
        };
    };
    _managerListeners += KavrinManager::onUserLoaded().Add(call(&KavrinWindowManager::UserLoaded));
    _managerListeners += KavrinManager::onUserLogout().Add(call(&KavrinWindowManager::ClearAll));
    _managerListeners +=
        KavrinManager::onUserWalletsLoaded().Add(call(&KavrinWindowManager::WalletsLoaded));
    _managerListeners +=
        KavrinManager::onUserBalancesLoaded().Add(call(&KavrinWindowManager::AccountsLoaded));
    _managerListeners +=
        KavrinManager::onUserNftsLoaded().Add(call(&KavrinWindowManager::NftsLoaded));
    ShowCurrentData();
}

// Covers data that arrived before the window subscribed. Empty lists are skipped, so with no
// balances the loading circle keeps its present state.
void KavrinWindowManager::ShowCurrentData() {
    auto client = KavrinManager::Instance();
    if (!client) {
        return;
    }
    if (client->User) {
        UserLoaded(client->User);
    }
    if (!client->Wallets.empty()) {
        WalletsLoaded(client->Wallets);
    }
    if (!client->Balances.empty()) {
        AccountsLoaded(client->Balances);
    }
    if (!client->Nfts.empty()) {
        NftsLoaded(client->Nfts);
    }
}

// The manager's events are reached without a window instance and can outlast this one, so the
// subscriptions are ended here.
void KavrinWindowManager::OnDestroy() {
    _managerListeners.RemoveAll();
}

void KavrinWindowManager::SelectButton(const std::string& name) {
    DeselectAllButtons();
    for (const auto& button : _buttons) {
        if (button->gameObject()->name() != name) {
            continue;
        }
        if (auto image = button->gameObject()->GetComponent<ui::Image>()) {
            image->SetColor(SelectedButton);
        }
        if (auto label = button->gameObject()->GetComponentInChildren<ui::Label>(true)) {
            label->SetColor(SelectedLabel);
        }
        EnablePanel(name);
    }
}

void KavrinWindowManager::DeselectAllButtons() {
    for (const auto& button : _buttons) {
        if (auto image = button->gameObject()->GetComponent<ui::Image>()) {
            image->SetColor(engine::Color::Clear());
        }
        if (auto label = button->gameObject()->GetComponentInChildren<ui::Label>(true)) {
            label->SetColor(engine::Color::White());
        }
    }
}

void KavrinWindowManager::DisableAllPanels() {
    for (const auto& panel : _panels) {
        ShowCanvas(*panel, false);
    }
}

// Matches by substring: the name "Nft" would show a panel called "NftPanel". Every panel
// containing the name is shown, so one button name should not be part of another panel's name. An
// empty name matches all panels.
void KavrinWindowManager::EnablePanel(const std::string& name) {
    DisableAllPanels();
    for (const auto& panel : _panels) {
        if (panel->gameObject()->name().find(name) != std::string::npos) {
            ShowCanvas(*panel, true);
        }
    }
}

void KavrinWindowManager::ClearAll() {
    ClearUser();
    ClearAccounts();
    ClearWallets();
    ClearNfts();
}

void KavrinWindowManager::ClearUser() {
    if (_nameText) {
        _nameText->SetText({});
    }
}

// Turns the loading circle on, since cleared balances count as still loading.
void KavrinWindowManager::ClearAccounts() {
    DestroyRows(_accountListItems);
    if (_balanceLoadingCircle) {
        _balanceLoadingCircle->SetActive(true);
    }
    if (_totalBalanceText) {
        _totalBalanceText->SetText({});
    }
}

void KavrinWindowManager::ClearWallets() {
    DestroyRows(_walletListItems);
}

void KavrinWindowManager::ClearNfts() {
    DestroyRows(_nftListItems);
}

void KavrinWindowManager::UserLoaded(const std::shared_ptr<User>& user) {
    ClearUser();
    if (user && _nameText) {
        _nameText->SetText(user->name.Str());
    }
}

void KavrinWindowManager::WalletsLoaded(const json::List<Wallet>& wallets) {
    ClearWallets();
    for (const Wallet& wallet : wallets) {
        auto row = WalletListItem::Create(*_walletListParent, wallet.address.Str());
        row->Setup(wallet);
        _walletListItems.push_back(std::move(row));
    }
}

void KavrinWindowManager::AccountsLoaded(const json::List<Balance>& balances) {
    ClearAccounts();
    // Has to follow ClearAccounts, which has just switched the circle on.
    if (_balanceLoadingCircle) {
        _balanceLoadingCircle->SetActive(false);
    }
    auto client = KavrinManager::Instance();
    // The total is taken from the manager, not summed from the rows.
    if (_totalBalanceText) {
        _totalBalanceText->SetText("$" + KavrinUtils::BigIntToRoundedDollarString(
                                             client ? client->TotalBalance : json::BigInteger()));
    }
    for (const Balance& balance : balances) {
        auto row = AccountListItem::Create(
            *_accountListParent,
            balance.tokenMetadata ? balance.tokenMetadata->symbol.Str() : std::string());
        // Stored before Setup, which may throw, so that the next ClearAccounts can still destroy
        // this row.
        _accountListItems.push_back(row);
        row->Setup(balance);
    }
}

void KavrinWindowManager::NftsLoaded(const json::List<Nft>& nfts) {
    ClearNfts();
    for (const Nft& nft : nfts) {
        auto row = NftListItem::Create(*_nftListParent, nft.name.Str());
        row->Setup(nft);
        _nftListItems.push_back(std::move(row));
    }
}

void KavrinWindowManager::OpenWindow() {
    gameObject()->SetActive(true);
    if (_myCanvas) {
        ShowCanvas(*_myCanvas, true);
    }
    ShowCurrentData();
}

// _myCanvas is null until Setup has run, hence the check; the object is deactivated either way.
void KavrinWindowManager::CloseWindow() {
    if (_myCanvas) {
        ShowCanvas(*_myCanvas, false);
    }
    gameObject()->SetActive(false);
}

// Closes the window at startup, so it stays hidden until OpenWallet is called.
void WalletClose::Start() {
    if (manager) {
        manager->CloseWindow();
    }
}

void WalletClose::OpenWallet() {
    if (manager) {
        manager->OpenWindow();
    }
}

}  // namespace gorvane::kavrin
