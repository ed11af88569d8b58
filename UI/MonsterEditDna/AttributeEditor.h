#pragma once
// The attribute editor of the DNA editing screen. A monster has six attributes whose base values
// the player raises with attribute points: MonsterAttributesHud knows the point rules, holds the
// six cards and saves a confirmed change in one "increaseAttributeRpc" request carrying all six
// attributes with their new absolute base values; AttributeController is one card with its base
// value and pending points; DnaDetail is the selected card's panel (the attribute's DNA
// description and effect rows, the free points, the slider with plus and minus, the confirm
// button). The server decides; the editor shows the monster again after every save, saved or
// not.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/AttributeDbo.h"
#include "Backend/Dbos/DnaDbo.h"
#include "Backend/Types/Tier.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"

namespace gorvane {

class ConfirmationPopoverButton;
class IMonsterPersistence;
class IMonsterGrowthData;
class MonsterAttributesHud;
class DnaDetail;

// The cards' attributes; the lower-case member name is the attribute id.
enum class AttributeType : std::int32_t {
    Dexterity = 0,
    Energy = 1,
    Focus = 2,
    Power = 3,
    Health = 4,
    Strength = 5,
    Speed = 6,
};
std::string AttributeId(AttributeType type);

// The player confirmed the pending points; the screen and every card hear it.
struct ConfirmDNAClickEvent {};
// A card's committed base value differs from its value at the last refresh.
struct ApplyAttributeEvent {};

// How the attribute editor reports a saved (or refused) change to its screen.
class IEditDnaScreen {
public:
    virtual ~IEditDnaScreen() = default;
    // Shows the roster's current monster again and ends the busy state.
    virtual void UpdateMonsterWhenChangeAttribute(const std::string& monsterId) = 0;
};

// `format` applied to `value` (the shortest text of the value when the format does not read).
std::string FormatDnaValue(std::string_view format, float value);

// One effect row of the detail panel.
class DnaEffectView : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _dnaEffect, _dnaEffectValue, _dnaEffectAddedValue;
    std::shared_ptr<ui::Image> _dnaEffectImage;

    void Setup(const std::string& dnaEffect, float dnaEffectValue, float dnaEffectAddedValue,
               std::string_view format, std::shared_ptr<engine::Sprite> dnaEffectImage,
               const std::string& valueType);
    void UpdateDnaEffectValue(std::string_view format, float effectValueFinal,
                              const std::string& valueType);
    void UpdateDnaEffectAddedValue(std::string_view format, float value);
    void Hide();
    void Show();
};

// One attribute card.
class AttributeController : public engine::Component {
public:
    static constexpr float GaugeMaximum = 135;

    // Editor data.
    AttributeType _attributeType = AttributeType::Dexterity;
    DnaType _dnaType = DnaType::Dexterity;
    std::shared_ptr<ui::Label> _dnaTittle, _valueText, _addPointsText;
    std::shared_ptr<ui::Button> _attributeButton;
    std::shared_ptr<ui::Slider> _dnaSliderValue;
    std::shared_ptr<engine::GameObject> _selectedDna;
    // The panel shows this card while it is selected (held weakly: the panel's HUD holds the
    // cards).
    std::weak_ptr<DnaDetail> _dnaDetail;

    // Every enabled card hides its marker when a card is selected.
    static services::Action<>& AttributeSelected();

    const AttributeDbo& Attribute() const { return _attribute; }
    int AddPoints() const { return _addPoints; }
    int InitialPoints() const { return _initialPoints; }
    const std::optional<DnaDbo>& DnaData() const { return _danData; }

    void Setup();
    // Base value from the monster; pending points cleared.
    void Refresh(float attributeValue, float currentValue, bool isFullRefresh);
    // The slider of the detail panel moved to `value` pending points.
    void UpdateAddedPoints(int value);
    // Pending points cleared (a new monster is shown).
    void ChangedMonsterReference();
    void HandleSelectDnaClick();
    // Commits the pending points into the base value.
    void HandleConfirmButtonClick();
    void Dispose();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void HideMarker();
    void ReadInitialPoints();

    std::optional<DnaDbo> _danData;
    AttributeDbo _attribute{};
    int _addPoints = 0;
    int _initialPoints = 0;
    services::ListenerSet _listeners;
    services::Subscription _selectedListener;
    bool _clickWired = false;
};

// The selected card's panel.
class DnaDetail : public engine::Component {
public:
    static constexpr std::string_view HealthRef = "Health:";
    static constexpr int MaxLevelCap = 15;

    // Editor data.
    std::shared_ptr<ui::Label> _dnaTittle, _dnaDescription, _avaliablePointsText;
    std::shared_ptr<ui::Button> _plusButton, _minusButton;
    std::shared_ptr<ConfirmationPopoverButton> _confirmDNAAttributesButton;
    std::shared_ptr<ui::Image> _dnaFrameImage;
    std::shared_ptr<ui::Slider> _dnaSlider;
    // Held weakly: the HUD holds the panel.
    std::weak_ptr<MonsterAttributesHud> _monsterAttributesHud;
    std::vector<std::shared_ptr<DnaEffectView>> EffectViews;
    std::shared_ptr<DnaEffectsIconData> _dnaEffectsIconData;

    int AvaliablePoints() const { return _avaliablePoints; }
    int InitialAvaliableValue() const { return _initialAvaliableValue; }
    int SpendPoints() const { return _spendPoints; }
    std::shared_ptr<AttributeController> SelectedCard() const {
        return _currentAttributeSelected.lock();
    }
    void SetSelectedCard(const std::shared_ptr<AttributeController>& card) {
        _currentAttributeSelected = card;
    }

    void Setup();
    // Shows a card's attribute; the icon loads first, and a later selection wins over one whose
    // icon is still loading.
    tasks::Task<void> SetInfos(std::optional<DnaDbo> dnaData, int addedPoints,
                               AttributeDbo attributeDbo,
                               std::shared_ptr<AttributeController> attributeController);
    void UpdateAvaliablePoints(int value);
    void HandleConfirmDNAButtonClick(bool confirmed);
    void SliderUpdateValue(float value);

private:
    void SetConfirmInteractable(bool value);
    std::string ValueFormat() const;

    int _avaliablePoints = 0;
    int _initialAvaliableValue = 0;
    int _spendPoints = 0;
    std::optional<DnaDbo> _currentDna;
    AttributeDbo _currentAttribute{};
    std::weak_ptr<AttributeController> _currentAttributeSelected;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::Subscription _sliderListener;
    std::uint64_t _selection = 0;
    bool _wired = false;
};

class MonsterAttributesHud : public engine::Component {
public:
    static constexpr int BaseAttributePoints = 40;
    static constexpr int LevelUpAttributePoints = 4;
    static constexpr int MaxAttributeLevel = 15;

    // The point rules: all points of a monster, those its base values use (summed as single
    // precision in the order dexterity, power, speed, strength, health, focus, the fraction
    // dropped) and the free ones (never below 0).
    static int TotalPoints(std::uint32_t level, Tier tier);
    static int UsedPoints(const IMonster& monster);
    static int FreePoints(const IMonster& monster);

    // Editor data: the cards in display order (the first is selected when a monster is shown).
    std::vector<std::shared_ptr<AttributeController>> _attributeControllers;
    std::shared_ptr<DnaDetail> _dnaDetail;

    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

    void Setup();
    void SetMonster(std::shared_ptr<IMonster> monster);
    void Dispose();
    int GetAvaliablePoints() const;
    int SumAndReturnAddedPoints() const;

private:
    void RefreshInfos();
    void ResetAttributesReferences();
    void HandleApplyAttribute();
    void HandleConfirmed();
    tasks::Task<void> IncreaseAttributeAsync();
    void ShowAgain(const std::string& monsterId);

    std::shared_ptr<IMonster> _monster;
    services::ListenerSet _listeners;
    std::shared_ptr<IMonsterGrowthData> _userDatabaseService;
    // Held weakly: the screen holds this HUD.
    std::weak_ptr<IEditDnaScreen> _editDnaScreen;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    bool _applyRequested = false;
};

}  // namespace gorvane
