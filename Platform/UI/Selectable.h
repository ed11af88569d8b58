#pragma once
// Widgets that take input: the selectable base (interactable flag, colour
// tint by state, the input rules) and the button.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/UI/Event.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane::tasks {
template <class T>
class Task;
}

namespace gorvane::ui {

// The tints of a selectable's states, times the multiplier.
struct ColorBlock {
    engine::Color normalColor = engine::Color::White();
    engine::Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    engine::Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    engine::Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    engine::Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class Transition { None = 0, ColorTint = 1 };
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public engine::Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    // The widget's own interactable flag.
    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // The own flag and every canvas group above allowing interaction.
    bool IsInteractable() const;
    // Why the widget takes no pointer input now: inactive, disabled, not
    // interactable, a canvas group above not interactable or letting the
    // pointer through, no canvas or its input receiver off. Empty when it
    // takes input.
    std::string InputBlocker() const;
    bool AcceptsInput() const { return InputBlocker().empty(); }

    Transition transition() const { return _transition; }
    void SetTransition(Transition transition);
    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    // The graphic tinted by the state (often the image on the same object).
    const std::shared_ptr<Graphic>& targetGraphic() const { return _targetGraphic; }
    void SetTargetGraphic(std::shared_ptr<Graphic> graphic);
    SelectionState currentSelectionState() const;

    // Reapplies the state tint (after a canvas group above changed).
    void RefreshState();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _interactable = true;
    bool _pointerInside = false;
    bool _pointerDown = false;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    std::shared_ptr<Graphic> _targetGraphic;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    // Runs the click listeners in order when the button is active,
    // interactable and not busy; returns whether they ran.
    bool Press();
    void OnPointerClick(PointerEventData& data) override;

    // True while the action of an earlier click is still running (see
    // OneActionAtATime): the button takes no click meanwhile.
    bool busy() const { return _busy; }
    void SetBusy(bool busy);

private:
    bool _busy = false;
};

// A click listener for `button` whose action takes time (a request, a screen
// opening): the button is busy from the click until the action has ended,
// failed or not, so a second tap meanwhile does nothing. A failure goes to
// the log of unobserved failures.
std::function<void()> OneActionAtATime(const std::shared_ptr<Button>& button,
                                       std::function<tasks::Task<void>()> action);
// The same for an action started elsewhere (a screen that runs what the button asked for):
// `button` is busy until `action` has ended.
tasks::Task<void> WhileBusy(std::weak_ptr<Button> button, tasks::Task<void> action);

}  // namespace gorvane::ui
