/*
 * Wraps two service reads so that their failures end in the log: one is awaited for its result,
 * the other is started and left to run.
 */
#include "UI/Inventory/ItemReads.h"

#include <exception>

#include "Backend/Services/IInventoryData.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// Nobody awaits this task, so a failure has to be caught and logged here; the stacks it returns
// are dropped.
tasks::Task<void> FetchItemStacksAsync(std::shared_ptr<IInventoryData> service,
                                       std::string reader) {
    try {
        tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> read =
            service->FetchItemStacks();
        co_await read;
    } catch (const std::exception& e) {
        log::Error("{}: the item stacks could not be read again: {}", reader, e.what());
    }
}

}  // namespace

tasks::Task<std::optional<std::shared_ptr<ItemData>>> ReadItemDataAsync(
    std::shared_ptr<IItemService> service, std::string id, std::string reader) {
    try {
        tasks::Task<std::shared_ptr<ItemData>> read = service->GetItemDataAsync(id);
        std::shared_ptr<ItemData> data = co_await read;
        co_return data;
    } catch (const std::exception& e) {
        log::Error("{}: the data of {} could not be read: {}", reader, id, e.what());
    }
    // Reached only after a failed load. An item without data returns above as a value holding a
    // null pointer, so callers can tell the two apart.
    co_return std::nullopt;
}

void FetchItemStacksLater(std::shared_ptr<IInventoryData> service, std::string reader) {
    if (service)
        FetchItemStacksAsync(std::move(service), std::move(reader)).Forget();
}

}  // namespace gorvane
