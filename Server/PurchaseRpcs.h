#pragma once
// The in-app purchases on the embedded game server.
//
// Receipt validation: a receipt of this build's local store ({"store": "LocalStore",
// "productId", "transactionId", ..., "signature"}) signed with the key whose verify key is the
// world's "localStoreReceiptKey" setting and naming a credit pack of "IAPProducts" is
// validated. The first validation of its transaction on this server grants the pack's rewards
// to the caller; a later one by the same player is answered as seen before and grants nothing,
// one by any other player is refused. Every other receipt (unsigned, signed with another key,
// a server without the setting) is refused (400).
//
//   "getAvailableIAPProductsRpc"   no payload: the packs as a map product name ->
//                                  {"products": [rewards], "productName", "currentPrice"}
//
// "IAPProducts" are objects of the system user that players cannot read:
// {"productName", "storeId", "currentPrice", "products": [{"type", "quantity", "coin"}]}.
// The transactions granted so far are the player's "IAPPurchases" object "granted", readable by
// the player and written only here, and the system user's "IAPTransactions" object of each
// transaction id ({"userId", "productId"}), which no player reads.
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/GameServer/Records.h"

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct PurchaseRpcs {
    static constexpr const char* ProductsCollection = "IAPProducts";
    static constexpr const char* GrantedCollection = "IAPPurchases";
    static constexpr const char* GrantedKey = "granted";
    static constexpr const char* TransactionsCollection = "IAPTransactions";
    static constexpr const char* VerifyKeySetting = "localStoreReceiptKey";
    static constexpr std::size_t MaxTransactionIdLength = 128;

    // Installs the RPC and makes ValidateReceipt the server's receipt validation.
    static void Install(gameserver::embedded::EmbeddedServer& server);
    // The validation Install puts in place; throws ApiResponseException to refuse.
    static std::vector<gameserver::ValidatedPurchase> ValidateReceipt(
        gameserver::embedded::EmbeddedServer& server, const std::string& userId,
        const std::string& receipt);
};

}  // namespace gorvane
