/*
 * Runs the battle HUD's ability, item and action buttons and the controller that fades them as a
 * group. Setup ties a slot to a source id and hooks up its click; data and icons arrive later from
 * asynchronous loads, and a result whose id no longer matches the slot is dropped. Ability and
 * attack clicks raise IBattleButtonClickEvent, by which the other subscribed buttons lose their
 * highlight. Deactivating a slot button ends its subscription, and Setup makes a new one.
 */
#include "UI/Battle/BattleButtons.h"

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Battle/BattleHudEvents.h"

namespace gorvane {

namespace {

// A full cost fill is 5 ability points.
constexpr float kCostFillPerPoint = 0.2f;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char above
        // 127 can be, hence the unsigned char. The comparison goes byte by byte, so it folds
        // single-byte letters only.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

void SetActive(const std::shared_ptr<engine::GameObject>& object, bool value) {
    if (object)
        object->SetActive(value);
}

}  // namespace

// ---- slot buttons ----

void BattleButton::Setup(const std::string& sourceId) {
    if (sourceId.empty()) {
        SetEmpty();
        return;
    }
    _sourceId = sourceId;
    if (_button) {
        _click = AddButtonSounds::ListenButtonAudio(
            _button, UIAudioNames::CommonButtonClick,
            services::Weakly(*this, &BattleButton::HandleButtonClick));
    }
    SetActive(_quantityContainer, false);
}

void BattleButton::SetInteractable(bool value) {
    if (_button)
        _button->SetInteractable(value);
}

void BattleButton::SetEmpty() {
    SetInteractable(false);
}

void BattleButton::HandleButtonClick() {
    // The base click passes Actived on as it stands; toggling is left to the ability button.
    OnClick(_sourceId, _actionType, Actived);
}

void BattleButton::SetNumericValue(std::uint32_t value) {
    CostValue = value;
    if (_valueText)
        _valueText->SetText(std::to_string(value));
}

// ---- ability button ----

void AbilityBattleButton::Setup(const std::string& sourceId) {
    BattleButton::Setup(sourceId);
    if (IsBlankId(sourceId))
        return;
    // Started before the event bus check, so the icons load even when there is no bus to subscribe
    // to.
    Spawn(LoadIconsAsync(sourceId));
    if (!services::EventBus::Current())
        return;
    SetActive(_selectedImage, false);
    // Looked up once among the children and kept for later set-ups.
    if (!_buttonAnimation && gameObject())
        _buttonAnimation = gameObject()->GetComponentInChildren<IAbilityButtonAnimation>();
    if (_buttonAnimation)
        _buttonAnimation->Setup(_animationOrientation);
    // A repeated Setup would otherwise handle each selection event twice.
    _eventHandles.RemoveAll();
    std::weak_ptr<AbilityBattleButton> weak = engine::WeakOf(this);
    // The handler holds only a weak reference, so the subscription does not keep the button alive.
    // IsDestroyed is asked as well, because a destroyed component can still be held by someone
    // else.
    _eventHandles.Add<IBattleButtonClickEvent>([weak](const IBattleButtonClickEvent& event) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleSelection(event);
    });
}

// The id is taken by value because the coroutine outlives the caller's argument across the wait.
tasks::Task<void> AbilityBattleButton::LoadIconsAsync(std::string id) {
    auto abilities = services::GetService<IAbilityService>();
    if (!abilities)
        co_return;
    std::weak_ptr<AbilityBattleButton> weak = engine::WeakOf(this);
    auto load = abilities->GetAbilityDataAsync(id);
    auto data = co_await load;
    auto self = weak.lock();
    if (self->_sourceId != id)
        co_return;
    self->_abilityData = data;
    if (!data) {
        self->_abilityName.clear();
        co_return;
    }
    self->_abilityName = id;
    self->_activatedSprite = data->NormalIconReference();
    self->_deactivatedSprite = data->DeactivatedIconReference();
    if (self->_iconImage && !id.empty())
        self->_iconImage->gameObject()->SetActive(true);
    // The state may have been set before the sprites were there; applying it again puts the loaded
    // ones on the images.
    self->SetButtonState(self->_currentButtonState);
}

void AbilityBattleButton::SetInteractable(bool value) {
    if (_buttonAnimation)
        _buttonAnimation->AnimReturnInitialState();
    BattleButton::SetInteractable(value);
    SetButtonState(value ? ButtonState::Normal : ButtonState::Deactivated);
    // The fill grows by 0.2 a point: a cost of 3 fills 0.6 and a cost of 5 fills the image.
    if (_fillCostImage)
        _fillCostImage->SetFillAmount(static_cast<float>(CostValue) * kCostFillPerPoint);
}

void AbilityBattleButton::SetEmpty() {
    // A later load for the slot's old ability is dropped.
    _sourceId.clear();
    if (!_deactivatedSprite)
        return;
    if (_fillCostImage)
        _fillCostImage->SetFillAmount(0);
    // Without this sprite the next Deactivated state falls back to the empty slot's frame.
    _deactivatedSprite.reset();
    _abilityName.clear();
}

// Toggles the ability. The first click selects it, reports true and raises the selection event; a
// second click on the selected ability reports false and raises nothing, so the other buttons stay
// as they are.
void AbilityBattleButton::HandleButtonClick() {
    const bool wasActive = Actived;
    Actived = !Actived;
    if (wasActive) {
        OnClickBattleButton(_sourceId, ActionType::Ability, false);
        SetButtonState(ButtonState::Normal);
        return;
    }
    SetButtonState(ButtonState::Activated);
    OnClickBattleButton(_sourceId, _actionType, true);
    // The event also reaches this button's own subscription, where the matching name keeps it
    // selected while other ability buttons go back to Normal.
    services::Raise(IBattleButtonClickEvent{_abilityName});
}

// The event is compared with the loaded ability's name, not with the slot's id. An attack button
// announces its own ButtonId through the same event, so choosing the attack deselects the
// abilities too.
void AbilityBattleButton::HandleSelection(const IBattleButtonClickEvent& event) {
    if (event.IdButton != _abilityName) {
        Actived = false;
        SetButtonState(ButtonState::Normal);
    } else {
        SetButtonState(ButtonState::Activated);
    }
}

void AbilityBattleButton::SetButtonState(ButtonState state) {
    const ButtonState previous = _currentButtonState;
    // The ability's icon, or the empty slot's frame when it has none.
    auto icon = [this](const std::shared_ptr<engine::Sprite>& sprite) {
        if (_iconImage)
            _iconImage->SetSprite(sprite ? sprite : _deactivatedSprites.Frame);
    };
    auto cost = [this](const ButtonSprites& sprites) {
        if (_costImage)
            _costImage->SetSprite(sprites.Cost);
    };
    switch (state) {
        case ButtonState::Deactivated:
            icon(_deactivatedSprite);
            cost(_deactivatedSprites);
            SetActive(_selectedImage, false);
            if (_buttonAnimation)
                _buttonAnimation->AnimReturnInitialState();
            // A disabled button must not listen on: the next selection elsewhere would put it back
            // to Normal and show it as usable.
            _eventHandles.RemoveAll();
            break;
        case ButtonState::Activated:
            icon(_activatedSprite);
            cost(_activatedSprites);
            SetActive(_selectedImage, true);
            if (_buttonHolder)
                tween::Scale(*_buttonHolder, _activatedScale, _tweenDuration);
            if (_buttonAnimation)
                _buttonAnimation->PlayAnimatin();
            break;
        case ButtonState::Normal:
            // Normal shares the icon of Activated; the two differ in the cost sprite, the
            // selection image and the animation.
            icon(_activatedSprite);
            cost(_normalSprites);
            SetActive(_selectedImage, false);
            if (_buttonAnimation)
                _buttonAnimation->AnimReturnInitialState();
            break;
        // Hover swaps sprites only; the selection image, the animation and the subscription stay
        // as they were.
        case ButtonState::Hover:
            icon(_activatedSprite);
            cost(_hoverSprites);
            break;
    }
    if (previous == ButtonState::Activated && _buttonHolder)
        tween::Scale(*_buttonHolder, engine::Vector3::One(), _tweenDuration);
    _currentButtonState = state;
}

void AbilityBattleButton::OnPointerEnter(ui::PointerEventData&) {
    services::Raise(BattleAbilityDescriptionEvent{_abilityName, _abilityData});
}

void AbilityBattleButton::OnPointerExit(ui::PointerEventData&) {
    services::Raise(BattleAbilityDescriptionEvent{"", _abilityData});
}

// ---- item button ----

void ItemBattleButton::Setup(const std::string& sourceId) {
    // Must come before the base Setup, since it clears _sourceId, which the base then sets. It
    // also drops the old subscription, so the one added below is not doubled.
    SetEmpty();
    BattleButton::Setup(sourceId);
    if (!services::EventBus::Current())
        return;
    // An item click raises no selection event; another button's selection
    // only drops the item's highlight.
    std::weak_ptr<ItemBattleButton> weak = engine::WeakOf(this);
    _eventHandles.Add<IBattleButtonClickEvent>([weak](const IBattleButtonClickEvent& event) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->SetButtonState(event.IdButton == self->_itemName ? ButtonState::Activated
                                                                   : ButtonState::Normal);
    });
    if (_iconImage && !sourceId.empty())
        _iconImage->gameObject()->SetActive(true);
}

// Loads the item's data and icon. Setup with the same id has to come first: LoadItemAsync drops
// its result when _sourceId differs from the id it was started for.
void ItemBattleButton::RequestSetIconSprite(const std::string& sourceId) {
    if (IsBlankId(sourceId)) {
        SetEmpty();
        return;
    }
    LoadItemAsync(sourceId).Forget();
}

tasks::Task<void> ItemBattleButton::LoadItemAsync(std::string id) {
    auto items = services::GetService<IItemService>();
    if (!items)
        co_return;
    std::weak_ptr<ItemBattleButton> weak = engine::WeakOf(this);
    auto load = items->GetItemDataAsync(id);
    auto data = co_await load;
    auto self = weak.lock();
    // During the wait the button may have gone, or its slot may have been emptied or given to
    // another item.
    if (!self || self->IsDestroyed() || self->_sourceId != id)
        co_return;
    // Data and name are stored before the icon is fetched, so the hover description works while
    // the icon loads and also when it has none.
    self->_itemData = data;
    if (!data) {
        // Unknown item: no name, no icon, no hover text.
        self->_itemName.clear();
        if (self->_iconImage)
            self->_iconImage->gameObject()->SetActive(false);
        co_return;
    }
    self->_itemName = id;
    auto content = content::ContentSystem::Current();
    if (!content || data->NormalIconReference.empty())
        co_return;
    content::Handle<engine::Sprite> handle =
        content->TryLoadAssetAsync<engine::Sprite>(data->NormalIconReference);
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = handle.Task();
    // Try turns a failed load into an empty result, so the code below can still release the handle
    // and log the missing icon.
    auto loaded = co_await tasks::Try(loading);
    self = weak.lock();
    // The id alone is not enough: the slot may have been emptied and set up for the same item
    // again. SetEmpty resets _itemData, so a differing pointer gives away the older load.
    if (!self || self->IsDestroyed() || self->_sourceId != id || self->_itemData != data) {
        handle.Release();  // emptied or set up again meanwhile
        co_return;
    }
    if (!loaded || !*loaded) {
        handle.Release();
        log::Warning("ItemBattleButton: no icon '{}' for {}", data->NormalIconReference, id);
        co_return;
    }
    // The previous icon is released only now that its successor is loaded, and before the
    // assignments below, because ReleaseIcon also clears both sprite fields.
    self->ReleaseIcon();
    self->_iconHandle = handle;
    self->_activatedSprite = *loaded;
    self->_deactivatedSprite = *loaded;
    if (self->_iconImage && !id.empty())
        self->_iconImage->gameObject()->SetActive(true);
    self->SetButtonState(self->_currentButtonState);
}

void ItemBattleButton::ReleaseIcon() {
    // One release per load: the same sprite serves both icon fields.
    _iconHandle.Release();
    // A fresh handle keeps the next ReleaseIcon, from SetEmpty or Dispose, from releasing the same
    // load twice.
    _iconHandle = {};
    _activatedSprite.reset();
    _deactivatedSprite.reset();
}

// The name is set only once the item's data has loaded. Until then, and for an empty slot, the
// call changes the displayed state but not whether the button takes clicks.
void ItemBattleButton::SetInteractable(bool value) {
    if (!_itemName.empty())
        BattleButton::SetInteractable(value);
    SetButtonState(value ? ButtonState::Normal : ButtonState::Deactivated);
}

void ItemBattleButton::SetEmpty() {
    // An empty slot never takes a click, whether or not it held an item.
    BattleButton::SetInteractable(false);
    ReleaseIcon();
    _itemData.reset();
    _itemName.clear();
    _sourceId.clear();
    // With _itemName already cleared this only applies the Deactivated state, which is why the
    // click is turned off separately at the top.
    SetInteractable(false);
    if (_iconImage)
        _iconImage->gameObject()->SetActive(false);
    _eventHandles.RemoveAll();
}

void ItemBattleButton::Dispose() {
    ReleaseIcon();
    _eventHandles.RemoveAll();
}

// Unlike an ability, an item does not toggle: a second click reports again and keeps the
// highlight, which goes when another button's selection event arrives.
void ItemBattleButton::HandleButtonClick() {
    BattleButton::HandleButtonClick();
    SetButtonState(ButtonState::Activated);
}

void ItemBattleButton::AfterUseItem(const std::string& actionName) {
    // The name check keeps an empty slot from matching an empty action name. Case is ignored, so
    // "potion" empties a slot that holds "Potion".
    if (!_itemName.empty() && EqualsIgnoringCase(actionName, _itemName))
        SetEmpty();
}

void ItemBattleButton::SetButtonState(ButtonState state) {
    const ButtonState previous = _currentButtonState;
    if (_iconImage)
        _iconImage->SetSprite(state == ButtonState::Deactivated ? _deactivatedSprite
                                                                : _activatedSprite);
    if (state == ButtonState::Deactivated)
        _eventHandles.RemoveAll();
    // The item button scales its own object, where the ability button scales a separate holder.
    engine::GameObject* object = gameObject();
    if (object && state == ButtonState::Activated)
        tween::Scale(*object, _activatedScale, _tweenDuration);
    if (object && previous == ButtonState::Activated)
        tween::Scale(*object, engine::Vector3::One(), _tweenDuration);
    _currentButtonState = state;
}

void ItemBattleButton::OnPointerEnter(ui::PointerEventData&) {
    if (!_itemName.empty())
        services::Raise(BattleItemDescriptionEvent{_itemName, _itemData});
}

void ItemBattleButton::OnPointerExit(ui::PointerEventData&) {
    // Raised for an empty slot too, unlike the enter event, so an item used up under the pointer
    // still gets its exit.
    services::Raise(BattleItemDescriptionEvent{"", _itemData});
}

// ---- action buttons ----

void ActionButton::Setup() {
    if (Button) {
        _click = AddButtonSounds::ListenButtonAudio(
            Button, UIAudioNames::CommonButtonClick,
            services::Weakly(*this, &ActionButton::HandleButtonClick));
    }
    // Built once here and sent again with each click, so a payload must not depend on anything
    // that changes during the battle.
    CustomPayload = SetCustomPayload();
    SetActive(SelectedImage, false);
}

void ActionButton::HandleButtonClick() {
    Active = !Active;
    SetActive(SelectedImage, Active);
    if (!Active)
        return;
    // The payload goes out only when the flag is set and SetCustomPayload gave one; otherwise the
    // listener gets none and has just _defaultInfo.
    if (_hasCustomPayload && CustomPayload)
        OnClick(_defaultInfo, CustomPayload);
    else
        OnClick(_defaultInfo, std::nullopt);
    if (_announcesClicks)
        services::Raise(IBattleButtonClickEvent{ButtonId});
    // Cleared after the click is reported, so the next click fires again instead of switching off.
    // The selection image stays on until something else hides it.
    Active = false;
}

void ActionButton::SetInteractable(bool value) {
    if (Button)
        Button->SetInteractable(value);
}

void AttackActionButton::Setup() {
    ActionButton::Setup();
    if (!services::EventBus::Current())
        return;
    // Set only when a bus exists, after the check above; from then on HandleButtonClick raises the
    // selection event.
    _announcesClicks = true;
    _eventHandles.RemoveAll();
    std::weak_ptr<AttackActionButton> weak = engine::WeakOf(this);
    _eventHandles.Add<IBattleButtonClickEvent>([weak](const IBattleButtonClickEvent& event) {
        auto self = weak.lock();
        // The button hears its own announcement as well; skipping it keeps the highlight that the
        // click has just shown.
        if (!self || self->IsDestroyed() || event.IdButton == self->ButtonId)
            return;
        SetActive(self->SelectedImage, false);
        self->Active = false;
    });
    // A new round starts without a highlighted attack, even if no other button was chosen since.
    _eventHandles.Add<BeginRoundMessageReceivedEvent>(
        [weak](const BeginRoundMessageReceivedEvent&) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                SetActive(self->SelectedImage, false);
        });
}

// Passing is sent as a list with a single PassTurn action that names no target monsters.
std::optional<ActionInputPayload> PassTurnActionButton::SetCustomPayload() {
    ActionInputDbo pass;
    pass.Type = ActionType::PassTurn;
    pass.TargetMonsterIds = nullptr;
    pass.SourceId = std::string();
    ActionInputPayload payload;
    payload.Actions = json::List<ActionInputDbo>{pass};
    return payload;
}

// ---- controller ----

void BattleButtonsController::Awake() {
    // Fetched before the call below, which does nothing without a canvas group. The buttons start
    // out disabled until EnableAllButtons is called.
    _canvasGroup = GetComponent<ui::CanvasGroup>();
    DisableAllButtons();
}

// Changes only the group's alpha; whether a single button takes clicks is set through its own
// SetInteractable.
void BattleButtonsController::DisableAllButtons() {
    if (_canvasGroup)
        _canvasGroup->SetAlpha(DisableButtons);
}

void BattleButtonsController::EnableAllButtons() {
    if (_canvasGroup)
        _canvasGroup->SetAlpha(EnableButtons);
}

float BattleButtonsController::Alpha() const {
    // Without a canvas group nothing fades the buttons, so they count as fully visible.
    return _canvasGroup ? _canvasGroup->alpha() : 1;
}

}  // namespace gorvane
