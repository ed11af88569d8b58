#pragma once
// Pieces shared by the store widgets: labels, icons loaded through IItemIconLoader and given
// back, the purchase popovers' shown state and quantity picker, and button wiring that does
// nothing once the owner is gone.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {
class IconHold;
}

namespace gorvane::store_parts {

inline void SetText(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (label)
        label->SetText(text);
}

// The icon of `reference`; none (logged) when there is no loader or the icon does not load.
tasks::Task<std::shared_ptr<engine::Sprite>> LoadIcon(std::string reference);
// Gives an icon from LoadIcon back to the loader.
void GiveBack(const std::shared_ptr<engine::Sprite>& sprite);

// Loads the icon of `reference` into `hold` (a member of `owner`, which keeps the old icon until
// then) and returns it; none when it did not load, or when `owner` was destroyed or `wanted`
// says no by the time it arrived (the icon then goes back at once).
tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconInto(std::shared_ptr<engine::Component> owner,
                                                          IconHold& hold, std::string reference,
                                                          std::function<bool()> wanted = {});

// Shows or hides a popover: its canvas group opaque, interactable and blocking, or not, and its
// object active or not.
void SetPopupShown(engine::GameObject* object, ui::CanvasGroup* group, bool on);

// Sets a purchase quantity: values of 0 and below change nothing; else the quantity, its label
// and the total "TOTAL: " + price × quantity.
void SetPurchaseQuantity(int value, int price, int& quantity, ui::Label* amount, ui::Label* total);

// Runs `call` on `owner` when `button` is clicked, unless the owner is gone.
template <class Owner>
void OnClick(const std::shared_ptr<ui::Button>& button, Owner& owner, void (*call)(Owner&)) {
    if (!button)
        return;
    std::weak_ptr<Owner> weak = std::static_pointer_cast<Owner>(owner.shared_from_this());
    owner.Hold(button->onClick.AddListener([weak, call] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            call(*self);
    }));
}

}  // namespace gorvane::store_parts

namespace gorvane {

// The icon a widget shows, given back to the loader when replaced or when the widget goes.
class IconHold {
public:
    IconHold() = default;
    IconHold(const IconHold&) = delete;
    IconHold& operator=(const IconHold&) = delete;
    ~IconHold() { Release(); }

    const std::shared_ptr<engine::Sprite>& sprite() const { return _sprite; }
    // Keeps `sprite`, giving back the one kept before.
    void Keep(std::shared_ptr<engine::Sprite> sprite);
    void Release();

private:
    std::shared_ptr<engine::Sprite> _sprite;
};

}  // namespace gorvane
