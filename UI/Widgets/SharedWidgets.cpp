/*
 * Gives several independent scene components their behaviour. ButtonWithText is driven by its
 * owner, which calls Setup to attach a callback and Dispose to detach it. The others act by
 * themselves in Start or OnEnable, working with UI components found on their own object and
 * leaving things unchanged when these are absent.
 */
#include "UI/Widgets/SharedWidgets.h"

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/Layout.h"

namespace gorvane {

// ---- button with text ---------------------------------------------------------

void ButtonWithText::Setup(std::function<void()> callback, UIAudioNames sound) {
    // Adds to the listeners already held and removes none, so replacing a callback takes a Dispose
    // first.
    _clicks += AddButtonSounds::ListenButtonAudio(_button, sound, std::move(callback));
}

void ButtonWithText::Dispose() {
    _clicks.RemoveAll();
}

void ButtonWithText::UpdateText(std::string text) {
    if (_text)
        _text->SetText(std::move(text));
}

std::shared_ptr<ui::Image> ButtonWithText::ButtonImage() const {
    // Null without a button or when the button's object has no image; DisableButton and
    // EnableButton then skip the image colour.
    return _button ? _button->GetComponent<ui::Image>() : nullptr;
}

void ButtonWithText::DisableButton() {
    if (_button)
        _button->SetInteractable(false);
    if (auto image = ButtonImage())
        image->SetColor(_buttonDisableColor);
    if (_text)
        _text->SetColor(_textDisableColor);
}

void ButtonWithText::EnableButton() {
    if (_button)
        _button->SetInteractable(true);
    // The image and the label have separate disabled colours but share this enabled one, so a
    // label with its own design colour takes _enableColor here.
    if (auto image = ButtonImage())
        image->SetColor(_enableColor);
    if (_text)
        _text->SetColor(_enableColor);
}

// ---- settings button ----------------------------------------------------------

void SettingsButton::Start() {
    auto button = GetComponent<ui::Button>();
    if (!button)
        return;
    std::weak_ptr<SettingsButton> weak =
        std::static_pointer_cast<SettingsButton>(shared_from_this());
    Hold(button->onClick.AddListener([weak] {
        auto self = weak.lock();
        // The address is read at click time, so a `url` assigned after Start still takes effect.
        if (!self || self->IsDestroyed() || self->url.empty())
            return;
        if (engine::Engine* engine = engine::Engine::Current())
            engine->application().OpenURL(self->url);
    }));
}

// ---- fitters -----------------------------------------------------------------

void AspectRationTScreenAdjust::OnEnable() {
    auto fitter = GetComponent<ui::AspectRatioFitter>();
    engine::Engine* engine = engine::Engine::Current();
    if (!fitter || !engine)
        return;
    const engine::ScreenInfo& screen = engine->screen();
    // Protects the division below from a zero height. For example, a 1920 by 1080 screen gives a
    // ratio of about 1.78.
    if (screen.height <= 0)
        return;
    fitter->SetAspectMode(ui::AspectRatioFitter::AspectMode::FitInParent);
    // The ratio is computed only here, so a later change of screen shape is picked up the next
    // time the component is enabled.
    fitter->SetAspectRatio(static_cast<float>(screen.width) / static_cast<float>(screen.height));
}

void BackgroundImage::Start() {
    _backgroundImage = GetComponent<ui::Image>();
    _canvasRectTransform = gameObject();
    if (!_backgroundImage || !_canvasRectTransform)
        return;
    const engine::Vector2 size = ui::RectSize(*_canvasRectTransform);
    const float w = size.x;
    const float h = size.y;
    const float a = _backgroundImage->SpriteAspect();
    engine::Transform& rect = _backgroundImage->transform();
    if (h > 0 && a > w / h)
        rect.SetSizeDelta({w / a, 0});
    else
        rect.SetSizeDelta({0, h * a});
    rect.localPosition = {0, 0, 0};
}

}  // namespace gorvane
