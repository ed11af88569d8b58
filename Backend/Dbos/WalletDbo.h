/*
 * Keeps the balances as whole 32-bit numbers and pairs each with its JSON key. Every holder sees a
 * change at once through the shared instance, but nothing here raises an event for it.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's balances (there is no member for CoinType::COAL). Shared record: held through
// std::shared_ptr, one instance for every holder.
struct WalletDbo {
    using Marker = IDbo;

    // Each balance starts at 0, so an unset balance cannot be told from an empty one.
    std::int32_t GVT = 0;
    std::int32_t NRG = 0;
    std::int32_t Wood = 0;
    std::int32_t Stone = 0;
    std::int32_t Radovad = 0;
    std::int32_t CasinoTicket = 0;
    std::int32_t Credits = 0;
    std::int32_t MonsterSlot = 0;
    std::int32_t MonsterRoll = 0;
    std::int32_t MissionCoin = 0;

    // Keys start in lower case and differ from the member names: GVT maps to "gvt", CasinoTicket
    // to "casinoTicket".
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&WalletDbo::GVT, "gvt"},
            json::Field{&WalletDbo::NRG, "nrg"},
            json::Field{&WalletDbo::Wood, "wood"},
            json::Field{&WalletDbo::Stone, "stone"},
            json::Field{&WalletDbo::Radovad, "radovad"},
            json::Field{&WalletDbo::CasinoTicket, "casinoTicket"},
            json::Field{&WalletDbo::Credits, "credits"},
            json::Field{&WalletDbo::MonsterSlot, "monsterSlot"},
            json::Field{&WalletDbo::MonsterRoll, "monsterRoll"},
            json::Field{&WalletDbo::MissionCoin, "missionCoin"},
        };
    }
};

}  // namespace gorvane
