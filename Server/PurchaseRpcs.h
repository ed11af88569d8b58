#pragma once
// The in-app purchases on the embedded game server.
//
// Receipt validation: a receipt of this build's local store ({"store": "LocalStore",
// "productId", "transactionId", ...}) naming a credit pack of "IAPProducts" is validated, and
// the first validation of its transaction grants the pack's rewards to the caller; a later one
// is answered as seen before and grants nothing. Every other receipt is refused (400).
//
//   "getAvailableIAPProductsRpc"   no payload: the packs as a map product name ->
//                                  {"products": [rewards], "productName", "currentPrice"}
//
// "IAPProducts" are objects of the system user that players cannot read:
// {"productName", "storeId", "currentPrice", "products": [{"type", "quantity", "coin"}]}.
// The transactions granted so far are the player's "IAPPurchases" object "granted", readable by
// the player and written only here.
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

    // Installs the RPC and makes ValidateReceipt the server's receipt validation.
    static void Install(gameserver::embedded::EmbeddedServer& server);
    // The validation Install puts in place; throws ApiResponseException to refuse.
    static std::vector<gameserver::ValidatedPurchase> ValidateReceipt(
        gameserver::embedded::EmbeddedServer& server, const std::string& userId,
        const std::string& receipt);
};

}  // namespace gorvane
