/*
 * Drives ability cards from catalogue to selection, filter and drop. The viewer reads which
 * abilities are unlocked, builds a card for each one on offer and turns card clicks into a
 * selection event, to which the cards answer with their frames and the text panel with title and
 * description. Genesis toggles raise filter events, from which the viewer keeps the active set and
 * shows or hides cards. The viewer's Setup has to run before SetAbilitys, which returns early
 * without the service fetched there. Dragging bypasses the event bus: the handle calls the drop
 * target directly.
 */
#include "UI/MonsterSkills/AbilityCards.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/UI/Canvas.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenGroup.h"

namespace gorvane {

namespace {

// The cost gauge: 5 points fill it.
constexpr float kCostFill = 0.2f;

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---- card ----------------------------------------------------------------------------------

void SpecialAttackCard::Setup(const AbilityDbo& ability, bool isEquipped) {
    if (!services::EventBus::Current())
        return;
    // Setup may run again on the same card: the event listener is dropped and added anew so that
    // one selection is not handled twice, while the button is wired a single time under _wired.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<SelectSpecialAbilityEvent>(
        *this, &SpecialAttackCard::HandleSelectSpecialAbilityEvent);
    // Set before the lookup is started, since the lookup picks the icon by this flag when it
    // completes.
    _isEquipped = isEquipped;
    SetSpecialAttacksInfos(ability);
    if (!_wired) {
        _wired = true;
        AddButtonSounds::SetupButtonAudio(
            _equipButton, UIAudioNames::CommonButtonClick,
            WeakCall<SpecialAttackCard>(*this, &SpecialAttackCard::HandleEquipButtonClick));
    }
    _abilityDbo = ability;
    // A cost of 3 fills the gauge to 3 * 0.2 = 0.6.
    if (_skillCostImage)
        _skillCostImage->SetFillAmount(static_cast<float>(ability.Cost) * kCostFill);
}

void SpecialAttackCard::SetSpecialAttacksInfos(const AbilityDbo& ability) {
    _id = ability.Id.Str();
    Spawn(SetAbilityDataInfosAsync(_id));
    // Escaped so that markup characters in the name show as plain text.
    if (_nameText)
        _nameText->SetText(ui::rich_text::Escape(ability.Name.Str()));
    _genesis.assign(ability.Genesis.begin(), ability.Genesis.end());
}

// Takes the id by value, so the coroutine owns its text while the lookup is pending. When the
// lookup yields nothing, the card keeps the icon and frame it has.
tasks::Task<void> SpecialAttackCard::SetAbilityDataInfosAsync(std::string id) {
    tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
        LookUpAbility(std::move(id), "SpecialAttackCard");
    std::shared_ptr<AbilityReferences> data = co_await lookup;
    if (!data)
        co_return;
    _specialAttackSprite = data->NormalIconReference();
    _disabledAttackSprite = data->DeactivatedIconReference();
    if (_frameImage)
        _frameImage->SetActive(false);
    // An equipped ability is drawn with its deactivated icon. The viewer sets its cards up as not
    // equipped, so they get the normal one.
    if (_iconImage)
        _iconImage->SetSprite(_isEquipped ? _disabledAttackSprite : _specialAttackSprite);
}

// Each card hears the selection and compares ids, so the old frame goes off as the new one comes
// on, with no shared record of the selected card.
void SpecialAttackCard::HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e) {
    if (_frameImage)
        _frameImage->SetActive(e.AbilityId == _id);
}

// OnClick is looked up at the click, which lets the viewer assign it after Setup.
void SpecialAttackCard::HandleEquipButtonClick() {
    if (OnClick)
        OnClick(_id);
}

// ---- genesis filter ------------------------------------------------------------------------

void SpecialAttacksToggleFilter::Setup() {
    if (!services::EventBus::Current())
        return;
    _toggle = GetComponent<ui::Toggle>();
    // A repeated Setup stops here, otherwise each change of the toggle would raise its event
    // twice.
    if (!_toggle || _wired)
        return;
    _wired = true;
    auto player = gameObject()->GetComponent<ToggleAudioPlayer>();
    if (!player)
        player = gameObject()->AddComponent<ToggleAudioPlayer>();
    player->_toggle = _toggle;
    player->Setup({UIAudioNames::ToggleOnClick, UIAudioNames::ToggleOffClick});
    Hold(_toggle->onValueChanged.AddListener(WeakCall<SpecialAttacksToggleFilter, bool>(
        *this, &SpecialAttacksToggleFilter::HandleOnValueChanged)));
}

// Switching off sends None rather than this toggle's genesis, and the viewer answers None by
// emptying its whole filter.
void SpecialAttacksToggleFilter::HandleOnValueChanged(bool isOn) {
    services::Raise(FilterAbilitysEvent{isOn ? _typeFilter : Genesis::None});
}

// Has no effect until Setup has fetched the toggle; the same holds for ChangeInteractableToggle.
void SpecialAttacksToggleFilter::DesactiveSelectedObject() {
    if (_toggle)
        _toggle->SetIsOn(false);
}

void SpecialAttacksToggleFilter::ChangeInteractableToggle(bool value) {
    if (_toggle)
        _toggle->SetInteractable(value);
}

// Hiding deactivates the toggle's whole object, and an empty list hides them all.
void SpecialAttacksToggleFilterShowIcons::ShowIcons(const std::vector<Genesis>& genesisToShow) {
    for (const auto& toggle : _genesisIcons) {
        if (!toggle)
            continue;
        if (Contains(genesisToShow, toggle->TypeFilter()))
            toggle->ShowImage();
        else
            toggle->HideImage();
    }
}

// ---- texts ---------------------------------------------------------------------------------

void ShowAbilityTexts::Setup() {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // The description depends on the current monster's power, so without the persistence service
    // no selection is listened for.
    if (!services::EventBus::Current() || !_monsterPersistence)
        return;
    _eventHandles.RemoveAll();
    _eventHandles.Listen<SelectSpecialAbilityEvent>(
        *this, &ShowAbilityTexts::HandleSelectSpecialAbilityEvent);
}

void ShowAbilityTexts::HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e) {
    Spawn(SetAbilityDataInfosAsync(e.AbilityId));
}

tasks::Task<void> ShowAbilityTexts::SetAbilityDataInfosAsync(std::string id) {
    // Numbers the selection before the wait. If selections 1 and 2 overlap and the lookup of 1
    // ends last, it finds _request at 2 and leaves the texts alone.
    const std::uint64_t request = ++_request;
    tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
        LookUpAbility(std::move(id), "ShowAbilityTexts");
    std::shared_ptr<AbilityReferences> data = co_await lookup;
    // The latest selection's texts stay.
    if (!data || request != _request || !_monsterPersistence)
        co_return;
    // A monster without attributes has power 0.
    const MonsterDbo monster = _monsterPersistence->GetCurrentIndexMonsterDbo();
    // Power sits at index 1, so a list with a single attribute gives 0 as well.
    const float power = monster.Attributes.size() > 1 ? monster.Attributes[1].CurrentValue : 0;
    if (_abilityDescriptionText) {
        // The catalogue's description is the server's text; the effect lines after it carry
        // this client's own sprite tags, which must stay tags.
        const std::string full = data->GetBattleDescription(power);
        const std::string& description = data->AbilityDescription();
        // The boundary between the two parts is the description's length: with the description
        // "Hits hard", the first 9 characters are escaped and the text from offset 9 on is
        // appended as it is. If the full text does not begin with the description, the boundary is
        // unknown and everything is escaped.
        _abilityDescriptionText->SetText(full.starts_with(description)
                                             ? ui::rich_text::Escape(description) +
                                                   full.substr(description.size())
                                             : ui::rich_text::Escape(full));
    }
    if (_abilityTittleText)
        _abilityTittleText->SetText(ui::rich_text::Escape(data->GetAbilityDbo().Name.Str()));
}

// ---- viewer --------------------------------------------------------------------------------

void SpecialAttacksCardsViewerController::Setup() {
    _userDatabaseService = services::GetService<IMonsterGrowthData>();
    if (!services::EventBus::Current() || !_userDatabaseService)
        return;
    // Only the records are emptied here; the card objects stay in the scene until SetAbilitys
    // replaces them.
    _specialAttackCards.clear();
    _genesisActive.clear();
    for (const auto& toggle : _specialsToggleFilters)
        if (toggle)
            toggle->Setup();
    _listeners.RemoveAll();
    _listeners.Listen<FilterAbilitysEvent>(*this,
                                           &SpecialAttacksCardsViewerController::HandleFilterEvent);
    if (_showAbilityTexts)
        _showAbilityTexts->Setup();
}

// One shared genesis is enough: a monster of A and B is offered an ability of B and C. If either
// side has no genesis, nothing is shared and the answer is false.
bool SpecialAttacksCardsViewerController::Offered(const AbilityDbo& ability,
                                                  const std::vector<Genesis>& genesis,
                                                  const std::vector<std::string>& unlocked) {
    if (!ability.IsEquippable || !Contains(unlocked, ability.Id.Str()))
        return false;
    return std::any_of(genesis.begin(), genesis.end(), [&](Genesis g) {
        return std::find(ability.Genesis.begin(), ability.Genesis.end(), g) !=
               ability.Genesis.end();
    });
}

// Both arguments are taken by value because they are used again after the wait for the unlocked
// abilities. Nothing is destroyed until that read has succeeded, so a failed read leaves the
// present cards standing.
tasks::Task<void> SpecialAttacksCardsViewerController::SetAbilitys(
    std::shared_ptr<const AbilityMap> abilities, MonsterDbo monster) {
    // The local copy keeps the service alive until the read has finished, whatever happens to the
    // member.
    std::shared_ptr<IMonsterGrowthData> service = _userDatabaseService;
    if (!service || !abilities)
        co_return;
    std::shared_ptr<UnlockedAbilities> unlocked;
    try {
        tasks::Task<std::shared_ptr<UnlockedAbilities>> read =
            service->GetAvailableAbilities(monster.NftId.Str());
        unlocked = co_await read;
    } catch (const std::exception& e) {
        // Handled here, so a failed read ends in a log entry and does not reach whoever awaits
        // this task.
        log::Warning(
            "SpecialAttacksCardsViewerController: the unlocked abilities could not be "
            "read: {}",
            e.what());
        co_return;
    }
    if (!unlocked || unlocked->abilities.IsNullOrEmpty() || !_specialAttacksViewerTransform)
        co_return;
    // Iterates over a copy, as destroying a child may alter the parent's own list; the copy also
    // keeps the children alive during the loop.
    const std::vector<std::shared_ptr<engine::GameObject>> old =
        _specialAttacksViewerTransform->children();
    for (const auto& child : old)
        engine::GameObject::Destroy(child);
    _specialAttackCards.clear();
    const std::vector<Genesis> genesis(monster.Genesis.begin(), monster.Genesis.end());
    std::vector<std::string> ids;
    for (const auto& id : unlocked->abilities)
        ids.push_back(id.Str());
    // The viewer owns its cards and each card owns its click handler, so a shared pointer in the
    // handler would close a cycle and neither would be freed.
    std::weak_ptr<SpecialAttacksCardsViewerController> weak =
        std::static_pointer_cast<SpecialAttacksCardsViewerController>(shared_from_this());
    for (const auto& entry : *abilities) {
        if (!Offered(entry.second, genesis, ids))
            continue;
        auto object =
            engine::Instantiate(_specialAttackCardTemplate, _specialAttacksViewerTransform.get());
        auto card = object ? object->GetComponent<SpecialAttackCard>() : nullptr;
        if (!card)
            continue;
        object->SetName("Card_" + entry.second.Id.Str());
        card->Setup(entry.second, false);
        card->OnClick = [weak](const std::string& id) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleAbilityCardEvent(id);
        };
        _specialAttackCards.push_back(card);
    }
}

// Raised on the bus so that frames and texts follow the selection without the viewer addressing
// them.
void SpecialAttacksCardsViewerController::HandleAbilityCardEvent(const std::string& id) {
    services::Raise(SelectSpecialAbilityEvent{id});
}

// Each genesis event flips membership: A, B, B, None leaves the set at A, then A and B, then A,
// then empty. No genesis is therefore held twice, which the size comparison in FilterAbilitys
// relies on.
void SpecialAttacksCardsViewerController::HandleFilterEvent(const FilterAbilitysEvent& e) {
    if (e.GenesisFilter == Genesis::None) {
        _genesisActive.clear();
    } else if (auto found =
                   std::find(_genesisActive.begin(), _genesisActive.end(), e.GenesisFilter);
               found != _genesisActive.end()) {
        _genesisActive.erase(found);
    } else {
        _genesisActive.push_back(e.GenesisFilter);
    }
    FilterAbilitys(_genesisActive);
}

// Matches the exact set, not an overlap: the filter A shows a card of A alone and hides one of A
// and B, which needs both in the filter. An empty filter shows each card.
void SpecialAttacksCardsViewerController::FilterAbilitys(const std::vector<Genesis>& filter) {
    for (const auto& card : _specialAttackCards) {
        if (!card || card->IsDestroyed())
            continue;
        const auto& genesis = card->GetGenesis();
        const bool shown =
            filter.empty() || (genesis.size() == filter.size() &&
                               std::all_of(filter.begin(), filter.end(),
                                           [&](Genesis g) { return Contains(genesis, g); }));
        card->gameObject()->SetActive(shown);
    }
}

// ---- drag ----------------------------------------------------------------------------------

bool CanDragMe::IsToBlockDrag(engine::Vector2 press, engine::Vector2 current) const {
    // Compares magnitudes, which equals the distance moved as long as both positions have the same
    // sign on an axis. From (100, 200) to (110, 240), dy is 40 and dx 10, so the start is
    // vertical. A tie, no movement included, counts as horizontal.
    const float dy = std::fabs(std::fabs(press.y) - std::fabs(current.y));
    const float dx = std::fabs(std::fabs(press.x) - std::fabs(current.x));
    return (dy > dx && _isToBlockVerticalStartDrag) || (dy <= dx && _isToBlockHorizontalStartDrag);
}

void CanDragMe::OnBeginDrag(ui::PointerEventData& data) {
    _scrollIsActivated = false;
    if ((_isToBlockHorizontalStartDrag || _isToBlockVerticalStartDrag) &&
        IsToBlockDrag(data.pressPosition, data.position)) {
        // The choice made here holds for the whole gesture. If no scroll view takes it, there is
        // neither icon nor target, and the later drag steps do nothing.
        _scrollIsActivated = _scroll.Begin(*gameObject(), data);
        if (!_scrollIsActivated)
            log::Error("CanDragMe: '{}' has no scroll view above it", gameObject()->name());
        return;
    }
    auto canvas = gameObject()->GetComponentInParent<ui::Canvas>();
    if (!canvas)
        return;
    // The icon: a copy of the reference's picture, the canvas's last child.
    _draggingIcon = engine::GameObject::Create("DragIcon", canvas->gameObject());
    auto image = _draggingIcon->AddComponent<ui::Image>();
    // Otherwise the icon could itself be the object found under the pointer and hide the drop
    // target.
    image->SetRaycastTarget(false);
    if (_referenceToIcon)
        if (auto reference = _referenceToIcon->GetComponent<ui::Image>())
            image->SetSprite(reference->sprite());
    if (_isToResetAnchor)
        _draggingIcon->transform().SetAnchors({0, 0}, {0, 0});
    if (_setSize)
        _draggingIcon->transform().SetSizeDelta({_widthIcon, _heightIcon});
    // Until the pointer enters another object, the handle's own object serves as position source
    // and drop target.
    _draggingPlane = gameObjectPtr();
    SetDraggedPosition(data);
}

// _draggingPlane is the last live object the pointer entered and is kept while the pointer is over
// nothing. The icon takes that object's position and rotation, so it jumps from object to object
// instead of following the pointer's coordinates.
void CanDragMe::SetDraggedPosition(const ui::PointerEventData& data) {
    if (data.pointerEnter && !data.pointerEnter->IsDestroyed())
        _draggingPlane = data.pointerEnter;
    if (_draggingIcon && _draggingPlane) {
        _draggingIcon->transform().SetPosition(_draggingPlane->transform().position());
        _draggingIcon->transform().localEulerAngles = _draggingPlane->transform().localEulerAngles;
    }
}

void CanDragMe::OnDrag(ui::PointerEventData& data) {
    if (_scrollIsActivated) {
        _scroll.Drag(data);
        return;
    }
    if (_draggingIcon)
        SetDraggedPosition(data);
}

// Icon and target are cleared before the receiver is called, so the handle is ready for its next
// drag whatever OnReceive does.
void CanDragMe::OnEndDrag(ui::PointerEventData& data) {
    if (_scrollIsActivated) {
        _scroll.End(data);
        _scrollIsActivated = false;
        return;
    }
    if (_draggingIcon)
        engine::GameObject::Destroy(_draggingIcon);
    _draggingIcon.reset();
    // The local pointer keeps the target alive during the walk up its parents.
    std::shared_ptr<engine::GameObject> target = std::move(_draggingPlane);
    _draggingPlane.reset();
    if (!target || target->IsDestroyed())
        return;
    // Stays null when no component on the handle's object implements ISendDrag; the receiver is
    // called all the same and has to cope with that.
    ISendDrag* sent = nullptr;
    for (const auto& component : gameObject()->components())
        if ((sent = dynamic_cast<ISendDrag*>(component.get())))
            break;
    // The drop target is the receiver at or above the object under the pointer.
    for (engine::GameObject* o = target.get(); o; o = o->parent())
        for (const auto& component : o->components())
            if (auto* receiver = dynamic_cast<IReceiveYourDrag*>(component.get());
                receiver && component->isActiveAndEnabled()) {
                // The nearest enabled receiver takes the drop; a disabled one is passed over in
                // favour of one further up. Returning at once also means the component lists are
                // not walked any further after a call that may change them.
                receiver->OnReceive(this, sent);
                return;
            }
}

}  // namespace gorvane
