#pragma once
// The lower half of the skills screen: the cards of the abilities the shown monster may equip
// (equippable, unlocked for it, sharing a genesis with it), a row of genesis toggles that filters
// them, and the title and battle description of the ability last selected. Also the drag handle
// that carries an icon of a card to the drop target under the pointer, and the two interfaces of
// drag and drop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Map.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"

namespace gorvane {

class IMonsterPersistence;
class IMonsterGrowthData;

// The player selected an ability (a card's equip button, or an equipped slot).
struct SelectSpecialAbilityEvent {
    std::string AbilityId;
};

// A genesis toggle changed: that genesis, or None to clear the filter.
struct FilterAbilitysEvent {
    Genesis GenesisFilter = Genesis::None;
};

// Carried by draggable cards.
class ISendDrag {
public:
    virtual ~ISendDrag() = default;
};

// A drop target of dragged cards.
class IReceiveYourDrag {
public:
    virtual ~IReceiveYourDrag() = default;
    virtual void OnReceive(engine::Object* sender, ISendDrag* component) = 0;
};

using AbilityMap = json::OrderedMap<std::string, AbilityDbo>;

class SpecialAttackCard : public engine::Component, public ISendDrag {
public:
    using ClickHandler = std::function<void(const std::string&)>;

    // Editor data.
    std::shared_ptr<ui::Label> _nameText;
    std::shared_ptr<ui::Image> _iconImage, _skillCostImage;
    std::shared_ptr<ui::Button> _equipButton;
    std::shared_ptr<engine::GameObject> _frameImage;

    ClickHandler OnClick;

    const std::string& Id() const { return _id; }
    const std::vector<Genesis>& GetGenesis() const { return _genesis; }
    const AbilityDbo& GetAbilityDbo() const { return _abilityDbo; }

    void Setup(const AbilityDbo& ability, bool isEquipped);
    void HandleEquipButtonClick();

protected:
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    void SetSpecialAttacksInfos(const AbilityDbo& ability);
    tasks::Task<void> SetAbilityDataInfosAsync(std::string id);
    void HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e);

    std::string _id;
    AbilityDbo _abilityDbo{};
    std::vector<Genesis> _genesis;
    bool _isEquipped = false;
    std::shared_ptr<engine::Sprite> _specialAttackSprite, _disabledAttackSprite;
    services::ListenerSet _eventHandles;
    bool _wired = false;
};

class SpecialAttacksToggleFilter : public engine::Component {
public:
    // Editor data.
    Genesis _typeFilter = Genesis::None;

    Genesis TypeFilter() const { return _typeFilter; }
    void Setup();
    void HandleOnValueChanged(bool isOn);
    void ShowImage() { gameObject()->SetActive(true); }
    void HideImage() { gameObject()->SetActive(false); }
    void DesactiveSelectedObject();
    void ChangeInteractableToggle(bool value);

private:
    std::shared_ptr<ui::Toggle> _toggle;
    bool _wired = false;
};

class SpecialAttacksToggleFilterShowIcons : public engine::Component {
public:
    std::vector<std::shared_ptr<SpecialAttacksToggleFilter>> _genesisIcons;
    // Shows the toggles of the listed genesis kinds and hides the others.
    void ShowIcons(const std::vector<Genesis>& genesisToShow);
};

class ShowAbilityTexts : public engine::Component {
public:
    std::shared_ptr<ui::Label> _abilityTittleText, _abilityDescriptionText;

    void Setup();

protected:
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    void HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e);
    tasks::Task<void> SetAbilityDataInfosAsync(std::string id);

    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    services::ListenerSet _eventHandles;
    std::uint64_t _request = 0;
};

class SpecialAttacksCardsViewerController : public engine::Component {
public:
    // Editor data.
    engine::Prefab _specialAttackCardTemplate;
    std::shared_ptr<engine::GameObject> _specialAttacksViewerTransform;
    std::vector<std::shared_ptr<SpecialAttacksToggleFilter>> _specialsToggleFilters;
    std::shared_ptr<ShowAbilityTexts> _showAbilityTexts;

    const std::vector<std::shared_ptr<SpecialAttackCard>>& Cards() const {
        return _specialAttackCards;
    }
    const std::vector<Genesis>& ActiveGenesis() const { return _genesisActive; }

    void Setup();
    // Rebuilds the cards for `monster` from the catalogue copy `abilities`.
    tasks::Task<void> SetAbilitys(std::shared_ptr<const AbilityMap> abilities, MonsterDbo monster);
    void HandleAbilityCardEvent(const std::string& id);
    void HandleFilterEvent(const FilterAbilitysEvent& e);
    void FilterAbilitys(const std::vector<Genesis>& filter);
    void Dispose() { _listeners.RemoveAll(); }

    // Whether `ability` gets a card for a monster of `genesis` with `unlocked` abilities.
    static bool Offered(const AbilityDbo& ability, const std::vector<Genesis>& genesis,
                        const std::vector<std::string>& unlocked);

private:
    std::vector<std::shared_ptr<SpecialAttackCard>> _specialAttackCards;
    std::vector<Genesis> _genesisActive;
    std::shared_ptr<IMonsterGrowthData> _userDatabaseService;
    services::ListenerSet _listeners;
};

// The drag handle of a card: a drag carries an icon of the card under the nearest canvas and,
// when let go, hands the card to the drop target (IReceiveYourDrag) under the pointer at the
// last drag step. A mostly vertical (or horizontal) start can be left to the scroll view above.
class CanDragMe : public engine::Component,
                  public ui::IBeginDragHandler,
                  public ui::IDragHandler,
                  public ui::IEndDragHandler {
public:
    // Editor data.
    std::shared_ptr<engine::GameObject> _referenceToIcon;
    bool _isToResetAnchor = false;
    bool _setSize = false;
    float _widthIcon = 0, _heightIcon = 0;
    bool _isToBlockVerticalStartDrag = false, _isToBlockHorizontalStartDrag = false;

    const std::shared_ptr<engine::GameObject>& DraggingIcon() const { return _draggingIcon; }
    bool IsToBlockDrag(engine::Vector2 press, engine::Vector2 current) const;

    void OnBeginDrag(ui::PointerEventData& data) override;
    void OnDrag(ui::PointerEventData& data) override;
    void OnEndDrag(ui::PointerEventData& data) override;

private:
    void SetDraggedPosition(const ui::PointerEventData& data);

    ui::DragHandOff _scroll;
    bool _scrollIsActivated = false;
    std::shared_ptr<engine::GameObject> _draggingIcon;
    std::shared_ptr<engine::GameObject> _draggingPlane;
};

}  // namespace gorvane
