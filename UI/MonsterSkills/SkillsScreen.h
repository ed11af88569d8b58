#pragma once
// The skills screen: the roster's current monster's three ability slots, the cards of the
// abilities it may equip with their genesis filter and texts, and one select button ("Select" /
// "Unselect"). Every change of the slots goes to the server at once as the monster's three
// ability ids, after which the monster is read again. A card dropped on an unlocked slot is
// placed there the same way. The side menu and the carousel open over the screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/MonsterSkills/AbilityCards.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ButtonWithText;
class IGlobalDatabaseService;
class IIntroDialogueProgressService;
class IMonsterPersistence;
class IMonsterGrowthData;
class IProgressData;
class ScreenIntroTextSO;
class SpecialAttacksSlotsController;
class TutorialScreen;
struct CloseScreenEvent;
struct MonsterCardSelectedEvent;
struct MonsterIndexEvent;

enum class SlotAbility : std::int32_t {
    Default = 0,
    SpecialSlotOne = 1,
    SpecialSlotTwo = 2,
    SpecialSlotThree = 3,
};

struct ChosenSpecialAbilityEvent {
    std::string AbilityId;
    std::optional<gorvane::SlotAbility> SlotAbility;
};
struct RemoveSpecialAbilityEvent {
    std::string AbilityId;
};
struct FinishUpdateMonsterAbilityEvent {};

class SpecialAttackSlot : public engine::Component, public IReceiveYourDrag {
public:
    using AbilitySlotValueChangeHandler = services::Action<>;

    // Editor data.
    std::shared_ptr<ui::Image> _iconSpecialAbilityImage, _lockIconImage, _abilityCostImage;
    std::shared_ptr<ui::Label> _levelToUnlockText;
    // The name of the ability the slot holds (hidden while it holds none); may be unset.
    std::shared_ptr<ui::Label> _abilityNameText;
    std::shared_ptr<ui::Button> _button;
    std::shared_ptr<engine::GameObject> _frameImage;
    gorvane::SlotAbility _slot = gorvane::SlotAbility::Default;
    std::string _levelFormat = "Level {0}";

    // Raised when the slot's ability is removed.
    AbilitySlotValueChangeHandler OnAbilitySlotValueChange;
    // Raised when a card dropped on the slot placed its ability here.
    AbilitySlotValueChangeHandler OnAbilityDropped;

    const std::string& AbilityId() const { return _abilityId; }
    bool HasAbility() const { return _hasAbility; }
    bool IsUnlocked() const { return _isUnlocked; }

    void Setup();
    void SetSlotInfo(bool isUnlocked, bool hasAbility, std::uint32_t levelForUnlock,
                     const AbilityDbo& ability);
    void SetSlotInfo(const AbilityDbo& ability);
    void RemoveAbility();
    void HandleUnequipButtonClick();
    // A dropped ability card goes into an unlocked slot; anything else is ignored.
    void OnReceive(engine::Object* sender, ISendDrag* component) override;

protected:
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    void HandleRemoveSpecialAbilityEvent(const RemoveSpecialAbilityEvent& e);
    void HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e);
    tasks::Task<void> SetIconSpritesAsync(std::string abilityId);
    void DisableSpriteIcon();
    void ShowAbilityName(const std::string& name);
    void SetCost(float cost);
    void WireButton();

    bool _isUnlocked = false;
    bool _hasAbility = false;
    std::string _abilityId;
    services::ListenerSet _eventHandles;
    bool _buttonWired = false;
};

class SpecialAttacksSlotsController : public engine::Component {
public:
    std::vector<std::shared_ptr<SpecialAttackSlot>> _specialAttackSlot;

    const MonsterDbo& Monster() const { return _monster; }

    void Setup();
    void SetMonster(const MonsterDbo& monster, const AbilityMap& abilities);
    void ChangeAbility(const std::string& abilityId, std::optional<SlotAbility> slotAbility,
                       const AbilityMap& abilities);
    void EquipAbility(const std::string& abilityId, const AbilityMap& abilities,
                      SpecialAttackSlot& slot);
    tasks::Task<void> ChangeAbilityAsync();
    void HandleAbilitySlotClick();
    // Empties every later slot holding the id of an earlier one, from the first slot up to the
    // first empty one.
    void ValidAbilities();
    void SetLockedSlot(std::size_t index);
    void SetEmptySlot(std::size_t index);

private:
    void SetSlots(const AbilityMap& abilities, std::uint32_t level);

    MonsterDbo _monster{};
    std::shared_ptr<IMonsterGrowthData> _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    bool _slotsWired = false;
};

class SpecialAttacksScreen : public UIScreen {
public:
    static constexpr std::string_view SelectText = "Select";
    static constexpr std::string_view UnselectText = "Unselect";

    // Editor data (the tutorial and intro-dialogue fields may be unset).
    std::shared_ptr<ScreenData> _sideMenuScreenData, _carouselScreenData, _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<TutorialScreen> _tutorialScreen;
    std::shared_ptr<ui::Button> _tutorialButton;
    std::shared_ptr<SpecialAttacksCardsViewerController> _specialAttacksCardsViewerController;
    std::shared_ptr<SpecialAttacksToggleFilterShowIcons> _toggleFilterShowIcons;
    std::shared_ptr<SpecialAttacksSlotsController> _specialAttacksSlotsController;
    std::shared_ptr<BackToHomeButton> _backToHomeButton, _homeButton;
    std::shared_ptr<ButtonWithText> _selectAbilityButton;
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    const std::string& SelectedAbility() const { return _abilitySelectedName; }

    void Setup() override;
    void Open() override;
    void Dispose() override;

    void HandleSelectAbility();
    void UpdateSelectedMonster();

protected:
    void OnDestroy() override;

private:
    void FetchAbilities();
    void CloseSelfHandle(const std::string& buttonName);
    void SetSelectLabel(std::string_view text);
    void SendIndexMonsterEvent();

    void HandleSetMonsterEvent(const MonsterIndexEvent& e);
    void HandleChoosedSpecialAbilityEvent(const ChosenSpecialAbilityEvent& e);
    void HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e);
    void HandleCloseSelfEvent(const CloseScreenEvent& e);
    void MonsterSelected(const MonsterCardSelectedEvent& e);
    void HandleFinishUpdateMonsterAbilityEvent(const FinishUpdateMonsterAbilityEvent& e);

    services::ListenerSet _eventHandles;
    std::shared_ptr<AbilityMap> _abilities = std::make_shared<AbilityMap>();
    std::string _abilitySelectedName;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    services::Subscription _afterChange;
    bool _disposed = false;
};

}  // namespace gorvane
