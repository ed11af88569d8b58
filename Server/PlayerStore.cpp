/*
 * Reads and rewrites the JSON that players and the system user hold in the embedded server's
 * storage. Stored text is parsed with exceptions off, so text that does not parse counts as no
 * match, zero or an empty wallet. Rewards run from GrantRewards, which checks the list, through
 * GrantItems, which picks wallet or stack, to SetWallet or AddItems. Wallet hands out a copy and
 * SetWallet writes it back whole, so nothing else may change the wallet between the two calls, or
 * that change is lost.
 */
#include "Server/PlayerStore.h"

#include <limits>
#include <stdexcept>

#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Records.h"

namespace gorvane::playerstore {

using gameserver::ApiResponseException;
using gameserver::ErrorKind;

void RequireSession(const RpcContext& context) {
    if (context.UserId.empty())
        throw ApiResponseException(ErrorKind::Unauthenticated, "A session is required.");
}

// A value that is not an object gives none as well, because find then returns end(). Nothing is
// converted: a stored number 5 is not read as "5".
std::optional<std::string> TextMember(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Signed and unsigned integers both pass, but a number written with a fraction, such as 3.0, is a
// float and gives none.
std::optional<std::int64_t> IntegerMember(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<std::int64_t>();
}

std::string Answer(const Json& answer) {
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character. A
    // plain dump() would throw on them and the answer would be lost.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The coin number is the index into the table, so the order of the entries must not change: 0
// gives "gvt", 7 gives "monsterSlot" and 10 gives "missionCoin". Number 9 holds a null pointer,
// which keeps 10 in its place and gives none.
std::optional<std::string> WalletMemberOf(std::int64_t coinType) {
    static const char* const members[] = {"gvt",         "nrg",          "wood",    "stone",
                                          "radovad",     "casinoTicket", "credits", "monsterSlot",
                                          "monsterRoll", nullptr,  // coal
                                          "missionCoin"};
    // The range is checked before the table is indexed, because the number can come straight from
    // stored JSON.
    if (coinType < 0 || coinType >= static_cast<std::int64_t>(std::size(members)) ||
        !members[coinType])
        return std::nullopt;
    return std::string(members[coinType]);
}

Json Wallet(EmbeddedServer& server, const std::string& userId) {
    auto account = server.FindAccount(userId);
    if (!account)
        throw ApiResponseException(ErrorKind::NotFound, "User not found.");
    Json wallet = Json::parse(account->Wallet, nullptr, false);
    // Text that does not parse yields a discarded value, which is not an object, so the caller
    // starts from an empty wallet in which Balance reads 0 for every member.
    return wallet.is_object() ? wallet : Json::object();
}

void SetWallet(EmbeddedServer& server, const std::string& userId, const Json& wallet) {
    server.SetWallet(userId, wallet.dump());
}

std::int64_t Balance(const Json& wallet, const std::string& member) {
    auto found = wallet.find(member);
    return found != wallet.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

namespace {

// The player's stack object of `itemId`, found by its target id (whatever its key).
std::optional<gameserver::StorageObject> StackObject(EmbeddedServer& server,
                                                     const std::string& userId,
                                                     const std::string& itemId) {
    for (auto& object : server.ListStorage(ItemStacksCollection, userId)) {
        const Json value = Json::parse(object.Value, nullptr, false);
        // An object without a text "targetId" gives none, which equals no item id, so it is passed
        // over.
        if (value.is_object() && TextMember(value, "targetId") == itemId)
            return object;
    }
    return std::nullopt;
}

std::uint32_t QuantityOf(const gameserver::StorageObject& object) {
    const Json value = Json::parse(object.Value, nullptr, false);
    auto found = value.find("quantity");
    // The parser stores non-negative integers as unsigned and negative ones as signed, so a stored
    // -3 counts as 0, as does a missing quantity.
    return found != value.end() && found->is_number_unsigned() ? found->get<std::uint32_t>() : 0;
}

}  // namespace

std::uint32_t OwnedQuantity(EmbeddedServer& server, const std::string& userId,
                            const std::string& itemId) {
    auto object = StackObject(server, userId, itemId);
    return object ? QuantityOf(*object) : 0;
}

void AddItems(EmbeddedServer& server, const std::string& userId, const std::string& itemId,
              std::int64_t delta) {
    auto object = StackObject(server, userId, itemId);
    // The sum is made in 64 bits, so taking 3 from a stack of 2 gives -1 and is caught below
    // instead of wrapping to a huge unsigned number.
    const std::int64_t quantity = (object ? QuantityOf(*object) : 0) + delta;
    if (quantity < 0)
        throw std::logic_error("Not enough items");
    // QuantityOf reads the stack back as 32 bits, so a larger total would be cut short on the next
    // read.
    if (quantity > std::numeric_limits<std::uint32_t>::max())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Too many items.");
    // A new stack is keyed by the item's catalogue id, which the caller has checked.
    const std::string key = object ? object->Key : itemId;
    // No stack of 0 is stored, so OwnedQuantity gives 0 because no object is found.
    if (quantity == 0) {
        server.DeleteStorage(ItemStacksCollection, key, userId);
        return;
    }
    WriteServerOwned(server, userId, ItemStacksCollection, key,
                     Json{{"targetId", itemId}, {"quantity", quantity}});
}

namespace {

// Walks the owner's whole collection and takes the first match. The object's own key is returned
// with the value, so that a caller can write the changed value back to the same object.
std::optional<StoredObject> FindByMember(EmbeddedServer& server, const std::string& collection,
                                         const std::string& ownerId, const char* member,
                                         const std::string& id) {
    for (const auto& object : server.ListStorage(collection, ownerId)) {
        Json value = Json::parse(object.Value, nullptr, false);
        if (value.is_object() && TextMember(value, member) == id)
            return StoredObject{object.Key, std::move(value)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<StoredObject> CatalogueEntry(EmbeddedServer& server, const std::string& collection,
                                           const char* idMember, const std::string& id) {
    return FindByMember(server, collection, gameserver::kSystemUserId, idMember, id);
}

void WriteCatalogueEntry(EmbeddedServer& server, const std::string& collection,
                         const StoredObject& entry) {
    gameserver::WriteStorageObject object;
    object.Collection = collection;
    object.Key = entry.key;
    object.Value = entry.value.dump();
    // The entry becomes readable by everyone whatever permission it had before, unlike
    // WriteMonster, which looks up the stored permissions.
    object.PermissionRead = gameserver::ReadPermission::PublicRead;
    object.PermissionWrite = gameserver::WritePermission::NoWrite;
    server.WriteStorage(gameserver::kSystemUserId, object);
}

std::optional<StoredObject> FindMonster(EmbeddedServer& server, const std::string& userId,
                                        const std::string& nftId) {
    return FindByMember(server, MonstersCollection, userId, "nftId", nftId);
}

void WriteMonster(EmbeddedServer& server, const std::string& userId, const StoredObject& monster) {
    // The monster keeps the permissions it was stored with.
    gameserver::WriteStorageObject object;
    object.Collection = MonstersCollection;
    object.Key = monster.key;
    object.Value = monster.value.dump();
    object.PermissionWrite = gameserver::WritePermission::NoWrite;
    // A key that is not stored yet skips this block and stays closed to client writes through the
    // NoWrite set above.
    if (auto stored = server.ReadStorage(MonstersCollection, monster.key, userId)) {
        object.PermissionRead = stored->PermissionRead;
        object.PermissionWrite = stored->PermissionWrite;
    }
    server.WriteStorage(userId, object);
}

// Works in two passes: the first turns the list into checked grants, the second pays them out. A
// null list counts as nothing to grant and succeeds, while any other value that is not an array
// fails.
bool GrantRewards(EmbeddedServer& server, const std::string& userId, const Json& rewards) {
    if (!rewards.is_array())
        return rewards.is_null();
    // Check every entry before granting any.
    struct Grant {
        std::optional<std::string> coinMember;
        std::optional<std::string> item;
        std::int64_t quantity = 0;
    };
    std::vector<Grant> grants;
    for (const auto& reward : rewards) {
        if (!reward.is_object())
            return false;
        Grant grant;
        auto quantity = reward.find("quantity");
        // An entry without an integer quantity grants 1.
        grant.quantity = quantity != reward.end() && quantity->is_number_integer()
                             ? quantity->get<std::int64_t>()
                             : 1;
        if (grant.quantity <= 0 || grant.quantity > 1'000'000)
            return false;
        // An integer "coin" decides the entry, and its "item" is then ignored. For example
        // {"coin": 6, "quantity": 50} adds 50 to "credits", while coin 9 has no wallet member and
        // refuses the whole list.
        if (auto coin = reward.find("coin"); coin != reward.end() && coin->is_number_integer()) {
            grant.coinMember = WalletMemberOf(coin->get<std::int64_t>());
            if (!grant.coinMember)
                return false;
        } else if (auto item = TextMember(reward, "item")) {
            if (!CatalogueEntry(server, ItemsCollection, "id", *item))
                return false;
            grant.item = item;
        } else {
            return false;
        }
        grants.push_back(std::move(grant));
    }
    Json wallet = Wallet(server, userId);
    for (const auto& grant : grants)
        if (grant.coinMember)
            wallet[*grant.coinMember] = Balance(wallet, *grant.coinMember) + grant.quantity;
    // The coins must be stored before the items are granted. GrantItems may read and write the
    // wallet itself, and storing this copy afterwards would undo that.
    SetWallet(server, userId, wallet);
    for (const auto& grant : grants)
        if (grant.item)
            GrantItems(server, userId, *grant.item, grant.quantity);
    return true;
}

void GrantItems(EmbeddedServer& server, const std::string& userId, const std::string& itemId,
                std::int64_t count) {
    std::optional<std::string> member;
    // An item that is not in the catalogue, or whose "walletCoin" is missing or has no wallet
    // member, leaves `member` empty and goes onto the stack.
    if (const auto item = CatalogueEntry(server, ItemsCollection, "id", itemId)) {
        const Json coin = item->value.value("walletCoin", Json());
        if (coin.is_number_integer())
            member = WalletMemberOf(coin.get<std::int64_t>());
    }
    if (!member) {
        AddItems(server, userId, itemId, count);
        return;
    }
    Json wallet = Wallet(server, userId);
    wallet[*member] = Balance(wallet, *member) + count;
    SetWallet(server, userId, wallet);
}

// The stored value is replaced as a whole, so a caller that adds to an object must read it first,
// as AddItems does.
void WriteServerOwned(EmbeddedServer& server, const std::string& userId,
                      const std::string& collection, const std::string& key, const Json& value) {
    gameserver::WriteStorageObject object;
    object.Collection = collection;
    object.Key = key;
    object.Value = value.dump();
    object.PermissionRead = gameserver::ReadPermission::OwnerRead;
    object.PermissionWrite = gameserver::WritePermission::NoWrite;
    server.WriteStorage(userId, object);
}

}  // namespace gorvane::playerstore
