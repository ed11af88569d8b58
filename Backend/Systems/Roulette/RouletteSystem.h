#pragma once
// The prize wheel service over the player's realtime socket. It is not a located service: each
// user (the wheel, the daily-ticket countdown, the ticket window) makes its own with the socket
// the authentication service hands out. It holds nothing but the socket, so instances may run
// calls side by side. Answers resume on the main thread.
#include <memory>

#include "Backend/Systems/Roulette/IRouletteService.h"

namespace gorvane::gameserver {
class ISocket;
}

namespace gorvane {

class RouletteSystem : public IRouletteService {
public:
    explicit RouletteSystem(std::shared_ptr<gameserver::ISocket> socket);

    tasks::Task<json::Text> WheelOfFortuneRpc() override;
    tasks::Task<json::Text> BuyWheelTicketsRpc(int offerId) override;
    tasks::Task<void> DailyTicketRpc() override;
    void Dispose() override {}

private:
    std::shared_ptr<gameserver::ISocket> _socket;
};

}  // namespace gorvane
