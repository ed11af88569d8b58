/*
 * Parses each backend answer, stores its data in the public fields and then invokes the matching
 * callback, so a listener that reads the fields already finds the new values. The callbacks live
 * in one object in the running world's context and are thus shared by every instance in that
 * world. An answer without data throws before a field changes or a callback runs.
 */
#include "Kavrin/Scripts/KavrinAccountData.h"

#include "Platform/Context/WorldContext.h"

#include <stdexcept>
#include <string>

namespace gorvane::kavrin {

namespace {

struct AccountCallbacks {
    services::Action<std::shared_ptr<User>> onUserLoaded;
    services::Action<> onUserLogout;
    services::Action<json::List<Wallet>> onUserWalletsLoaded;
    services::Action<json::List<Balance>> onUserBalancesLoaded;
    services::Action<json::List<Nft>> onUserNftsLoaded;
};

AccountCallbacks& Callbacks() {
    // The set is created on first use, so listeners can subscribe before anything has loaded, and
    // later calls in the same world reach the same object.
    return context::WorldContext::Running().GetOrEmplace<AccountCallbacks>();
}

}  // namespace

services::Action<std::shared_ptr<User>>& KavrinAccountData::onUserLoaded() {
    return Callbacks().onUserLoaded;
}
services::Action<>& KavrinAccountData::onUserLogout() {
    return Callbacks().onUserLogout;
}
services::Action<json::List<Wallet>>& KavrinAccountData::onUserWalletsLoaded() {
    return Callbacks().onUserWalletsLoaded;
}
services::Action<json::List<Balance>>& KavrinAccountData::onUserBalancesLoaded() {
    return Callbacks().onUserBalancesLoaded;
}
services::Action<json::List<Nft>>& KavrinAccountData::onUserNftsLoaded() {
    return Callbacks().onUserNftsLoaded;
}

namespace {
[[noreturn]] void MissingData(std::string_view what) {
    throw std::runtime_error("The " + std::string(what) + " answer has no data");
}
}  // namespace

std::shared_ptr<User> KavrinAccountData::LoadUser(std::string_view json) {
    const auto wrapper = ReadJson<UserWrapper>(json);
    if (!wrapper.data) {
        MissingData("user");
    }
    // Inside this method `User` means the field, which hides the type of the same name; the return
    // type above stands outside the class scope and still means the type.
    User = wrapper.data;
    _logger.Log("User loaded: " + User->name.Str());
    onUserLoaded().Invoke(User);
    return User;
}

json::List<Wallet> KavrinAccountData::LoadWallets(std::string_view json) {
    const auto wrapper = ReadJson<WalletWrapper>(json);
    // Null and empty differ here: a null list throws, while an empty one is a valid answer that
    // replaces the old wallets and is still announced.
    if (wrapper.data.IsNull()) {
        MissingData("wallets");
    }
    Wallets = wrapper.data;
    for (const Wallet& wallet : Wallets) {
        _logger.Log("Wallet loaded: " + wallet.address.Str());
    }
    onUserWalletsLoaded().Invoke(Wallets);
    return Wallets;
}

json::List<Balance> KavrinAccountData::LoadBalances(std::string_view json) {
    const auto wrapper = ReadJson<BalancesWrapper>(json);
    if (!wrapper.data) {
        MissingData("balances");
    }
    Balances = wrapper.data->balances;
    auto total = json::BigInteger::ParseDecimal(wrapper.data->total.Str());
    if (wrapper.data->total.IsNull() || !total) {
        throw std::runtime_error("The balances total is not a whole number");
    }
    TotalBalance = std::move(*total);
    // Cleared only after both the list and the total were accepted, so a load that throws leaves
    // the flag as it was; a listener called below already sees it false.
    _forceRefreshCache = false;
    onUserBalancesLoaded().Invoke(Balances);
    return Balances;
}

json::List<Nft> KavrinAccountData::LoadNfts(std::string_view json) {
    const auto wrapper = ReadJson<NftWrapper>(json);
    if (wrapper.data.IsNull()) {
        MissingData("NFTs");
    }
    Nfts = wrapper.data;
    for (const Nft& nft : Nfts) {
        _logger.Log("NFT loaded: " + nft.name.Str());
    }
    onUserNftsLoaded().Invoke(Nfts);
    return Nfts;
}

// Invokes no callback, onUserLogout included, so a caller that wants listeners to hear of the
// change has to raise it itself.
void KavrinAccountData::ClearLoaded() {
    User.reset();
    Wallets.Items().clear();
    Balances.Items().clear();
    Nfts.Items().clear();
}

}  // namespace gorvane::kavrin
