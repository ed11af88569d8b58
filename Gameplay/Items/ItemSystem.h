#pragma once
// The item service (IItemService): one instance per login, created by the delivery of
// AfterLoginEvent, a scoped service of the login scope. Its loader of ItemData assets lives
// with it; disposing releases every loaded asset.
//
// An item's key: the id with its first character upper-cased, every space removed and every
// "_Skill" removed ("chowForNow" is found under "ChowForNow").
#include <memory>
#include <string>

#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Loader/Loader.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;

class ItemSystem : public IItemService,
                   public std::enable_shared_from_this<ItemSystem>,
                   public services::ScopedService<ItemSystem> {
public:
    static std::shared_ptr<ItemSystem> Provide();

    // `input` with its first character upper-cased. Throws std::invalid_argument for an empty
    // text (a missing one cannot be passed here).
    static std::string FirstCharToUpper(const std::string& input);
    // The content key of an item id (see above).
    static std::string KeyOf(const std::string& id);

    ItemSystem() = default;
    ItemSystem(const ItemSystem&) = delete;
    ItemSystem& operator=(const ItemSystem&) = delete;

    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) override;
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) override;
    std::string StaminaPotionItemId() const override { return _staminaPotionItemId; }
    void Dispose() override { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    std::shared_ptr<gorvane::Loader<ItemData>> Loader;

private:
    void Initialize();
    void OnScopeEnd() override;

    std::string _staminaPotionItemId = "chowForNow";
};

}  // namespace gorvane
