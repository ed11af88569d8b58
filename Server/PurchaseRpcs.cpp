/*
 * Turns a signed local store receipt into granted rewards and lists the packs on sale.
 * ValidateReceipt reads the payload, finds the pack by its store id and looks up the transaction
 * id under the system user. Only an unknown transaction reaches GrantRewards, after which it is
 * recorded twice: once for the whole server, which decides later calls, and once in the player's
 * own list. Install must run before the server can validate receipts this way or answer the
 * product RPC.
 */
#include "Server/PurchaseRpcs.h"

#include <optional>

#include "Backend/Rpc/PurchaseRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Value.h"
#include "Platform/Log/Log.h"
#include "Platform/Purchasing/LocalStore.h"
#include "Server/PlayerStore.h"

namespace gorvane {

namespace {

using namespace playerstore;
using gameserver::ApiResponseException;
using gameserver::ErrorKind;

// Every refusal gives the same message, and the caller learns no reason. [[noreturn]] tells the
// compiler that code after a failed check is not reached.
[[noreturn]] void Refuse() {
    throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid receipt.");
}

// Always gives an object with a "transactions" array, so the caller can append without checking. A
// missing or misshapen object starts a new list.
Json GrantedTransactions(EmbeddedServer& server, const std::string& userId) {
    if (auto stored =
            server.ReadStorage(PurchaseRpcs::GrantedCollection, PurchaseRpcs::GrantedKey, userId)) {
        Json value = Json::parse(stored->Value, nullptr, false);
        if (value.is_object() && value.contains("transactions") && value["transactions"].is_array())
            return value;
    }
    return Json{{"transactions", Json::array()}};
}

}  // namespace

std::vector<gameserver::ValidatedPurchase> PurchaseRpcs::ValidateReceipt(
    EmbeddedServer& server, const std::string& userId, const std::string& receipt) {
    const auto local =
        purchasing::ReadLocalReceiptPayload(receipt, server.Setting(VerifyKeySetting));
    // The transaction id becomes a storage key below, so its length is limited before it is used.
    if (!local || local->transactionId.size() > MaxTransactionIdLength)
        Refuse();
    const auto product = CatalogueEntry(server, ProductsCollection, "storeId", local->productId);
    if (!product)
        Refuse();

    // A transaction is granted once on this server, to the player who presented it first.
    const auto owner =
        server.ReadStorage(TransactionsCollection, local->transactionId, gameserver::kSystemUserId);
    if (owner) {
        const Json value = Json::parse(owner->Value, nullptr, false);
        // The player who was granted the transaction passes this check, skips the grant and gets
        // the validated answer below. A record that cannot be read is refused too.
        if (!value.is_object() || TextMember(value, "userId") != userId) {
            log::Warning("PurchaseRpcs: a receipt granted to another player was presented again");
            Refuse();
        }
    } else {
        // The grant comes before the record. If the pack's rewards are refused, nothing is
        // recorded and the same receipt can be presented again.
        if (!GrantRewards(server, userId, product->value.value("products", Json::array())))
            throw ApiResponseException(ErrorKind::Internal, "The credit pack cannot be granted.");
        gameserver::WriteStorageObject granted;
        granted.Collection = TransactionsCollection;
        granted.Key = local->transactionId;
        granted.Value = Answer(Json{{"userId", userId}, {"productId", local->productId}});
        granted.PermissionRead = gameserver::ReadPermission::NoRead;
        granted.PermissionWrite = gameserver::WritePermission::NoWrite;
        server.WriteStorage(gameserver::kSystemUserId, granted);
        // The list is read, extended and written back whole, which keeps the earlier transaction
        // ids.
        Json mine = GrantedTransactions(server, userId);
        mine["transactions"].push_back(local->transactionId);
        WriteServerOwned(server, userId, GrantedCollection, GrantedKey, mine);
        log::Info("PurchaseRpcs: {} granted for transaction {}", local->productId,
                  local->transactionId);
    }

    gameserver::ValidatedPurchase validated;
    validated.UserId = userId;
    validated.ProductId = local->productId;
    validated.TransactionId = local->transactionId;
    validated.Store = purchasing::LocalStore::StoreName;
    validated.Environment = "SANDBOX";
    validated.ProviderResponse = "{}";
    return {validated};
}

void PurchaseRpcs::Install(EmbeddedServer& server) {
    server.SetPurchaseValidator(&PurchaseRpcs::ValidateReceipt);
    gameserver::embedded::Register(
        server, rpcs::GetAvailableIAPProducts,
        [](const gameserver::embedded::RpcContext& context) {
            // The stored products are read as the answer's records.
            Json products = Json::object();
            for (const auto& object :
                 context.Server->ListStorage(ProductsCollection, gameserver::kSystemUserId)) {
                const Json value = Json::parse(object.Value, nullptr, false);
                const auto name =
                    value.is_object() ? TextMember(value, "productName") : std::nullopt;
                // A product without a text name has no key in the answer's map and is left out.
                if (!name)
                    continue;
                // Products that share a name overwrite each other, and the last one listed stays.
                // A missing price is answered as 0.0 and missing rewards as an empty list.
                products[*name] = Json{{"products", value.value("products", Json::array())},
                                       {"productName", *name},
                                       {"currentPrice", value.value("currentPrice", 0.0)}};
            }
            return json::FromValue<IAPPurchases>(products);
        },
        {RequireSession});
}

}  // namespace gorvane
