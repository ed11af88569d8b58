#pragma once
// The battle lobby's equip popup: the player's match items in the inventory's grid (popup mode)
// with the inventory's detail panel beside it; "Equip item" puts the chosen item into the slot
// whose lobby button opened the popup ("equipBattleItemRpc"). The three slot pictures (on the
// lobby's item-slot buttons) show the equipped items with their effect icons; the slot just
// filled glows. A refused equip is told in a corner notice and the popup stays open.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Struct/EquipedItems.h"
#include "Backend/Types/ItemSlotId.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class ConsumableItemsEffectsData;
class IAudioService;
class IAuthenticationService;
class IGlobalDatabaseService;
class IItemService;
class IInventoryData;
class ItemInfoPanelManager;
class ItemsCardsViewerController;
struct ChosenItemEvent;
struct ItemStackChangeEvent;

class PopupEquipItemSystem : public engine::Component {
public:
    static constexpr const char* AlreadyEquippedSuffix = " is already equipped!";

    // Editor data.
    std::shared_ptr<ItemsCardsViewerController> _itemsCardsViewerController;
    std::shared_ptr<ItemInfoPanelManager> _itemInfoPanelManager;
    std::shared_ptr<ui::CanvasGroup> _cGroup, _cGroupInfoPanel;
    std::shared_ptr<engine::GameObject> _openInfoPanel;
    std::shared_ptr<ui::Button> _confirmBttn, _backgroundButton, _closePopupButton;
    std::shared_ptr<ui::Image> firstItemSlot, secondItemSlot, thirdItemSlot;
    std::shared_ptr<ui::Image> firstAddIcon, secondAddIcon, thirdAddIcon;
    std::shared_ptr<ui::Image> firstEffectIcon, secondEffectIcon, thirdEffectIcon;
    std::shared_ptr<ui::Image> firstEffectGlowingRing, secondEffectGlowingRing,
        thirdEffectGlowingRing;
    std::shared_ptr<engine::GameObject> firstEffectTransform, secondEffectTransform,
        thirdEffectTransform;
    // The id of the item in each slot, beside its picture, so that the front end reads it.
    std::shared_ptr<ui::Label> firstItemText, secondItemText, thirdItemText;
    std::shared_ptr<engine::Sprite> blankImg;
    float ringDuration = 0.4f;
    float fadeDuration = 0.3f;
    float strengthMult = 0.2f;
    int vibrato = 3;
    std::shared_ptr<AudioData> _backgroundAudioData;
    // The data asset of the effect-icon table (data/ConsumableItemsEffectsData/<name>.json).
    std::string itemEffectsIconDataID = "Default";
    // The table itself; loaded from `itemEffectsIconDataID` when unset.
    std::shared_ptr<ConsumableItemsEffectsData> _itemEffectsIconData;

    // Services, listeners, the grid of match items, the hidden state and the slot pictures.
    tasks::Task<void> Setup();
    // Selects the first item of the grid that still has a quantity and shows its details.
    void ShowFirstItem();
    // Shows or hides the popup; `slotIndex` is the slot an equip fills.
    void SetPopupState(bool state, ItemSlotId slotIndex);
    void SetInfoPanelState(bool state);
    void ConfirmEquipItem();
    void OnSuccessEquip(const ItemStackDbo& stack, std::int32_t quantity);
    void Dispose();

    const std::string& LastSelectedItem() const { return _lastSelectedItem; }
    ItemSlotId SlotIndex() const { return _slotIndex; }
    bool Shown() const;

protected:
    void OnDisable() override { Dispose(); }
    void OnDestroy() override;

private:
    // One slot picture's widgets.
    struct SlotView {
        std::shared_ptr<ui::Image> picture, addIcon, effectIcon, ring;
        std::shared_ptr<engine::GameObject> effectTransform;
        std::shared_ptr<ui::Label> itemText;
    };
    SlotView View(int index) const;
    std::shared_ptr<PopupEquipItemSystem> SharedSelf();

    void HandleChosenItemEvent(const ChosenItemEvent& e);
    void HandleItemSelected(const ChosenItemEvent& e);
    void HandleItemStackChangeEvent(const ItemStackChangeEvent& e);
    void HandleChosenItem(std::string id, std::uint32_t qnty);
    void RefreshItems();
    void RefreshItems(const EquipedItems& equips);
    void UpdateItemSlot(int index, std::string itemId);
    void TweenItemButtons(ItemSlotId slot);
    void FetchStacksLater();
    void KeepSprite(int index, std::shared_ptr<engine::Sprite> picture,
                    std::shared_ptr<engine::Sprite> effect);

    static tasks::Task<void> FetchItemsAndStacks(std::shared_ptr<PopupEquipItemSystem> self);
    static tasks::Task<void> RefreshItemsAsync(std::shared_ptr<PopupEquipItemSystem> self);
    static tasks::Task<void> ShowChosenItemAsync(std::shared_ptr<PopupEquipItemSystem> self,
                                                 std::string id, std::uint32_t qnty);
    static tasks::Task<void> EquipAsync(std::shared_ptr<PopupEquipItemSystem> self,
                                        std::string itemId, ItemSlotId slot);
    static tasks::Task<void> UpdateItemSlotAsync(std::shared_ptr<PopupEquipItemSystem> self,
                                                 int index, std::string itemId,
                                                 std::uint64_t update);
    static tasks::Task<void> AnimateItemButton(std::shared_ptr<ui::Image> ring,
                                               std::shared_ptr<engine::GameObject> effect,
                                               float ringDuration, float fadeDuration,
                                               float strength, int vibrato);

    services::ListenerSet _eventHandles;
    std::vector<std::uint64_t> _audioHandles;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IInventoryData> _userDatabaseService;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IItemService> _itemService;
    std::string _lastSelectedItem;
    ItemSlotId _slotIndex = ItemSlotId::FirstItemSlot;
    json::OrderedMap<std::string, ItemDbo> _items;
    // Per slot: the latest picture update (an older one that finishes later is dropped) and
    // the sprites it shows, given back when replaced or when the popup goes.
    std::array<std::uint64_t, 3> _slotUpdates{};
    std::array<std::array<std::shared_ptr<engine::Sprite>, 2>, 3> _slotSprites{};
    bool _ready = false;
    bool _disposed = false;
};

}  // namespace gorvane
