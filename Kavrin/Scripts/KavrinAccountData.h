#pragma once
// What the wallet client loaded from the backend (the user, wallets, balances with their total,
// NFTs), how each answer is read into it, and the callbacks that hear of it. The manager
// carries it as a public part: readers find the data on the manager.
#include <memory>
#include <string_view>

#include "Kavrin/Scripts/KavrinLogger.h"
#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Platform/Json/BigInteger.h"
#include "Platform/Services/Action.h"

namespace gorvane::kavrin {

class KavrinAccountData {
public:
    explicit KavrinAccountData(const KavrinLogger& logger) : _logger(logger) {}
    KavrinAccountData(const KavrinAccountData&) = delete;
    KavrinAccountData& operator=(const KavrinAccountData&) = delete;

    // The running world's callbacks (each world has its own; outside a world:
    // std::logic_error).
    static services::Action<std::shared_ptr<User>>& onUserLoaded();
    static services::Action<>& onUserLogout();
    static services::Action<json::List<Wallet>>& onUserWalletsLoaded();
    static services::Action<json::List<Balance>>& onUserBalancesLoaded();
    static services::Action<json::List<Nft>>& onUserNftsLoaded();

    std::shared_ptr<User> User;
    json::List<Wallet> Wallets = json::List<Wallet>::Empty();
    json::List<Balance> Balances = json::List<Balance>::Empty();
    json::List<Nft> Nfts = json::List<Nft>::Empty();
    json::BigInteger TotalBalance;

    // The balances are fetched with a cache refresh until they first load.
    bool ForceRefreshCache() const { return _forceRefreshCache; }

    // Each reads its answer (throws std::runtime_error without data), keeps it and tells the
    // callback.
    std::shared_ptr<kavrin::User> LoadUser(std::string_view json);
    json::List<Wallet> LoadWallets(std::string_view json);
    json::List<Balance> LoadBalances(std::string_view json);
    json::List<Nft> LoadNfts(std::string_view json);
    // Drops the user, wallets, balances and NFTs (the total and the cache flag stay).
    void ClearLoaded();

private:
    const KavrinLogger& _logger;
    bool _forceRefreshCache = true;
};

}  // namespace gorvane::kavrin
