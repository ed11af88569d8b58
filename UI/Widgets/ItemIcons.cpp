/*
 * Looks up the registered icon loader on each call and forwards loads and releases to it. Item
 * loads go through LoadIconByReferenceAsync, using the item's normal icon reference.
 */
#include "UI/Widgets/ItemIcons.h"

#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

tasks::Task<std::shared_ptr<engine::Sprite>> LoadItemIconAsync(std::shared_ptr<ItemData> data) {
    if (!data)
        co_return nullptr;
    tasks::Task<std::shared_ptr<engine::Sprite>> load =
        LoadIconByReferenceAsync(data->NormalIconReference);
    co_return co_await load;
}

tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconByReferenceAsync(std::string reference) {
    auto loader = services::GetService<IItemIconLoader>();
    if (!loader)
        co_return nullptr;
    tasks::Task<std::shared_ptr<engine::Sprite>> load = loader->LoadIconAsync(reference);
    co_return co_await load;
}

void ReleaseItemIcon(std::shared_ptr<engine::Sprite>& icon) {
    if (!icon)
        return;
    if (auto loader = services::GetService<IItemIconLoader>())
        loader->ReleaseIcon(icon);
    // Cleared even when no loader was found, so a second call with the same variable returns at
    // the first check.
    icon.reset();
}

}  // namespace gorvane
