#pragma once
// The free-to-play generator's slots on the embedded game server. The wallet member
// "monsterSlot" counts the player's free generator slots: each "generateMonsterForUserRpc"
// spends one and is refused without one. The store sells slots as the item "f2pSlot", whose
// catalogue entry names the wallet coin it is bought into ("walletCoin": 7, MONSTERSLOT); a
// bought item with such an entry goes to that wallet balance instead of the player's stacks.
#include <cstdint>
#include <string>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct GeneratorSlots {
    static constexpr const char* WalletMember = "monsterSlot";
    static constexpr const char* NoSlotMessage = "You need to buy more Monster Slots";

    // Grants `count` of a bought item: into the wallet when its catalogue entry names a wallet
    // coin, else onto the player's stack of it.
    static void GrantPurchase(gameserver::embedded::EmbeddedServer& server,
                              const std::string& userId, const std::string& itemId,
                              std::int64_t count);
    static std::int64_t FreeSlots(gameserver::embedded::EmbeddedServer& server,
                                  const std::string& userId);
    // Takes one free slot; false (nothing taken) when there is none.
    static bool SpendSlot(gameserver::embedded::EmbeddedServer& server, const std::string& userId);
};

}  // namespace gorvane
