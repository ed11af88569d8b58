/*
 * Reads and spends a player's generator slots, which are a plain balance in the stored wallet.
 */
#include "Server/GeneratorSlots.h"

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Server/PlayerStore.h"

namespace gorvane {

using namespace playerstore;

std::int64_t GeneratorSlots::FreeSlots(EmbeddedServer& server, const std::string& userId) {
    return Balance(Wallet(server, userId), WalletMember);
}

bool GeneratorSlots::SpendSlot(EmbeddedServer& server, const std::string& userId) {
    Json wallet = Wallet(server, userId);
    const std::int64_t free = Balance(wallet, WalletMember);
    // Refuses before anything is written: a balance of 1 is spent down to 0, and the next call
    // returns false.
    if (free <= 0)
        return false;
    wallet[WalletMember] = free - 1;
    SetWallet(server, userId, wallet);
    return true;
}

}  // namespace gorvane
