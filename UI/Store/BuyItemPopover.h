#pragma once
// A purchase panel for several pieces of one store entry: icon, name, description, a quantity
// with minus and plus, the total "TOTAL: " + unit price × quantity, and a confirm button that
// buys that quantity ("buyItemRpc") and closes at once.
//
// Objects: BuyItemPopover/{Icon, Name, Description, Decrease, Amount, Increase, Total,
// ConfirmButton/Label, CloseButton/Label}; it starts hidden.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Services/IWalletData.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Store/BundleOffers.h"

namespace gorvane {

class BuyItemPopover : public engine::Component {
public:
    static constexpr int DefaultQuantitySelectItem = 1;
    static constexpr const char* _TotalString = "TOTAL: ";

    // Editor data.
    std::shared_ptr<ui::Label> _itemNameText;
    std::shared_ptr<ui::Image> _itemIconImage;
    std::shared_ptr<ui::Label> _itemAmountSelectedText;
    std::shared_ptr<ui::Button> _confirmButton, _closeButton, _decrease, _increase;
    std::shared_ptr<ui::Label> _totalValueText;
    std::shared_ptr<ui::Label> _descriptionText;

    static std::shared_ptr<BuyItemPopover> Create(engine::GameObject& parent, std::string name);

    // Wires the buttons, sets the quantity to 1 and takes the player data service; shows or
    // hides nothing. Called by the store screen when it sets itself up (once is enough).
    void Setup();
    void ShowPopUp(const ItemShopDbo& itemDbo);
    void SetPopupState(bool on);
    int Quantity() const { return _qnty; }
    // Values of 0 and below are ignored.
    void SetQuantity(int value);
    // Buys the quantity of the shown entry and closes; without an entry, logs and stays.
    void HandleConfirmButtonClick();
    void HandleCloseButtonClick() { SetPopupState(false); }

    int Price() const { return _price; }
    const std::optional<ItemShopDbo>& Item() const { return _item; }
    const std::shared_ptr<engine::Sprite>& Icon() const { return _iconHold.sprite(); }

protected:
    void OnDestroy() override { _iconHold.Release(); }

private:
    static tasks::Task<void> SetIconSpritesAsync(std::shared_ptr<BuyItemPopover> self,
                                                 std::string sourceId, std::uint64_t load);

    int _price = 1;
    std::shared_ptr<ui::CanvasGroup> _cGroup;
    int _qnty = 1;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::optional<ItemShopDbo> _item;
    IconHold _iconHold;
    std::uint64_t _load = 0;
    bool _wired = false;
};

}  // namespace gorvane
