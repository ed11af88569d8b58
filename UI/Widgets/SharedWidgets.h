#pragma once
// Small components that screens of several subsystems place in their scenes:
// a button with a label and an enabled or disabled look, a button that opens
// a web address, two fitters that adapt an image to the screen's shape, and a
// holder for an ability's effect description.
#include <functional>
#include <memory>
#include <string>

#include "Audio/AudioTypes.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "core/Utility/GorvaneUtilities.h"

namespace gorvane {

class ButtonWithText : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _button;
    std::shared_ptr<ui::Label> _text;
    engine::Color _buttonDisableColor = GorvaneUtilities::DisabledButtonColor;
    engine::Color _textDisableColor = GorvaneUtilities::DisabledButtonColor;
    engine::Color _enableColor = engine::Color::White();

    // On a click `callback` runs, then the click sound `sound`.
    void Setup(std::function<void()> callback, UIAudioNames sound);
    // Removes the click listeners Setup added.
    void Dispose();
    void UpdateText(std::string text);
    // No input; the button's image and the label take the disabled colours.
    void DisableButton();
    // Input again; the image and the label take the enabled colour.
    void EnableButton();

private:
    std::shared_ptr<ui::Image> ButtonImage() const;
    services::ListenerSet _clicks;  // on _button
};

// Opens `url` in the system browser when its button is clicked (nothing for
// an empty address).
class SettingsButton : public engine::Component {
public:
    std::string url;

protected:
    void Start() override;
};

// Each time it is enabled, fits the aspect-ratio fitter on its object inside
// the parent at the screen's width-to-height ratio.
class AspectRationTScreenAdjust : public engine::Component {
protected:
    void OnEnable() override;
};

// Before its first frame, sizes the image on its object to its sprite's shape
// within its own rectangle and centres it.
class BackgroundImage : public engine::Component {
protected:
    void Start() override;

private:
    std::shared_ptr<ui::Image> _backgroundImage;
    engine::GameObject* _canvasRectTransform = nullptr;
};

class AbilityDescriptionHolder : public engine::Component {
public:
    std::shared_ptr<ui::Image> _effectImage;
    std::shared_ptr<ui::Label> _effectText;

    void Setup() {}
};

}  // namespace gorvane
