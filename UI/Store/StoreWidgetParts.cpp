/*
 * Loads item icons, gives them back to their loader, and updates the store's purchase popovers.
 * LoadIconInto awaits LoadIcon, then either stores the sprite in the owner's IconHold or returns
 * it through GiveBack. IconHold uses GiveBack as well when its sprite is replaced or released,
 * while a caller of LoadIcon itself has to return the sprite it gets.
 */
#include "UI/Store/StoreWidgetParts.h"

#include <exception>
#include <utility>

#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane::store_parts {

tasks::Task<std::shared_ptr<engine::Sprite>> LoadIcon(std::string reference) {
    auto loader = services::GetService<IItemIconLoader>();
    if (!loader || reference.empty())
        co_return nullptr;
    std::shared_ptr<engine::Sprite> sprite;
    try {
        // Passed without a move, because the log line below still needs the text.
        tasks::Task<std::shared_ptr<engine::Sprite>> read = loader->LoadIconAsync(reference);
        sprite = co_await read;
    } catch (const std::exception&) {
        sprite = nullptr;
    }
    if (!sprite)
        log::Info("The icon load failed: {}", reference);
    co_return sprite;
}

tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconInto(std::shared_ptr<engine::Component> owner,
                                                          IconHold& hold, std::string reference,
                                                          std::function<bool()> wanted) {
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = LoadIcon(std::move(reference));
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    // Checked only after the wait, since the owner can be destroyed or want another icon
    // meanwhile. The `owner` pointer keeps the component, and with it `hold`, in memory until
    // then.
    if (owner->IsDestroyed() || (wanted && !wanted())) {
        GiveBack(sprite);
        co_return nullptr;
    }
    if (sprite)
        hold.Keep(sprite);
    co_return sprite;
}

void GiveBack(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!sprite)
        return;
    if (auto loader = services::GetService<IItemIconLoader>())
        loader->ReleaseIcon(sprite);
}

void SetPopupShown(engine::GameObject* object, ui::CanvasGroup* group, bool on) {
    if (group) {
        group->SetAlpha(on ? 1.0f : 0.0f);
        group->SetInteractable(on);
        group->SetBlocksRaycasts(on);
    }
    if (object)
        object->SetActive(on);
}

void SetPurchaseQuantity(int value, int price, int& quantity, ui::Label* amount, ui::Label* total) {
    if (value <= 0)
        return;
    quantity = value;
    if (amount)
        amount->SetText(std::to_string(value));
    // Widened before multiplying: 3,000,000 × 1,000 is 3,000,000,000, more than a 32-bit int
    // holds.
    if (total)
        total->SetText("TOTAL: " + std::to_string(static_cast<long long>(price) * value));
}

}  // namespace gorvane::store_parts

namespace gorvane {

void IconHold::Keep(std::shared_ptr<engine::Sprite> sprite) {
    // Without this return, the sprite still on show would be given back.
    if (sprite == _sprite)
        return;
    Release();
    _sprite = std::move(sprite);
}

void IconHold::Release() {
    store_parts::GiveBack(_sprite);
    // Cleared so that a later Release, such as the destructor's, does not give the same sprite
    // back twice.
    _sprite.reset();
}

}  // namespace gorvane
