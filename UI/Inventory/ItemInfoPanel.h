#pragma once
// The item detail panel (one item in full, with the one action that suits its effect type), the
// inventory's monster header, the quantity stepper and the stat line.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/ItemDbo.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/MonsterOverview/OverviewPanels.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IMonster;
class IMonsterPersistence;
struct MonstersChangedEvent;

// A whole-number stepper kept between 1 and `maxQnty`.
class AmountController : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::CanvasGroup> canvasGroup;
    std::shared_ptr<ui::Button> increase, decrease;
    std::shared_ptr<ui::InputField> amountField;
    int maxQnty = 1;

    // Below 1 gives 1; otherwise above `max` gives `max`.
    static int Clamp(int value, int max);

    void SetState(bool on, int maxQuantity);
    // The field's text as a whole number (none when it is not one).
    std::optional<int> GetValue() const;

protected:
    void OnEnable() override;

private:
    // Parses the field, adds `step`, clamps and writes the result back; a text that is not a
    // whole number is logged and left as it is.
    void Adjust(int step);
    bool _wired = false;
};

class ItemStatCard : public engine::Component {
public:
    std::shared_ptr<ui::Label> _statText;
    std::shared_ptr<ui::Image> _statIcon;

    void Setup(std::shared_ptr<engine::Sprite> img, std::string infoString);
};

class ItemInfoPanelManager : public engine::Component {
public:
    static constexpr const char* QuantityString = "{0}/{1}";

    // Editor data (the redirect button, the fragment mask and the stepper may be unset).
    std::shared_ptr<ui::Label> _itemName, _itemDescription, _quantityItem, _buttonText,
        _textOverwriteBttn;
    std::shared_ptr<ui::Image> _itemTypeIcon, _itemImageCenterPanel, _deactivatedIcon;
    std::shared_ptr<engine::GameObject> _fragmentMask;
    std::shared_ptr<ui::CanvasGroup> _statSection;
    std::shared_ptr<ItemStatCard> _templateStatCard;
    std::vector<std::shared_ptr<engine::Sprite>> itemStatTypeSymbols, itemCategorySymbols;
    std::shared_ptr<ui::Button> _buttonConfirm;
    std::shared_ptr<BackToHomeButton> _buttonConfirmOverwrite;
    std::shared_ptr<ScreenData> _overview, _editDnaScreenData, _lobby, _monsterOverviewScreenData;
    std::shared_ptr<AmountController> _amountController;

    void DisplayItemInfo(const std::shared_ptr<ItemData>& item, std::uint32_t qnty,
                         const ItemDbo& dbo, std::uint32_t qntyToUse, bool fromLobby);
    void Show();
    void Hide(bool isFromLobby);
    void UpdateButtonInteractions(const ItemData& item, bool fromLobby);
    void UpdateButtonConfirmText(const std::string& newText, bool redirectButton);
    void SetupStat(ItemStatType type, const std::string& value);
    void ConfirmActionItemButton();

    const ItemDbo& ItemSelected() const { return itemSelected; }
    bool Shown() const { return _shown; }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    static tasks::Task<void> LoadIconAsync(std::shared_ptr<ItemInfoPanelManager> self,
                                           std::string reference, std::shared_ptr<ui::Image> image,
                                           std::uint64_t display);
    void ShowRedirect(const std::string& text, const std::shared_ptr<ScreenData>& target);

    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    ItemDbo itemSelected{};
    std::vector<std::shared_ptr<engine::Sprite>> _icons;
    std::uint64_t _display = 0;
    bool _confirmWired = false;
    bool _shown = false;
};

// The inventory's header: the current monster's nickname and short id; a monster-selection step
// (the screen's arrows and swipes) moves the roster to the previous or next monster.
class MonsterInfoManager : public engine::Component {
public:
    std::shared_ptr<ui::Label> _monsterName, _monsterId;

    // The first four characters of an NFT id (all of a shorter one).
    static std::string GetFourDigitIdFromNftId(const std::string& nftId);

    void Setup();
    void SetupMonsterInfo(std::int32_t newIndex);
    void HandleSelectNextMonsterEvent(const MonsterSelectionChangeEvent& e);
    void HandleMonsterDataChanged(const MonstersChangedEvent& e);

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMonster> _monster;
    services::ListenerSet _listeners;
    services::Subscription _indexListener;
};

}  // namespace gorvane
