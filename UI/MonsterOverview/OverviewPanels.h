#pragma once
// The parts of the monster overview: the information panel of the shown monster (name with the
// rename popup, level and XP towards the next level, wins, stamina, favourite mark, genesis and
// tier icons, the ability row), the bottom bar (level and XP again, buying the next level after a
// confirmation, recharging stamina), the ability row with its cells locked or unlocked by level,
// and the arrows that step through the roster. Every value comes from the server's record as the
// roster hands it out; the client computes no XP curve.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/AbilitySlotDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

class ConfirmationPopoverButton;
class IMonsterPersistence;
class IPopoverService;
class IInventoryData;
class IMonsterGrowthData;
class RenameMonsterPopup;
struct StaminaPotionEvent;

enum class DragDirection : std::int32_t { LeftDrag = 0, RightDrag = 1 };

// An arrow asks for the previous (LeftDrag) or next (RightDrag) monster.
struct MonsterSelectionChangeEvent {
    DragDirection Direction = DragDirection::LeftDrag;
};

// The overview applied a record to the shown monster.
struct MonsterSelectedOverviewEvent {
    std::shared_ptr<IMonster> MonsterSelected;
};

// One slot of the ability row.
class AbilityShowerIcon : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _slotSpecialAbilityImage, _iconSpecialAbilityImage;
    std::shared_ptr<ui::Label> _levelToUnlockText;
    std::string _levelFormat = "Lvl {0}";

    bool IsUnlocked() const { return _isUnlocked; }
    const std::shared_ptr<engine::Sprite>& AbilitySprite() const { return _abilitySprite; }

    // A locked slot shows its unlock level; an unlocked one with an ability shows its icon once
    // looked up (the icon shown before stays until then).
    void SetSlotInfo(bool isUnlocked, bool hasHability, std::uint32_t levelForUnlock,
                     const std::string& abilityId);

private:
    tasks::Task<void> ShowIconAsync(std::string abilityId, std::uint64_t request);

    bool _isUnlocked = false;
    std::shared_ptr<engine::Sprite> _abilitySprite;
    std::uint64_t _request = 0;
};

class AbilityShowerController : public engine::Component {
public:
    // Editor data: the cells from left to right.
    std::vector<std::shared_ptr<AbilityShowerIcon>> _abilityShowerIcon;

    // The slots after the fixed (immutable) ones, one per cell; cells past the list are locked
    // with the unlock level 0.
    void SetAbilities(const std::vector<AbilitySlotDbo>& abilities, std::uint32_t level);
};

class CycleMonsterThrough : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _selectMonsterLeftArrowButton, _selectMonsterRightArrowButton;

    void Setup();
};

class GeneralInfosUI : public engine::Component {
public:
    static constexpr std::string_view MaxLevelReachedText = "Max Level Reached";

    // Editor data.
    std::shared_ptr<ui::Label> _monsterNameInputField, _monsterLevelText, _monsterNextLevelText,
        _monsterXpToNextLevelText, _xpToLevelText, _xpToNextLevelFastTrackText, _monsterWinText,
        _monsterStaminaText;
    std::shared_ptr<ui::Image> _barOfXp, _barOfStamina;
    std::shared_ptr<ui::Toggle> _favoriteMonsterToggle;
    std::shared_ptr<GenesisIconShowUI> _genesisIconsToShowUI;
    std::shared_ptr<MonsterTierIconShowUI> _monsterTierToShowUI;
    std::shared_ptr<AbilityShowerController> _abilityShowerController;
    std::shared_ptr<ui::Button> _specialAttackButton;
    std::shared_ptr<RenameMonsterPopup> _popupRename;

    // The XP bar's fill: XP over the XP of the next level (1 when the next level needs none).
    static double XpFraction(std::uint32_t xp, std::uint32_t nextLevel);

    void Setup(int maxLevel);
    void Dispose();
    void Refresh();

private:
    void HandleMonsterSelected(const MonsterSelectedOverviewEvent& e);
    void HandleStaminaPotion(const StaminaPotionEvent& e);
    void ShowXp(const IMonster& monster);
    tasks::Task<void> RefreshRenameData();

    std::shared_ptr<IMonster> _monster;
    int _maxLevel = 0;
    std::shared_ptr<IInventoryData> _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _eventHandles;
    bool _specialAttackWired = false;
};

class ButtonsMonsterOverviewUI : public engine::Component {
public:
    static constexpr std::string_view MaxLevelText = "Max Level";
    static constexpr std::string_view MaxStaminaText = "Monster is already at MAX stamina!";

    // Editor data.
    std::shared_ptr<ConfirmationPopoverButton> _upgradeLevelButton;
    std::shared_ptr<ui::Label> _monsterLevelText, _nextLevelText;
    std::shared_ptr<ui::Image> _barOffFastTrack;
    std::shared_ptr<ui::Button> _rechargeStaminaButton;

    const MonsterDbo& Monster() const { return _monster; }

    void Setup(int maxLevel);
    void SetMonster(const MonsterDbo& monster);
    void Dispose() {}
    void HandleRechargeStamina();

private:
    void HandleUpgradeAnswer(bool confirmed);
    tasks::Task<void> BuyLevelAsync();

    MonsterDbo _monster{};
    int _maxLevel = 0;
    std::shared_ptr<IMonsterGrowthData> _userDatabaseService;
    std::shared_ptr<IPopoverService> _popoverService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    bool _wired = false;
};

}  // namespace gorvane
