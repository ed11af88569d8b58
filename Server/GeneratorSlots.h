#pragma once
// The free-to-play generator's slots on the embedded game server. The wallet member
// "monsterSlot" counts the player's free generator slots: each "generateMonsterForUserRpc"
// spends one and is refused without one. The store sells slots as the item "f2pSlot", whose
// catalogue entry names the wallet coin it is granted into ("walletCoin": 7, MONSTERSLOT); bought
// or won as a reward, it goes to that wallet balance instead of the player's stacks
// (playerstore::GrantItems).
#include <cstddef>
#include <cstdint>
#include <string>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct GeneratorSlots {
    static constexpr const char* WalletMember = "monsterSlot";
    static constexpr const char* NoSlotMessage = "You need to buy more Monster Slots";
    // A player holds at most this many free-to-play monsters (the ids of the account metadata's
    // "freeToPlayMonsters"); a generation past it is refused with CapMessage, spending nothing.
    static constexpr std::size_t MaxFreeToPlayMonsters = 10;
    static constexpr const char* CapMessage = "Max free to play monsters reached";

    static std::int64_t FreeSlots(gameserver::embedded::EmbeddedServer& server,
                                  const std::string& userId);
    // Takes one free slot; false (nothing taken) when there is none.
    static bool SpendSlot(gameserver::embedded::EmbeddedServer& server, const std::string& userId);
};

}  // namespace gorvane
