#pragma once
// The generator's slot purchase panel: sells the store entry "f2pSlot" in a chosen quantity
// (never below 1) through the player data service and hides itself on confirm or close. It is a
// panel of the generator's scene shown and hidden through its own canvas group.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class IGlobalDatabaseService;
class IWalletData;

class PopupBuyMonsterSlot : public engine::Component {
public:
    static constexpr const char* SlotItemId = "f2pSlot";
    static constexpr int DefaultQuantitySelectItem = 1;
    static constexpr const char* _TotalString = "TOTAL: ";

    // Editor data.
    std::shared_ptr<ui::Label> _itemNameText, _descriptionText, _itemAmountSelectedText,
        _totalValueText;
    std::shared_ptr<ui::Image> _itemIconImage;
    std::shared_ptr<ui::Button> _confirmButton, _closeButton, _decrease, _increase;

    // Hooks the buttons, hides the panel and reads the store entry; a missing service or entry
    // leaves the panel without one (it then does not open).
    void Setup();
    // Reads the entry again, resets the quantity to 1 and shows the panel.
    void ShowPopUp();
    void SetPopupState(bool on);
    void HandleConfirmButtonClick();
    void HandleCloseButtonClick();

    int Quantity() const { return _qnty; }
    // A value of 0 or less changes nothing; otherwise the amount and the total follow it.
    void SetQuantity(int value);
    bool Shown() const { return _cGroup && _cGroup->alpha() > 0; }
    const std::optional<ItemShopDbo>& Item() const { return _item; }

protected:
    void OnDestroy() override;

private:
    // Reads "f2pSlot" from the store cache; false (logged) when the catalogue lacks it.
    bool ReadItem();
    tasks::Task<void> SetIconSpritesAsync(std::string itemId);
    tasks::Task<void> BuyAsync(BuyItemPayload payload);

    std::shared_ptr<ui::CanvasGroup> _cGroup;
    std::optional<ItemShopDbo> _item;
    int _price = 1;
    int _qnty = DefaultQuantitySelectItem;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<engine::Sprite> _icon;
    std::string _itemName;
};

}  // namespace gorvane
