#pragma once
// Spending an item without going to the inventory, and announcing new items:
// - ItemPopoverScreen: uses one item on the current monster after a confirmation (a DNA reset
//   for "bioCodeShift", an energy recharge for "chowForNow", a plain use otherwise);
// - SelectItemPopoverScreen: lists the energy items, lets the player pick an owned one and
//   recharges the current monster's energy with it (one ItemIconReference per item);
// - ItemPopoverButton: opens the item popover for a fixed item id;
// - PopupShowNewItems: a hidden panel of a screen that shows "You just received: <item>".
//
// The two popovers are screens of their own, opened by the popover service, which relays the
// item id (OpenItemPopoverEvent) right after the item popover's set-up. Loads and requests
// still running when a popover closes go on and raise their bus events (UpdateMonsterEvent,
// StaminaPotionEvent), but touch nothing of the closed popover.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInventoryData.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"

namespace gorvane {

class IAuthenticationService;
struct ItemSelectEvent;
struct MonsterIndexEvent;
struct OpenItemPopoverEvent;

class ItemPopoverScreen : public UIScreen {
public:
    static constexpr std::string_view BioCodeShiftItemName = "bioCodeShift";
    static constexpr std::string_view ChowForNowItemName = "chowForNow";
    static constexpr std::string_view ItemQuantityTextFormat = "1 X {0}";
    static constexpr std::string_view ItemsAvailableTextFormat =
        "{0} Available: <color=#2DC8FF>{1}</color>";
    static constexpr std::string_view RestoreTextFormat = "{0}";

    // Editor data.
    std::shared_ptr<ui::Button> _closeButton;
    std::shared_ptr<ConfirmationPopoverButton> _confirmButton;
    std::shared_ptr<ui::Image> _itemImage;
    std::shared_ptr<ui::Label> _itemNameText, _itemNameQuantityText, _itemsAvailableText,
        _itemInfoText;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

    // The monster and item of the next use.
    const std::string& MonsterId() const { return _monsterId; }
    const std::string& ItemId() const { return _itemId; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void OnOpenItemPopover(const OpenItemPopoverEvent& e);
    void OnMonsterIndex(const MonsterIndexEvent& e);
    void OnConfirm(bool answer);
    tasks::Task<void> LoadLookAsync(std::string id);
    tasks::Task<void> LoadStockAsync(std::string id);
    tasks::Task<void> UseAsync(std::string monsterId, std::string itemId);
    bool Closed() const { return _closed || IsDestroyed(); }
    void ReleaseIcon();

    std::string _monsterId;
    std::string _itemId;
    std::shared_ptr<engine::Sprite> _itemSprite;
    std::uint64_t _busGeneration = 0;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabase;
    std::shared_ptr<IInventoryData> _userDatabase;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _listeners;
    bool _closed = false;
    bool _disposed = false;
};

// One selectable item of the stamina-item chooser.
class ItemIconReference : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _itemImageReference;
    std::shared_ptr<ui::Button> _itemButton;
    std::shared_ptr<ui::Label> _itemQuantity;
    std::shared_ptr<ui::Image> _selectedImageReference;

    // Loads the item's look, shows the owned quantity and selects the item when
    // `isFirstItemSelected`. Started without waiting by the chooser.
    tasks::Task<void> SetItemDataAsync(std::string sourceId, int quantity,
                                       bool isFirstItemSelected);
    void Dispose();

    const std::shared_ptr<ItemData>& Data() const { return _itemData; }
    int Quantity() const { return _quantity; }
    bool IsHighlighted() const;

protected:
    void OnDestroy() override;

private:
    void Select();
    void OnItemSelect(const ItemSelectEvent& e);

    std::shared_ptr<ItemData> _itemData;
    std::shared_ptr<engine::Sprite> _itemSprite;
    int _quantity = 0;
    std::uint64_t _busGeneration = 0;
    services::ListenerSet _listeners;
    bool _wired = false;
};

class SelectItemPopoverScreen : public UIScreen {
public:
    static constexpr std::string_view TittleText = "Choose one item to use";
    static constexpr std::string_view ItemsDescriptionTextFormat =
        "Do you wish to use <color=#2DC8FF>{0}</color>, it will recover "
        "<color=#2DC8FF>{1}</color>% of Stamina";
    static constexpr std::string_view NotEnoughText =
        "You don't have <color=#2DC8FF>{0}</color> to use";

    // Editor data.
    std::vector<std::string> _recoverEnergyItems{"chowForNow", "cluckCharge"};
    std::shared_ptr<ui::Label> _tittleText, _descriptionText;
    std::shared_ptr<ui::Button> _confirmButton, _closeButton;
    engine::Prefab _iconReferenceTemplate;
    std::shared_ptr<engine::GameObject> _spawnReference;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

    const std::vector<std::shared_ptr<ItemIconReference>>& Icons() const { return _iconReferences; }
    const std::string& MonsterId() const { return _monsterId; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> BuildIconsAsync();
    void OnItemSelect(const ItemSelectEvent& e);
    void Use();
    tasks::Task<void> UseAsync(std::string monsterId, std::shared_ptr<ItemData> item);
    bool Closed() const { return _closed || IsDestroyed(); }

    std::string _monsterId;
    std::shared_ptr<ItemData> _itemData;
    std::vector<std::shared_ptr<ItemIconReference>> _iconReferences;
    std::uint64_t _busGeneration = 0;
    std::shared_ptr<IInventoryData> _userDatabase;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _listeners;
    bool _closed = false;
    bool _disposed = false;
};

enum class ItemPopoverType : std::int32_t { DNAPotion = 0, EnergyPotion = 1 };

// Opens the item popover for the item of its type. Needs a button on its object (added when
// missing).
class ItemPopoverButton : public engine::Component {
public:
    // Editor data.
    std::string EnergyPotionId = "defaultEnergyPotion";
    std::string DNAPotionId = "bioCodeShift";
    std::shared_ptr<ui::Button> _button;
    ItemPopoverType _popoverType = ItemPopoverType::DNAPotion;

    void SetInteractable(bool value);
    const std::string& Id() const { return _id; }

protected:
    void Awake() override;

private:
    std::string _id;
};

// A hidden panel inside a screen that announces a received item.
class PopupShowNewItems : public engine::Component {
public:
    static constexpr std::string_view DisplayItemText = "You just received: {0}";

    // Editor data.
    std::shared_ptr<ui::CanvasGroup> _cGroup;
    std::shared_ptr<ui::Button> _confirmBttn, _closePopupBttn;
    std::shared_ptr<ui::CanvasGroup> _loadingBg;
    std::shared_ptr<ui::Label> _displayText;

    // Called by the owning screen during its set-up: hides the panel and wires its buttons.
    void Setup();
    void ShowPopup(std::string item);
    void ClosePopUp();
    void SetPopupState(bool state);

private:
    bool _wired = false;
};

}  // namespace gorvane
