#pragma once
// What the embedded server's player-data RPC handlers share: reading stored members, answers of
// a success and a text, the player's wallet and item stacks, catalogue look-ups and granting
// rewards. Every function runs inside an RPC handler, under the server's lock, so a read
// followed by a write is one step.
//
// Item stacks are the player's "ItemStacks" objects, one per item ({"targetId", "quantity"}),
// readable by the player and written only by the server. Catalogue entries are objects of the
// system user, found by the id inside their value, never by building a key from player input.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Json/Text.h"

namespace gorvane::playerstore {

using Json = nlohmann::json;
using gameserver::embedded::EmbeddedServer;
using gameserver::embedded::RpcContext;

inline constexpr const char* ItemStacksCollection = "ItemStacks";
inline constexpr const char* ItemsCollection = "Items";
inline constexpr const char* ShopItemsCollection = "ItemsShop";
inline constexpr const char* BundlesCollection = "Bundle";
inline constexpr const char* MonstersCollection = "Monsters";
inline constexpr const char* MonsterKeyPrefix = "nftId-";

// Throws ApiResponseException (Unauthenticated) for a call without a session.
void RequireSession(const RpcContext& context);
// A text member, or none when it is absent or not a text.
std::optional<std::string> TextMember(const Json& object, const char* name);
// An integer member, or none when it is absent or not an integer.
std::optional<std::int64_t> IntegerMember(const Json& object, const char* name);
// The answer text of a JSON value.
std::string Answer(const Json& answer);

// The answer of a handler whose response record holds whether it worked and a text, in that
// order ({"success", "errorMessage"}, {"success", "response"}, ...): converts to such a record.
struct Reply {
    bool Success = false;
    std::string Text;

    template <class Response>
    operator Response() const {
        return Response{Success, json::Text(Text)};
    }
};

// The wallet member of a CoinType number ("gvt", "credits", ...); none for a coin the wallet
// does not hold.
std::optional<std::string> WalletMemberOf(std::int64_t coinType);
// The player's wallet, as an object.
Json Wallet(EmbeddedServer& server, const std::string& userId);
void SetWallet(EmbeddedServer& server, const std::string& userId, const Json& wallet);
// The balance of a wallet member (0 when absent or not a number).
std::int64_t Balance(const Json& wallet, const std::string& member);

// How many of `itemId` the player owns.
std::uint32_t OwnedQuantity(EmbeddedServer& server, const std::string& userId,
                            const std::string& itemId);
// Adds `delta` (negative takes) to the player's stack of `itemId`; a stack that reaches 0 is
// removed. Throws std::logic_error when it would go below 0.
void AddItems(EmbeddedServer& server, const std::string& userId, const std::string& itemId,
              std::int64_t delta);

// A stored object's key and value.
struct StoredObject {
    std::string key;
    Json value;
};

// The catalogue entry of `collection` whose member `idMember` equals `id`, exactly.
std::optional<StoredObject> CatalogueEntry(EmbeddedServer& server, const std::string& collection,
                                           const char* idMember, const std::string& id);
// Writes a catalogue entry back (readable by everyone, written only by the server).
void WriteCatalogueEntry(EmbeddedServer& server, const std::string& collection,
                         const StoredObject& entry);

// The player's stored monster `nftId` ("Monsters").
std::optional<StoredObject> FindMonster(EmbeddedServer& server, const std::string& userId,
                                        const std::string& nftId);
void WriteMonster(EmbeddedServer& server, const std::string& userId, const StoredObject& monster);

// Grants a list of rewards ({"type", "quantity", "item", "coin"}): coins to the wallet, items as
// GrantItems grants them. Gives false (and grants nothing) when an entry is not one the server
// can grant.
bool GrantRewards(EmbeddedServer& server, const std::string& userId, const Json& rewards);
// Grants `count` of an item, bought or won: into the wallet balance its catalogue entry names
// ("walletCoin": a CoinType number, as the generator slot "f2pSlot" does), else onto the
// player's stack of it.
void GrantItems(EmbeddedServer& server, const std::string& userId, const std::string& itemId,
                std::int64_t count);

// Writes a value the player may read but not change.
void WriteServerOwned(EmbeddedServer& server, const std::string& userId,
                      const std::string& collection, const std::string& key, const Json& value);

}  // namespace gorvane::playerstore
