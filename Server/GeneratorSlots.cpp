#include "Server/GeneratorSlots.h"

#include <optional>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Server/PlayerStore.h"

namespace gorvane {

using namespace playerstore;

void GeneratorSlots::GrantPurchase(EmbeddedServer& server, const std::string& userId,
                                   const std::string& itemId, std::int64_t count) {
    std::optional<std::string> member;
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

std::int64_t GeneratorSlots::FreeSlots(EmbeddedServer& server, const std::string& userId) {
    return Balance(Wallet(server, userId), WalletMember);
}

bool GeneratorSlots::SpendSlot(EmbeddedServer& server, const std::string& userId) {
    Json wallet = Wallet(server, userId);
    const std::int64_t free = Balance(wallet, WalletMember);
    if (free <= 0)
        return false;
    wallet[WalletMember] = free - 1;
    SetWallet(server, userId, wallet);
    return true;
}

}  // namespace gorvane
