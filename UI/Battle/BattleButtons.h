#pragma once
// The command bar of the battle HUD: ability, item and custom action buttons
// and the controller that dims the whole bar. The buttons own their look and
// report clicks to the command panel; which action is sent is the panel's
// decision.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Backend/Payloads/ActionInputPayload.h"
#include "Backend/Types/ActionType.h"
#include "Platform/Content/Handles.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/Selectable.h"
#include "UI/Battle/AbilityButtonAnimation.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class AbilityReferences;
class ItemData;
struct IBattleButtonClickEvent;

// True for an empty id or one of white space only.
inline bool IsBlankId(const std::string& id) {
    return id.find_first_not_of(" \t\r\n") == std::string::npos;
}

enum class ButtonState : std::int32_t { Deactivated = 0, Activated = 1, Normal = 2, Hover = 3 };

// The frame and cost art of one ability-button state.
struct ButtonSprites {
    std::shared_ptr<engine::Sprite> Frame;
    std::shared_ptr<engine::Sprite> Cost;
};

// Base of the slot buttons: a source (ability or item id), a displayed
// number and the action type of the slot.
class BattleButton : public SceneSystem {
public:
    // Editor data.
    ActionType _actionType = ActionType::Ability;
    std::shared_ptr<ui::Button> _button;
    std::shared_ptr<engine::GameObject> _quantityContainer;
    std::shared_ptr<ui::Label> _valueText;

    // (sourceId, actionType, actived)
    services::Action<std::string, ActionType, bool> OnClick;

    std::uint32_t CostValue = 0;
    bool Actived = false;
    const std::string& SourceId() const { return _sourceId; }

    virtual void Setup(const std::string& sourceId);
    virtual void RequestSetIconSprite(const std::string& sourceId) {}
    virtual void SetInteractable(bool value);
    virtual void SetEmpty();
    virtual void HandleButtonClick();
    void SetNumericValue(std::uint32_t value);
    bool interactable() const { return _button && _button->interactable(); }

protected:
    using SceneSystem::Setup;
    std::string _sourceId;
    services::Subscription _click;  // on _button
};

// One ability slot of the acting monster, activated by a first click and
// confirmed (or dropped) by a second.
class AbilityBattleButton : public BattleButton,
                            public ui::IPointerEnterHandler,
                            public ui::IPointerExitHandler {
public:
    std::shared_ptr<engine::GameObject> _buttonHolder;
    float _tweenDuration = 0.5f;
    engine::Vector3 _activatedScale{1.1f, 1.1f, 1.1f};
    std::shared_ptr<ui::Image> _iconImage;
    std::shared_ptr<ui::Image> _frameImage;
    std::shared_ptr<ui::Image> _costImage;
    std::shared_ptr<ui::Image> _fillCostImage;
    std::shared_ptr<engine::GameObject> _selectedImage;
    ButtonSprites _normalSprites, _deactivatedSprites, _activatedSprites, _hoverSprites;
    AnimationOrientation _animationOrientation = AnimationOrientation::Horizontal;

    services::Action<std::string, ActionType, bool> OnClickBattleButton;

    void Setup(const std::string& sourceId) override;
    void SetInteractable(bool value) override;
    void SetEmpty() override;
    void HandleButtonClick() override;
    void OnPointerEnter(ui::PointerEventData& data) override;
    void OnPointerExit(ui::PointerEventData& data) override;
    void Dispose() override { _eventHandles.RemoveAll(); }

    ButtonState State() const { return _currentButtonState; }
    // The ability id once its presentation data has loaded.
    const std::string& AbilityName() const { return _abilityName; }

private:
    void SetButtonState(ButtonState state);
    void HandleSelection(const IBattleButtonClickEvent& event);
    tasks::Task<void> LoadIconsAsync(std::string id);

    services::ListenerSet _eventHandles;
    services::EventKey _eventKey;
    std::shared_ptr<IAbilityButtonAnimation> _buttonAnimation;
    std::shared_ptr<AbilityReferences> _abilityData;
    // The ability's normal and deactivated icons.
    std::shared_ptr<engine::Sprite> _activatedSprite, _deactivatedSprite;
    std::string _abilityName;
    ButtonState _currentButtonState = ButtonState::Deactivated;
};

// One equipped battle item.
class ItemBattleButton : public BattleButton,
                         public ui::IPointerEnterHandler,
                         public ui::IPointerExitHandler {
public:
    std::shared_ptr<ui::Image> _iconImage;
    float _tweenDuration = 0.5f;
    engine::Vector3 _activatedScale{1.1f, 1.1f, 1.1f};

    void Setup(const std::string& sourceId) override;
    void RequestSetIconSprite(const std::string& sourceId) override;
    void SetInteractable(bool value) override;
    void SetEmpty() override;
    void HandleButtonClick() override;
    void OnPointerEnter(ui::PointerEventData& data) override;
    void OnPointerExit(ui::PointerEventData& data) override;
    // Releases the loaded icon if one is still held.
    void Dispose() override;
    // Empties the button when `actionName` is its item (letter case ignored).
    void AfterUseItem(const std::string& actionName);

    ButtonState State() const { return _currentButtonState; }
    // The item id once its data has loaded.
    const std::string& ItemName() const { return _itemName; }
    // The loaded icon (both the activated and the deactivated one), or none.
    const std::shared_ptr<engine::Sprite>& Icon() const { return _activatedSprite; }

private:
    void SetButtonState(ButtonState state);
    void ReleaseIcon();
    tasks::Task<void> LoadItemAsync(std::string id);

    services::ListenerSet _eventHandles;
    std::shared_ptr<ItemData> _itemData;
    std::shared_ptr<engine::Sprite> _activatedSprite, _deactivatedSprite;
    // The content load of the icon; released once per load.
    content::Handle<engine::Sprite> _iconHandle;
    std::string _itemName;
    ButtonState _currentButtonState = ButtonState::Deactivated;
};

// A custom action: the basic attack (no payload) or passing the turn.
class ActionButton : public SceneSystem {
public:
    std::shared_ptr<ui::Button> Button;
    std::shared_ptr<engine::GameObject> SelectedImage;
    bool _defaultInfo = false;
    bool _hasCustomPayload = false;
    std::string ButtonId;

    // (defaultInfo, customPayload)
    services::Action<bool, std::optional<ActionInputPayload>> OnClick;
    bool Active = false;
    std::optional<ActionInputPayload> CustomPayload;

    void Setup() override;
    virtual void HandleButtonClick();
    virtual void SetInteractable(bool value);
    virtual std::optional<ActionInputPayload> SetCustomPayload() { return std::nullopt; }

protected:
    // Set by the attack button: it announces its clicks to the other buttons.
    bool _announcesClicks = false;
    services::Subscription _click;  // on Button
};

class AttackActionButton : public ActionButton {
public:
    void Setup() override;
    void Dispose() override { _eventHandles.RemoveAll(); }

private:
    services::ListenerSet _eventHandles;
};

class PassTurnActionButton : public ActionButton {
public:
    std::optional<ActionInputPayload> SetCustomPayload() override;
};

// Dims the whole command bar; never changes whether it takes input.
class BattleButtonsController : public engine::Component {
public:
    static constexpr float EnableButtons = 1.0f;
    static constexpr float DisableButtons = 0.7f;
    void DisableAllButtons();
    void EnableAllButtons();
    float Alpha() const;

protected:
    void Awake() override;

private:
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;
};

}  // namespace gorvane
