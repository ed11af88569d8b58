#pragma once
// The prize wheel on the embedded game server: spin tickets, the daily free ticket and spins.
// Every handler needs a session; answers are {"success", "response"}:
//
//   "dailyTicketRpc"      (no payload)  grants one "casinoTicket" once per UTC day (the first
//                                       call of a day on the server's clock); "response" is the
//                                       ticket count
//   "buyWheelTicketsRpc"  <offer id>    a bare JSON number: buys the "Offers" entry with that
//                                       "id" for its "cost" in credits and adds its "amount" of
//                                       tickets; "response" is the ticket count
//   "wheelOfFortuneRpc"   (no payload)  spends one ticket, picks a prize of "WheelPrizes" by
//                                       the weights of its rewards entry and grants it;
//                                       "response" is the prize's slice: its position among the
//                                       prizes ordered by "slice" (ties in stored order), from 0
//
// A refusal is "success": false with a message in "response" and changes nothing. What a prize
// grants is an object of the system user in "WheelPrizeRewards" that players cannot read,
// under the prize's key: {"key", "weight" (from 1, default 1), "rewards": [{"coin",
// "quantity"} or {"item", "quantity"}]}. A prize without one is never picked. The day of the
// last daily ticket is the player's "WheelTickets" object "daily", which the player may read.
namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct WheelRpcs {
    static constexpr const char* PrizesCollection = "WheelPrizes";
    static constexpr const char* OffersCollection = "Offers";
    static constexpr const char* RewardsCollection = "WheelPrizeRewards";
    static constexpr const char* TicketsCollection = "WheelTickets";
    static constexpr const char* DailyKey = "daily";

    static void Install(gameserver::embedded::EmbeddedServer& server);
};

}  // namespace gorvane
