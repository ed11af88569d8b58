#pragma once
// The inventory's bus events: a card or slot chose an item, and the owned count shown for an
// item moved (units went into or came back from an equip slot). Plain value records, not locked.
#include <cstdint>
#include <optional>
#include <string>

#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Types/ItemSlotId.h"
#include "Backend/Types/ItemType.h"

namespace gorvane {

struct ChosenItemEvent {
    std::string ItemId;
    ItemStackDbo ItemStackDbo{};
    std::optional<ItemSlotId> SlotItem;
    std::int32_t Quantity = 1;

    ChosenItemEvent(gorvane::ItemStackDbo stack, std::optional<ItemSlotId> slot,
                    std::int32_t quantity)
        : ItemId(stack.TargetId.Str()),
          ItemStackDbo(std::move(stack)),
          SlotItem(slot),
          Quantity(quantity) {}
};

// Declared beside ChosenItemEvent; nothing raises or hears it.
struct ChosenItemQuantityEvent : ChosenItemEvent {
    using ChosenItemEvent::ChosenItemEvent;
};

struct ItemStackChangeEvent {
    std::string ItemId;
    // Signed change of the owned count: negative into a slot, positive back out.
    std::int32_t Amount = 0;
};

// A type toggle of an item grid changed (on or off).
struct FilterItemsEvent {
    gorvane::ItemType ItemType = gorvane::ItemType::All;
};

}  // namespace gorvane
