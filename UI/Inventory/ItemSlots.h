#pragma once
// A monster's three level-locked battle item slots: an item card dropped on an open slot puts
// one unit in it (a miscellaneous item shows its details instead), tapping a filled slot takes
// the item out; each change goes to the server ("equipBattleItemRpc", "unequipBattleItemRpc")
// and to the grid as ItemStackChangeEvent. The slots keep what the player gave them whatever
// the server answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemSlotDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Types/ItemSlotId.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/MonsterSkills/AbilityCards.h"

namespace gorvane {

class IInventoryData;
class ItemCard;

class ItemSlotCard : public engine::Component, public IReceiveYourDrag {
public:
    using SlotChangeHandler =
        std::function<void(ItemSlotCard& card, const std::string& itemId, std::int32_t quantity)>;
    using ConsumableRequestHandler = std::function<void(ItemSlotId slot, const ItemStackDbo&)>;

    static constexpr std::int32_t DefaultQuantitySelectItem = 1;

    // Editor data.
    ItemSlotId _slot = ItemSlotId::FirstItemSlot;
    std::string _levelFormat = "Level {0}";
    std::shared_ptr<ui::Image> _iconItemImage, _lockIconImage;
    std::shared_ptr<ui::Label> _levelToUnlockText, _quantityValueText;
    // The item's name beside its icon.
    std::shared_ptr<ui::Label> _itemNameText;
    std::shared_ptr<engine::GameObject> _quantityHolderGo;
    std::shared_ptr<ui::Button> _button;

    SlotChangeHandler OnItemSlotValueChange, OnItemSlotValueRemove;
    ConsumableRequestHandler OnItemConsumableRequest;

    static std::shared_ptr<ItemSlotCard> Create(engine::GameObject& parent, std::string name,
                                                ItemSlotId slot);

    void Setup();
    // The slot's state from the monster.
    void SetSlotInfo(bool isUnlocked, bool hasItem, std::uint32_t levelForUnlock,
                     const ItemDbo& itemDbo, std::int32_t quantity);
    // Puts a stack into the slot (nothing while locked); an item it holds is reported removed.
    void SetSlotInfo(const ItemStackDbo& itemStackDbo, std::int32_t quantity, bool isChangedValue);
    void SetQuantity(std::int32_t value);
    void RequestEquipItemSlot(const ItemCard& itemCard);
    // A dragged object let go over the slot: only an item card is taken.
    void OnReceive(engine::Object* sender, ISendDrag* component) override;
    void RemoveItem();
    void HandleUnequipButtonClick();
    // Shows the icon of item `sourceId` (a later call wins); the icon loaded before is released.
    tasks::Task<void> SetIconSpritesAsync(std::string sourceId);
    // The icon of `assetReference`, held until the card releases it.
    static tasks::Task<std::shared_ptr<engine::Sprite>> LoadItemIconImagesAsync(
        std::string assetReference);
    void EnableSpriteIcon(std::shared_ptr<engine::Sprite> sprite);
    // Hides the icon and gives its sprite back.
    void DisableSpriteIcon();

    ItemSlotId Slot() const { return _slot; }
    const std::shared_ptr<engine::Sprite>& ItemSprite() const { return _itemSprite; }
    bool IsUnlocked() const { return _isUnlocked; }
    bool HasItem() const { return _hasItem; }
    const std::string& ItemId() const { return _itemId; }
    std::int32_t Quantity() const { return _quantity; }

protected:
    void OnDestroy() override;

private:
    void ShowItem(const std::string& itemId);

    bool _isUnlocked = false;
    bool _hasItem = false;
    std::string _itemId;
    std::int32_t _quantity = 0;
    std::shared_ptr<engine::Sprite> _itemSprite;
    std::uint64_t _iconLoad = 0;
    bool _wired = false;
};

class ItemSlotsController : public engine::Component {
public:
    using ItemMap = json::OrderedMap<std::string, ItemDbo>;
    using SuccessHandler = std::function<void(const ItemStackDbo&, std::int32_t)>;

    // Editor data: card i shows slot record i.
    std::vector<std::shared_ptr<ItemSlotCard>> _itemSlotCards;

    void Setup();
    // The slots of a monster of `level` from its slot records; the catalogue names their items.
    void SetSlots(const std::vector<ItemSlotDbo>& slots, const ItemMap& items, std::uint32_t level);
    void EquipItem(const ItemStackDbo& itemStackDbo, std::optional<ItemSlotId> slotItem,
                   std::int32_t quantity, const SuccessHandler& onSuccess);
    void EquipItem(const ItemStackDbo& itemStack, ItemSlotCard& slot, std::int32_t quantity);

private:
    void HandleItemSlotChange(ItemSlotCard& card, const std::string& itemId, std::int32_t quantity);
    void HandleItemSlotRemove(ItemSlotCard& card, const std::string& itemId, std::int32_t quantity);
    void HandleItemConsumableRequest(ItemSlotId slot, const ItemStackDbo& stack);
    // The payload is taken at the call, so an unequip still names the item the slot held.
    void Send(const ItemSlotCard& card, bool equip);

    std::shared_ptr<IInventoryData> _userDatabaseService;
};

}  // namespace gorvane
