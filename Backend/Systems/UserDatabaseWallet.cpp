// The currency side of the player data service: the wallet (read from the account's wallet
// JSON), store purchases of items and bundles, and the reserved loot pot.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Payloads/LootPotReserverPayload.h"
#include "Backend/Responses/LootPotReserverResponse.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Systems/UserDatabaseProtocol.h"

namespace gorvane {

namespace {

constexpr const char* kReserveLootPotCollection = "reserveLootPot";

// The stored pot value as a loot-pot type: truncated toward zero. A value that is no number or
// lies beyond 32 bits reads as None rather than as an undefined conversion.
LootPotType LootPotOf(float value) {
    if (!std::isfinite(value))
        return LootPotType::None;
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return LootPotType::None;
    return static_cast<LootPotType>(static_cast<std::int32_t>(truncated));
}

}  // namespace

// ---- wallet -------------------------------------------------------------------------------

std::shared_ptr<WalletDbo> UserDatabaseSystem::FetchWallet() {
    return _wallet;
}

tasks::Task<std::shared_ptr<WalletDbo>> UserDatabaseSystem::FetchWalletAsync() {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    tasks::Task<gameserver::Account> request = _client->GetAccountAsync(_session);
    const gameserver::Account account = co_await request;
    auto wallet = json::FromJson<std::shared_ptr<WalletDbo>>(account.Wallet);
    if (!wallet)
        throw std::runtime_error("The account's wallet is null");
    // A new object: wallets handed out before keep their balances.
    _wallet = wallet;
    if (services::EventBus* bus = Bus())
        bus->Invoke(UpdateWalletEvent(wallet->GVT), &Key());
    co_return wallet;
}

// ---- purchases ----------------------------------------------------------------------------

tasks::Task<BuyItemResponse> UserDatabaseSystem::BuyItemAsync(BuyItemPayload payload) {
    tasks::Task<BuyItemResponse> call = RpcCallAsync(rpcs::BuyItem, std::move(payload));
    BuyItemResponse answer = co_await call;
    if (!answer.Success) {
        ErrorResponse(answer.ErrorMessage.Str());
        co_return answer;
    }
    tasks::Task<std::shared_ptr<WalletDbo>> wallet = FetchWalletAsync();
    co_await wallet;
    FetchItemStacksAsync().Forget();
    co_return answer;
}

tasks::Task<BuyBundleResponse> UserDatabaseSystem::BuyBundleAsync(BuyBundlePayload payload) {
    tasks::Task<BuyBundleResponse> call = RpcCallAsync(rpcs::BuyBundle, std::move(payload));
    BuyBundleResponse answer = co_await call;
    if (!answer.Success) {
        ErrorResponse(answer.ErrorMessage.Str());
        co_return answer;
    }
    tasks::Task<std::shared_ptr<WalletDbo>> wallet = FetchWalletAsync();
    co_await wallet;
    FetchItemStacksAsync().Forget();
    co_return answer;
}

// ---- reserved loot pot --------------------------------------------------------------------

tasks::Task<void> UserDatabaseSystem::FetchUserReservedPotAsync() {
    tasks::Task<std::vector<ReserveCoinsDbo>> listing =
        FetchDatabaseObjectsAsync<ReserveCoinsDbo>(kReserveLootPotCollection, PageLimit);
    std::vector<ReserveCoinsDbo> pots = co_await listing;
    LootPotType reserved = LootPotType::None;
    if (!pots.empty()) {
        _reserveCoins = std::make_shared<ReserveCoinsDbo>(pots.front());
        reserved = LootPotOf(_reserveCoins->Value);
    }
    if (services::EventBus* bus = Bus())
        bus->Invoke(UpdateUserReservedPotEvent{reserved}, &Key());
}

LootPotType UserDatabaseSystem::FetchUserReservedPot() {
    FetchUserReservedPotAsync().Forget();
    return LootPotOf(_reserveCoins->Value);
}

tasks::Task<void> UserDatabaseSystem::SetLootPotTypeRpc(LootPotType lootPot) {
    LootPotReserverPayload payload;
    payload.lootPot = static_cast<std::int32_t>(lootPot);
    tasks::Task<std::shared_ptr<LootPotReserverResponse>> call =
        RpcCallAsync(rpcs::SetLootPotReserver, std::move(payload));
    std::shared_ptr<LootPotReserverResponse> answer = co_await call;
    // No answer: the call failed and was reported already; it counts as a refusal without a
    // message all the same.
    if (!answer || !answer->success)
        ErrorResponse(answer ? answer->errorMessage.Str() : std::string());
    tasks::Task<std::shared_ptr<WalletDbo>> wallet = FetchWalletAsync();
    co_await wallet;
    FetchUserReservedPotAsync().Forget();
}

}  // namespace gorvane
