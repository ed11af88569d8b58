/*
 * Answers the calls with which a player equips, uses, opens, crafts and buys items, and reserves a
 * loot pot. A typical handler reads the catalogue entry, checks ownership and the other conditions
 * on local JSON copies, and writes the changed objects back last. Contents turns bundles, recipes
 * and starter lists into checked stacks for the functions that grant or take them, while
 * SpendOnMonster and Buy each carry the common part of two handlers. Install registers the
 * handlers; battles and the lobby call the remaining public functions directly.
 */
#include "Server/InventoryRpcs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Json/Value.h"
#include "Server/PlayerStore.h"

namespace gorvane {

namespace {

using namespace playerstore;
using gameserver::embedded::Register;

constexpr int kSlotCount = 3;
// The item types that Open accepts; both lead to a bundle through the item's "bundle" member.
constexpr int kBundleItemType = 1;
constexpr int kCrateItemType = 2;
// The "useType" values that let an item into a battle slot; UsableInBattle refuses the rest.
constexpr int kUseInMatch = 0;
constexpr int kUseAll = 2;
// These effect names are compared exactly, case included, with the "effect" member of a catalogue
// item.
constexpr const char* kRedistributePointsEffect = "RedistributePoints";
constexpr const char* kRechargeEnergyEffect = "RechargeEnergy";
constexpr const char* kAddExperienceEffect = "AddExperience";
constexpr const char* kFragmentEffect = "Fragment";
// The amounts a player may reserve. ReserveLootPot accepts an exact match and nothing between, so
// 500 is refused while 0 is a valid choice.
constexpr std::int64_t kLootPots[] = {0, 1000, 25000, 50000};

// Accepts whole and fractional numbers alike. A missing member and one of another type both give
// none, so callers pick their own default with value_or.
std::optional<double> NumberMember(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// The text of a request member; none when it was not given as a text.
std::optional<std::string> TextOf(const json::Text& member) {
    if (member.IsNull())
        return std::nullopt;
    return member.Str();
}

// ---- battle item slots ----

// The level a player's strongest monster needs for each battle-item slot.
constexpr int kSlotLevels[kSlotCount] = {0, 5, 10};

// The layout for a player with nothing usable stored: slots "0", "1" and "2", all empty, with
// level restrictions 0, 5 and 10. The restrictions are saved with the equipment on the first
// write, so a later change to kSlotLevels does not reach players whose equipment is already
// stored.
Json DefaultEquipment() {
    Json items = Json::object();
    for (int slot = 0; slot < kSlotCount; ++slot)
        items[std::to_string(slot)] = Json{{"slotId", slot},
                                           {"levelRestriction", kSlotLevels[slot]},
                                           {"itemId", ""},
                                           {"remainingUses", 0}};
    return Json{{"items", items}};
}

// Returns a layout whose "items" member is an object, which the callers index without checking
// again. The default layout is only returned here; it reaches storage when a caller writes it.
Json Equipment(EmbeddedServer& server, const std::string& userId) {
    if (auto stored = server.ReadStorage(InventoryRpcs::EquippedItemsCollection,
                                         InventoryRpcs::EquippedItemsKey, userId)) {
        // With exceptions switched off, text that is not valid JSON gives a discarded value. That
        // value is not an object, so damaged data falls through to the default layout.
        Json value = Json::parse(stored->Value, nullptr, false);
        if (value.is_object() && value.contains("items") && value["items"].is_object())
            return value;
    }
    return DefaultEquipment();
}

bool UsableInBattle(const Json& item) {
    // An item without a "useType" counts as usable in a match, since the fallback is kUseInMatch.
    const std::int64_t use = IntegerMember(item, "useType").value_or(kUseInMatch);
    return use == kUseInMatch || use == kUseAll;
}

EquipItemResponse EquipRefusal() {
    return EquipItemResponse{false, nullptr};
}

// Converts the JSON layout to the typed answer, so the client gets all slots back and not just the
// one that changed.
EquipItemResponse Equipped(const Json& equipment) {
    return EquipItemResponse{
        true, std::make_shared<EquipedItems>(json::FromValue<EquipedItems>(equipment))};
}

// The slot of a request, or none when it names no battle-item slot.
std::optional<int> SlotOf(const EquipItemPayload& request) {
    if (!request.SlotId)
        return std::nullopt;
    // The id is compared as a plain number: 0, 1 and 2 pass, while -1 or 3 gives none. Callers may
    // therefore use the result as a slot key without another range check.
    const auto slot = static_cast<int>(*request.SlotId);
    if (slot < 0 || slot >= kSlotCount)
        return std::nullopt;
    return slot;
}

// The highest level among the player's monsters: a slot whose level restriction is above it is
// locked.
std::int64_t HighestMonsterLevel(EmbeddedServer& server, const std::string& userId) {
    // Starting from 0 means a player without monsters can still use a slot with restriction 0, but
    // not one that needs level 5.
    std::int64_t highest = 0;
    for (const auto& object : server.ListStorage(MonstersCollection, userId)) {
        // A monster record that cannot be parsed is passed over, and one without a level counts as
        // 0, so neither can unlock a slot.
        const Json monster = Json::parse(object.Value, nullptr, false);
        if (monster.is_object())
            highest = std::max(highest, IntegerMember(monster, "level").value_or(0));
    }
    return highest;
}

// Works on a local copy of the equipment and stores it once every check has passed. Equipping over
// a filled slot replaces the item there; the replaced item stays in the player's stacks, because
// equipping does not move items out of them.
EquipItemResponse Equip(const RpcContext& context, EquipItemPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    const auto slot = SlotOf(request);
    if (!itemId || !slot)
        return EquipRefusal();
    const auto item = CatalogueEntry(server, ItemsCollection, "id", *itemId);
    if (!item || !UsableInBattle(item->value))
        return EquipRefusal();
    // The quantity owned is also what the slot records as its remaining uses further down, so it
    // is read once and kept.
    const std::uint32_t owned = OwnedQuantity(server, context.UserId, *itemId);
    if (owned == 0)
        return EquipRefusal();
    Json equipment = Equipment(server, context.UserId);
    // One slot per item: an item already in another slot stays there.
    for (const auto& [key, other] : equipment["items"].items())
        if (key != std::to_string(*slot) && other.is_object() &&
            TextMember(other, "itemId") == *itemId)
            return EquipRefusal();
    // Indexing adds a null entry when the stored layout lacks this slot. The check below turns
    // that into a proper entry with no level restriction.
    Json& entry = equipment["items"][std::to_string(*slot)];
    if (!entry.is_object())
        entry = Json{{"slotId", *slot}, {"levelRestriction", 0}};
    // The restriction comes from the stored slot and must not exceed the highest monster level.
    // With a restriction of 5, a best monster of level 4 is refused and one of level 5 passes.
    if (IntegerMember(entry, "levelRestriction").value_or(0) >
        HighestMonsterLevel(server, context.UserId))
        return EquipRefusal();
    entry["slotId"] = *slot;
    entry["itemId"] = *itemId;
    // This is a snapshot of the stack at the time of equipping. Items gained later do not raise it
    // until the item is equipped again, and EquippedBattleItems lowers it to what is still owned
    // when items have gone elsewhere.
    entry["remainingUses"] = owned;
    WriteServerOwned(server, context.UserId, InventoryRpcs::EquippedItemsCollection,
                     InventoryRpcs::EquippedItemsKey, equipment);
    return Equipped(equipment);
}

// The caller must name the item as well as the slot, so a request based on an outdated view of the
// slot is refused instead of emptying whatever is there now.
EquipItemResponse Unequip(const RpcContext& context, EquipItemPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    const auto slot = SlotOf(request);
    if (!itemId || !slot)
        return EquipRefusal();
    Json equipment = Equipment(server, context.UserId);
    // A slot missing from the layout becomes a null entry in the local copy and is refused by the
    // next check, before anything is stored.
    Json& entry = equipment["items"][std::to_string(*slot)];
    if (!entry.is_object() || TextMember(entry, "itemId") != *itemId)
        return EquipRefusal();
    // The slot entry itself stays, so its id and level restriction survive for the next item.
    entry["itemId"] = "";
    entry["remainingUses"] = 0;
    WriteServerOwned(server, context.UserId, InventoryRpcs::EquippedItemsCollection,
                     InventoryRpcs::EquippedItemsKey, equipment);
    return Equipped(equipment);
}

// ---- using items ----

const char* AddExperience(Json& monster, const Json& item);
// Declared ahead because Use needs them before their definitions. Both change the monster in
// memory and return null on success or the refusal text otherwise; storing the monster is left to
// the caller.
const char* RechargeEnergy(Json& monster, const Json& item);

UseItemResponse Use(const RpcContext& context, UseItemPayload request) {
    EmbeddedServer& server = *context.Server;
    auto refuse = [](const char* message) { return UseItemResponse{false, json::Text(message)}; };
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    if (!itemId)
        return refuse("No item was given.");
    const auto item = CatalogueEntry(server, ItemsCollection, "id", *itemId);
    if (!item)
        return refuse("This item does not exist.");
    if (OwnedQuantity(server, context.UserId, *itemId) == 0)
        return refuse("You don't have this item.");
    // The monster is optional here: an empty id means none was chosen, which is refused only for
    // an effect that needs one.
    const std::string monsterId = request.MonsterId.Str();
    auto monster =
        monsterId.empty() ? std::nullopt : FindMonster(server, context.UserId, monsterId);
    // A monster id that was given must belong to the player, even when the item's effect would not
    // touch a monster.
    if (!monsterId.empty() && !monster)
        return refuse("Monster not found.");
    // An item with an effect on a monster does it to the one named: experience or energy.
    const std::string effect = TextMember(item->value, "effect").value_or(std::string());
    if (effect == kAddExperienceEffect || effect == kRechargeEnergyEffect) {
        if (!monster)
            return refuse("Choose a monster to use this item on.");
        const char* refusal = effect == kAddExperienceEffect
                                  ? AddExperience(monster->value, item->value)
                                  : RechargeEnergy(monster->value, item->value);
        // Leaving here keeps both the item and the stored monster as they were, since the change
        // so far exists only in the local copy.
        if (refusal)
            return refuse(refusal);
        WriteMonster(server, context.UserId, *monster);
    }
    // Reached by items with either monster effect after the monster is stored, and directly by all
    // other items, which are simply spent.
    AddItems(server, context.UserId, *itemId, -1);
    return UseItemResponse{
        true, json::Text(TextMember(item->value, "name").value_or(*itemId) + " used.")};
}

OpenItemResponse OpenRefusal(const char* message) {
    OpenItemResponse answer;
    answer.ErrorMessage = json::Text(message);
    return answer;
}

// The stacks of a content list ({"targetId", "quantity"}), each a catalogue item; none when an
// entry is not.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> Contents(EmbeddedServer& server,
                                                                          const Json& list) {
    // One bad entry rejects the whole list, so callers never grant or take part of one. Quantities
    // from 1 to 1000 pass; 0, 1001 or an unknown item gives none. An empty array gives an empty
    // list, which is not the same as none.
    if (!list.is_array())
        return std::nullopt;
    std::vector<std::pair<std::string, std::int64_t>> contents;
    for (const auto& entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const auto target = TextMember(entry, "targetId");
        const auto quantity = IntegerMember(entry, "quantity");
        if (!target || !quantity || *quantity <= 0 || *quantity > 1000 ||
            !CatalogueEntry(server, ItemsCollection, "id", *target))
            return std::nullopt;
        contents.emplace_back(*target, *quantity);
    }
    return contents;
}

// An opened or crafted item's answer: what it gave.
OpenItemResponse Opened(const std::vector<std::pair<std::string, std::int64_t>>& stacks,
                        const std::string& itemId, std::int64_t rarity) {
    OpenItemResponse answer;
    answer.Success = true;
    answer.ErrorMessage = json::Text("");
    answer.NewItems = json::List<ItemStackDbo>(std::vector<ItemStackDbo>{});
    // Narrowing the quantity loses nothing: the stacks passed in come from Contents, where they
    // are between 1 and 1000, or are a single crafted item.
    for (const auto& [target, quantity] : stacks)
        answer.NewItems.push_back(
            ItemStackDbo{json::Text(target), static_cast<std::uint32_t>(quantity)});
    answer.ItemId = json::Text(itemId);
    answer.ItemRarity = static_cast<RarityType>(rarity);
    return answer;
}

// Rarity is kept with the store entry and not with the item, so an item that the store does not
// list is answered with rarity 0.
std::int64_t RarityOf(EmbeddedServer& server, const std::string& itemId) {
    const auto shop = CatalogueEntry(server, ShopItemsCollection, "itemId", itemId);
    return shop ? IntegerMember(shop->value, "rarity").value_or(0) : 0;
}

OpenItemResponse Open(EmbeddedServer& server, const RpcContext& context,
                      const UseItemPayload& request) {
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    if (!itemId)
        return OpenRefusal("No item was given.");
    const auto item = CatalogueEntry(server, ItemsCollection, "id", *itemId);
    const auto type = item ? IntegerMember(item->value, "type") : std::nullopt;
    // When the item is unknown or has no type, `type` is none, which differs from both constants
    // and is refused here. The code below can therefore read the item without testing it again.
    if (type != kCrateItemType && type != kBundleItemType)
        return OpenRefusal("This item cannot be opened.");
    if (OwnedQuantity(server, context.UserId, *itemId) == 0)
        return OpenRefusal("You don't have this item.");
    const auto bundleId = TextMember(item->value, "bundle");
    const auto bundle =
        bundleId ? CatalogueEntry(server, BundlesCollection, "id", *bundleId) : std::nullopt;
    // The contents are settled before the item is spent. A missing bundle, or one with an invalid
    // entry, ends in a refusal and the player keeps the item.
    const auto contents =
        bundle ? Contents(server, bundle->value.value("items", Json())) : std::nullopt;
    if (!contents)
        return OpenRefusal("This crate is empty.");
    AddItems(server, context.UserId, *itemId, -1);
    for (const auto& [target, quantity] : *contents)
        AddItems(server, context.UserId, target, quantity);
    return Opened(*contents, *itemId, RarityOf(server, *itemId));
}

// Finds the recipe by the item it makes, whereas CraftFragment goes the other way and finds it by
// an ingredient. One call makes one item.
OpenItemResponse Craft(const RpcContext& context, UseItemPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    if (!itemId)
        return OpenRefusal("No item was given.");
    const auto recipe = CatalogueEntry(server, InventoryRpcs::RecipesCollection, "itemId", *itemId);
    const auto ingredients =
        recipe ? Contents(server, recipe->value.value("ingredients", Json())) : std::nullopt;
    if (!ingredients || !CatalogueEntry(server, ItemsCollection, "id", *itemId))
        return OpenRefusal("This item cannot be crafted.");
    // All ingredients are checked in a pass of their own before any is taken. With a single
    // combined loop, a shortage in the second ingredient would already have cost the player the
    // first.
    for (const auto& [target, quantity] : *ingredients)
        if (OwnedQuantity(server, context.UserId, target) < quantity)
            return OpenRefusal("Not enough ingredients.");
    for (const auto& [target, quantity] : *ingredients)
        AddItems(server, context.UserId, target, -quantity);
    AddItems(server, context.UserId, *itemId, 1);
    return Opened({{*itemId, 1}}, *itemId, RarityOf(server, *itemId));
}

// ---- fragments ----

// The first recipe that takes `fragmentId` as an ingredient, with its ingredients.
std::optional<std::pair<std::string, std::vector<std::pair<std::string, std::int64_t>>>>
RecipeUsing(EmbeddedServer& server, const std::string& fragmentId) {
    // The order in which storage lists the recipes decides which one wins when several take the
    // same fragment.
    for (const auto& object :
         server.ListStorage(InventoryRpcs::RecipesCollection, gameserver::kSystemUserId)) {
        const Json recipe = Json::parse(object.Value, nullptr, false);
        const auto crafted = recipe.is_object() ? TextMember(recipe, "itemId") : std::nullopt;
        // A recipe whose product or ingredients are not all in the catalogue is skipped, so a
        // broken recipe does not hide a usable one later in the list.
        if (!crafted || !CatalogueEntry(server, ItemsCollection, "id", *crafted))
            continue;
        const auto ingredients = Contents(server, recipe.value("ingredients", Json()));
        if (!ingredients)
            continue;
        for (const auto& [target, quantity] : *ingredients)
            if (target == fragmentId)
                return std::make_pair(*crafted, *ingredients);
    }
    return std::nullopt;
}

// Opening a fragment crafts the item of the recipe that takes it, once the player holds every
// ingredient: the ingredients go and the crafted item comes, answered as an opened item.
OpenItemResponse CraftFragment(EmbeddedServer& server, const RpcContext& context,
                               const std::string& itemId) {
    // Checked before the recipe search, which reads every recipe up to the match and looks up its
    // items in the catalogue.
    if (OwnedQuantity(server, context.UserId, itemId) == 0)
        return OpenRefusal("You don't have this item.");
    const auto recipe = RecipeUsing(server, itemId);
    if (!recipe)
        return OpenRefusal("Nothing is crafted from this fragment.");
    const auto& [crafted, ingredients] = *recipe;
    // The fragment is itself one of the ingredients, so this also checks that enough of it is
    // held. A recipe asking for 10 refuses a player with 9, although the first check passed.
    for (const auto& [target, quantity] : ingredients)
        if (OwnedQuantity(server, context.UserId, target) < quantity)
            return OpenRefusal("Not enough fragments.");
    for (const auto& [target, quantity] : ingredients)
        AddItems(server, context.UserId, target, -quantity);
    AddItems(server, context.UserId, crafted, 1);
    // The answer names the opened fragment as its item, while the new stack and the rarity belong
    // to the crafted item.
    return Opened({{crafted, 1}}, itemId, RarityOf(server, crafted));
}

// "openItemRpc": a fragment (an item of effect "Fragment") is crafted; anything else is opened.
OpenItemResponse OpenOrCraft(const RpcContext& context, UseItemPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    const auto item =
        itemId ? CatalogueEntry(server, ItemsCollection, "id", *itemId) : std::nullopt;
    // A missing or unknown item has no effect to compare and goes on to Open, which produces the
    // refusal message for it.
    if (item && TextMember(item->value, "effect") == kFragmentEffect)
        return CraftFragment(server, context, *itemId);
    return Open(server, context, request);
}

// ---- items spent on a monster ----

// A refusal of an item spent on a monster. The answer's monster is a record that cannot be
// null: a refusal answers it empty.
UpdateMonsterResponse MonsterRefusal(const char* message) {
    UpdateMonsterResponse answer;
    answer.ErrorMessage = json::Text(message);
    return answer;
}

// Checks the item (its effect) and the monster; on success spends the item after `change`
// has changed the monster, and answers with the changed monster.
UpdateMonsterResponse SpendOnMonster(
    EmbeddedServer& server, const RpcContext& context, const UseItemPayload& request,
    const char* effect, const std::function<const char*(Json& monster, const Json& item)>& change) {
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    const std::optional<std::string> monsterId = TextOf(request.MonsterId);
    if (!itemId || !monsterId)
        return MonsterRefusal("An item and a monster are needed.");
    const auto item = CatalogueEntry(server, ItemsCollection, "id", *itemId);
    // The optional is compared with the text of `effect`, not its address. An item without an
    // effect differs from any text and is refused as well.
    if (!item || TextMember(item->value, "effect") != effect)
        return MonsterRefusal("This item cannot be used this way.");
    if (OwnedQuantity(server, context.UserId, *itemId) == 0)
        return MonsterRefusal("You don't have this item.");
    // The lookup gives a local copy. `change` edits that copy, and it reaches storage through
    // WriteMonster, so a refusal from `change` leaves the stored monster alone.
    auto monster = FindMonster(server, context.UserId, *monsterId);
    if (!monster)
        return MonsterRefusal("Monster not found.");
    // A null result means the change was made; any other is the message to show the player.
    if (const char* refusal = change(monster->value, item->value))
        return MonsterRefusal(refusal);
    AddItems(server, context.UserId, *itemId, -1);
    WriteMonster(server, context.UserId, *monster);
    return UpdateMonsterResponse{true, json::FromValue<MonsterDbo>(monster->value), json::Text("")};
}

// Both the base and the current value return to the initial one, so a boost or loss in either
// disappears. An attribute without an initial value is set to 0, and entries that are not objects
// are left alone.
const char* ResetAttributes(Json& monster, const Json&) {
    auto attributes = monster.find("attributes");
    if (attributes == monster.end() || !attributes->is_array())
        return "This monster has no DNA points to reset.";
    for (auto& attribute : *attributes) {
        if (!attribute.is_object())
            continue;
        const double initial = NumberMember(attribute, "initialValue").value_or(0);
        attribute["baseValue"] = initial;
        attribute["currentValue"] = initial;
    }
    return nullptr;
}

// The amount of an item's modifier (0 without one).
double ModifierMagnitude(const Json& item) {
    if (auto modifier = item.find("modifier"); modifier != item.end() && modifier->is_object())
        return NumberMember(*modifier, "magnitude").value_or(0);
    return 0;
}

// Experience is added to what the monster has; a level-up stays the player's step
// ("increaseLevelRpc", once the experience reaches the next level's), as after a battle.
const char* AddExperience(Json& monster, const Json& item) {
    const double magnitude = ModifierMagnitude(item);
    // Refusing zero and negative amounts keeps an item without a proper modifier from being spent
    // for nothing, and keeps experience from going down.
    if (magnitude <= 0)
        return "This item gives no experience.";
    const double now = NumberMember(monster, "xp").value_or(0);
    // The cap of one billion keeps the sum within an unsigned 32-bit number before the cast, and
    // the cast drops any fraction: 120 plus 50.5 is stored as 170.
    monster["xp"] = static_cast<std::uint32_t>(std::min(now + magnitude, 1.0e9));
    return nullptr;
}

// Serves both "useItemRpc" and "rechargeEnergyRpc", so the two calls restore the same amount under
// the same conditions.
const char* RechargeEnergy(Json& monster, const Json& item) {
    const double magnitude = ModifierMagnitude(item);
    if (magnitude <= 0)
        return "This item restores no energy.";
    // Indexing creates the member when it is missing, and a value that is no object is replaced
    // with energy 0, so the lines below can rely on an object.
    Json& energy = monster["currentEnergyPoints"];
    if (!energy.is_object())
        energy = Json{{"percentage", 0.0}, {"startTime", 0.0}};
    const double now = NumberMember(energy, "percentage").value_or(0);
    // Full energy is a refusal, which stops the caller before it spends the item.
    if (now >= 1.0)
        return "The monster's energy is already full.";
    // Energy is stored as a fraction from 0 to 1 while the item's magnitude is in per cent. From
    // 0.4, a magnitude of 25 gives 0.65; from 0.9 it would give 1.15 and is held at 1.
    energy["percentage"] = std::min(1.0, now + magnitude / 100.0);
    return nullptr;
}

// ---- store ----

struct Price {
    // The member of the wallet object that pays, "gvt" or "credits"; Buy uses it directly as the
    // key.
    std::string walletMember;
    // The total for the whole quantity, not the price of one.
    std::int64_t amount = 0;
};

// The price of `quantity` of a store entry: the entry's price less its discount (a fraction),
// each, as the store shows it, in GVT when its coin flag is set and in credits otherwise.
std::optional<Price> PriceOf(const Json& shopEntry, std::int64_t quantity) {
    auto options = shopEntry.find("priceOptions");
    if (options == shopEntry.end() || !options->is_object())
        return std::nullopt;
    const auto price = IntegerMember(*options, "price");
    // With the price at most one billion and the quantity at most 99, the total below stays far
    // inside a 64-bit integer.
    if (!price || *price < 0 || *price > 1'000'000'000)
        return std::nullopt;
    // Clamping keeps the result between nothing and the full price: a discount of 1.5 counts as 1,
    // and a negative one cannot raise the price.
    const double discount = std::clamp(NumberMember(*options, "discount").value_or(0), 0.0, 1.0);
    auto coin = options->find("coinType");
    // A coin flag that is missing or is not a boolean means credits.
    const bool gvt = coin != options->end() && coin->is_boolean() && coin->get<bool>();
    // The price the store shows: computed in single precision and truncated toward zero.
    const auto each = discount > 0
                          ? static_cast<std::int64_t>(static_cast<float>(*price) *
                                                      (1.0f - static_cast<float>(discount)))
                          : *price;
    // Rounding happens per piece, before multiplying. A price of 99 with a discount of 0.5 gives
    // 49.5, cut to 49, so two cost 98 and not 99. Without a discount the integer price is used
    // directly, which avoids the loss that single precision brings to large numbers.
    return Price{gvt ? "gvt" : "credits", each * quantity};
}

Reply BuyRefusal(const std::string& message) {
    return Reply{false, message};
}

// Takes the price and grants `contents`, updating a limited offer's stock.
Reply Buy(EmbeddedServer& server, const RpcContext& context, StoredObject shopEntry,
          const std::vector<std::pair<std::string, std::int64_t>>& contents,
          std::int64_t quantity) {
    const auto price = PriceOf(shopEntry.value, quantity);
    if (!price)
        return BuyRefusal("This offer has no price.");
    // PriceOf has already confirmed that this member is an object. The reference points into the
    // local copy of the shop entry, so the new stock set through it is what gets written back at
    // the end.
    Json& options = shopEntry.value["priceOptions"];
    const bool limited = options.value("hasLimit", false);
    const std::int64_t left = IntegerMember(options, "quantityLeft").value_or(0);
    // A limited offer without a stock count has 0 left and is sold out. With 3 left, a request for
    // 4 is refused whole and not cut down to 3.
    if (limited && left < quantity)
        return BuyRefusal("Sold out.");
    Json wallet = Wallet(server, context.UserId);
    if (Balance(wallet, price->walletMember) < price->amount)
        return BuyRefusal(price->walletMember == "gvt" ? "Not enough GVT." : "Not enough credits.");
    wallet[price->walletMember] = Balance(wallet, price->walletMember) - price->amount;
    // The payment is stored before the items are granted, and every refusal lies above this point.
    SetWallet(server, context.UserId, wallet);
    for (const auto& [target, count] : contents)
        GrantItems(server, context.UserId, target, count);
    if (limited) {
        // Stock goes down by the number of units bought, not by the items they contain. Offers
        // without a limit skip this write.
        options["quantityLeft"] = left - quantity;
        WriteCatalogueEntry(server, ShopItemsCollection, shopEntry);
    }
    return Reply{true, ""};
}

BuyItemResponse BuyItem(const RpcContext& context, BuyItemPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> itemId = TextOf(request.ItemId);
    const std::int64_t quantity = request.Quantity;
    if (!itemId)
        return BuyRefusal("No item was given.");
    // Checked before any price is worked out: a negative quantity would otherwise turn the price
    // into a credit for the buyer.
    if (quantity < 1 || quantity > InventoryRpcs::MaxPurchaseQuantity)
        return BuyRefusal("Invalid quantity.");
    auto shopEntry = CatalogueEntry(server, ShopItemsCollection, "itemId", *itemId);
    // The item must have both a store entry, which holds the price, and a catalogue entry, which
    // makes it a real item to grant.
    if (!shopEntry || !CatalogueEntry(server, ItemsCollection, "id", *itemId))
        return BuyRefusal("This item is not sold.");
    return Buy(server, context, std::move(*shopEntry), {{*itemId, quantity}}, quantity);
}

// A bundle is sold under its own id or under the id of a bundle item that names it.
BuyBundleResponse BuyBundle(const RpcContext& context, BuyBundlePayload request) {
    EmbeddedServer& server = *context.Server;
    const std::optional<std::string> id = TextOf(request.Id);
    if (!id)
        return BuyRefusal("No bundle was given.");
    auto bundle = CatalogueEntry(server, BundlesCollection, "id", *id);
    auto shopEntry = CatalogueEntry(server, ShopItemsCollection, "itemId", *id);
    // Here the id may be that of an item that names a bundle. The store entry found above stays
    // the one for that item, so its price applies to the named bundle.
    if (!bundle) {
        const auto item = CatalogueEntry(server, ItemsCollection, "id", *id);
        const auto named = item ? TextMember(item->value, "bundle") : std::nullopt;
        if (named && !named->empty())
            bundle = CatalogueEntry(server, BundlesCollection, "id", *named);
    } else if (!shopEntry) {
        // The bundle exists but has no price under its own id, so the catalogue is searched for an
        // item naming it. Several items may do so, and the search goes on until one of them has a
        // store entry.
        for (const auto& object : server.ListStorage(ItemsCollection, gameserver::kSystemUserId)) {
            const Json item = Json::parse(object.Value, nullptr, false);
            const auto itemId = item.is_object() ? TextMember(item, "id") : std::nullopt;
            if (itemId && TextMember(item, "bundle") == *id) {
                shopEntry = CatalogueEntry(server, ShopItemsCollection, "itemId", *itemId);
                if (shopEntry)
                    break;
            }
        }
    }
    if (!bundle || !shopEntry)
        return BuyRefusal("This bundle is not sold.");
    const auto contents = Contents(server, bundle->value.value("items", Json()));
    if (!contents)
        return BuyRefusal("This bundle is empty.");
    // A bundle is bought as one unit, so a limited offer loses 1 from its stock however many items
    // the bundle holds.
    return Buy(server, context, std::move(*shopEntry), *contents, 1);
}

// ---- loot pot ----

std::shared_ptr<LootPotReserverResponse> ReserveLootPot(const RpcContext& context,
                                                        LootPotReserverPayload request) {
    EmbeddedServer& server = *context.Server;
    auto answer = [](const Reply& bought) {
        return std::make_shared<LootPotReserverResponse>(bought);
    };
    const std::optional<std::int64_t> pot = request.lootPot;
    if (!pot || std::find(std::begin(kLootPots), std::end(kLootPots), *pot) == std::end(kLootPots))
        return answer(BuyRefusal("Invalid loot pot."));
    // The balance is only compared, and nothing is taken from the wallet here. The reservation
    // records a choice, so it is no proof that the player still has the amount later.
    if (Balance(Wallet(server, context.UserId), "gvt") < *pot)
        return answer(BuyRefusal("Not enough GVT."));
    // One key per player holds the reservation, so a new choice replaces the last one, and
    // choosing 0 stores 0 in its place.
    WriteServerOwned(server, context.UserId, InventoryRpcs::ReserveLootPotCollection,
                     InventoryRpcs::ReserveLootPotKey, Json{{"value", *pot}});
    return answer(Reply{true, ""});
}

}  // namespace

void InventoryRpcs::GrantStarterItems(gameserver::embedded::EmbeddedServer& server,
                                      const std::string& userId) {
    // Only a new player, once: one without monsters who was never given them.
    if (!server.ListStorage(MonstersCollection, userId).empty() ||
        server.ReadStorage(StarterItemsCollection, StarterItemsKey, userId))
        return;
    // The same collection and key hold two different things: under the system user the list of
    // items to give, and under the player the mark that they were given.
    const auto starter =
        server.ReadStorage(StarterItemsCollection, StarterItemsKey, gameserver::kSystemUserId);
    const Json value = starter ? Json::parse(starter->Value, nullptr, false) : Json();
    const auto items =
        value.is_object() ? Contents(server, value.value("items", Json())) : std::nullopt;
    // Without a usable list no mark is written, so the player can still receive the items on a
    // later call, provided they still have no monsters.
    if (!items)
        return;
    for (const auto& [target, quantity] : *items)
        AddItems(server, userId, target, quantity);
    // The mark is written after the items are granted, and it is what makes the next call return
    // early.
    WriteServerOwned(server, userId, StarterItemsCollection, StarterItemsKey,
                     Json{{"granted", true}});
}

std::vector<ItemSlotDbo> InventoryRpcs::EquippedBattleItems(
    gameserver::embedded::EmbeddedServer& server, const std::string& userId) {
    std::vector<ItemSlotDbo> slots;
    const Json equipment = Equipment(server, userId);
    // Going through the fixed slot numbers, and not the stored keys, gives the list in slot order
    // and ignores any other key in the stored object.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto entry = equipment["items"].find(std::to_string(slot));
        if (entry == equipment["items"].end() || !entry->is_object())
            continue;
        const auto itemId = TextMember(*entry, "itemId");
        const std::int64_t uses = IntegerMember(*entry, "remainingUses").value_or(0);
        if (!itemId || itemId->empty() || uses <= 0)
            continue;
        const std::uint32_t owned = OwnedQuantity(server, userId, *itemId);
        // Takes the smaller of the two counts, since items can leave the stacks outside battle
        // while the slot keeps its number. With 5 uses left and 3 owned the answer is 3; with none
        // owned the slot is left out.
        const auto quantity = static_cast<std::uint32_t>(
            std::min<std::int64_t>(uses, static_cast<std::int64_t>(owned)));
        if (quantity == 0)
            continue;
        ItemSlotDbo dbo;
        dbo.SlotId = static_cast<ItemSlotId>(slot);
        dbo.LevelRestriction =
            static_cast<std::uint32_t>(IntegerMember(*entry, "levelRestriction").value_or(0));
        dbo.ItemId = *itemId;
        dbo.Quantity = quantity;
        slots.push_back(std::move(dbo));
    }
    return slots;
}

void InventoryRpcs::SpendEquippedItem(gameserver::embedded::EmbeddedServer& server,
                                      const std::string& userId, const std::string& itemId) {
    // A player who no longer owns the item loses nothing, and the slot keeps its count.
    if (OwnedQuantity(server, userId, itemId) == 0)
        return;
    // The item is taken whether or not a slot holds it; the loop below only brings the equipment
    // into line.
    AddItems(server, userId, itemId, -1);
    Json equipment = Equipment(server, userId);
    for (auto& [key, entry] : equipment["items"].items()) {
        if (!entry.is_object() || TextMember(entry, "itemId") != itemId)
            continue;
        const std::int64_t uses = IntegerMember(entry, "remainingUses").value_or(0);
        if (uses <= 0)
            continue;
        entry["remainingUses"] = uses - 1;
        // At the last use the slot is emptied the way Unequip does it, with an empty item id and 0
        // uses, so it accepts a new item and drops out of EquippedBattleItems.
        if (uses - 1 == 0)
            entry["itemId"] = "";
        // At most one slot pays for one use, even if the stored layout names the item twice.
        break;
    }
    WriteServerOwned(server, userId, EquippedItemsCollection, EquippedItemsKey, equipment);
}

void InventoryRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    // A member that is absent or of another type counts as not given.
    const gameserver::embedded::RpcOptions session{
        RequireSession, {}, gameserver::embedded::PayloadReading::Object};
    Register(server, rpcs::EquipBattleItem, Equip, session);
    Register(server, rpcs::UnequipBattleItem, Unequip, session);
    Register(server, rpcs::UseItem, Use, session);
    Register(server, rpcs::OpenItem, OpenOrCraft, session);
    Register(server, rpcs::CraftItem, Craft, session);
    // The wrapper fixes which effect this call accepts and which change it makes, as
    // SpendOnMonster takes more arguments than a registered handler receives.
    Register(
        server, rpcs::RedistributePoints,
        [](const RpcContext& c, UseItemPayload b) {
            return SpendOnMonster(*c.Server, c, b, kRedistributePointsEffect, ResetAttributes);
        },
        session);
    Register(
        server, rpcs::RechargeEnergy,
        [](const RpcContext& c, UseItemPayload b) {
            return SpendOnMonster(*c.Server, c, b, kRechargeEnergyEffect, RechargeEnergy);
        },
        session);
    Register(server, rpcs::BuyItem, BuyItem, session);
    Register(server, rpcs::BuyBundle, BuyBundle, session);
    Register(server, rpcs::SetLootPotReserver, ReserveLootPot, session);
}

}  // namespace gorvane
