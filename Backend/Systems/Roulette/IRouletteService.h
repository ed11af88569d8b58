#pragma once
// The prize wheel's calls to the game server: the daily free ticket, a spin and the purchase of
// spin tickets for credits. The server decides everything; the client hands back its answers.
#include "Platform/Json/Text.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IRouletteService {
public:
    virtual ~IRouletteService() = default;

    // "wheelOfFortuneRpc": the winning slice's index as decimal text (null when the answer has
    // none). Fails when the call fails or the answer is not JSON.
    virtual tasks::Task<json::Text> WheelOfFortuneRpc() = 0;
    // "buyWheelTicketsRpc" with the offer id as a bare JSON number: the answer's text.
    virtual tasks::Task<json::Text> BuyWheelTicketsRpc(int offerId) = 0;
    // "dailyTicketRpc": never fails; a failure is logged.
    virtual tasks::Task<void> DailyTicketRpc() = 0;

    virtual void Dispose() = 0;
};

}  // namespace gorvane
