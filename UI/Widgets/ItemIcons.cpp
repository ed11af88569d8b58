#include "UI/Widgets/ItemIcons.h"

#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

tasks::Task<std::shared_ptr<engine::Sprite>> LoadItemIconAsync(std::shared_ptr<ItemData> data) {
    auto loader = services::GetService<IItemIconLoader>();
    if (!loader || !data)
        co_return nullptr;
    tasks::Task<std::shared_ptr<engine::Sprite>> load =
        loader->LoadIconAsync(data->NormalIconReference);
    co_return co_await load;
}

void ReleaseItemIcon(std::shared_ptr<engine::Sprite>& icon) {
    if (!icon)
        return;
    if (auto loader = services::GetService<IItemIconLoader>())
        loader->ReleaseIcon(icon);
    icon.reset();
}

}  // namespace gorvane
