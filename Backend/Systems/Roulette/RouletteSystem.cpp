#include "Backend/Systems/Roulette/RouletteSystem.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "Backend/Responses/BuyWheelTicketsResponse.h"
#include "Backend/Responses/WheelOfFortuneResponse.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// Sends one RPC and reads its answer as `Answer`; a server error is logged before it goes on
// to the caller, other failures go on as they are.
template <class Answer>
tasks::Task<json::Text> Call(std::shared_ptr<gameserver::ISocket> socket, std::string id,
                             std::optional<std::string> payload) {
    if (!socket)
        throw std::logic_error("There is no socket");
    gameserver::ApiRpc rpc;
    try {
        tasks::Task<gameserver::ApiRpc> call = socket->RpcAsync(id, std::move(payload));
        rpc = co_await call;
    } catch (const gameserver::ApiResponseException& e) {
        log::Error("RouletteSystem: {} failed: {}", id, e.what());
        throw;
    }
    const Answer answer = json::FromJson<Answer>(rpc.Payload.value_or(std::string()));
    co_return answer.Response;
}

}  // namespace

RouletteSystem::RouletteSystem(std::shared_ptr<gameserver::ISocket> socket)
    : _socket(std::move(socket)) {}

tasks::Task<json::Text> RouletteSystem::WheelOfFortuneRpc() {
    return Call<WheelOfFortuneResponse>(_socket, WheelOfFortuneRpcId, std::nullopt);
}

tasks::Task<json::Text> RouletteSystem::BuyWheelTicketsRpc(int offerId) {
    return Call<BuyWheelTicketsResponse>(_socket, BuyWheelTicketsRpcId, std::to_string(offerId));
}

tasks::Task<void> RouletteSystem::DailyTicketRpc() {
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    try {
        if (!socket)
            throw std::logic_error("There is no socket");
        tasks::Task<gameserver::ApiRpc> call = socket->RpcAsync(DailyTicketRpcId);
        co_await call;
    } catch (const std::exception& e) {
        log::Error("RouletteSystem: {} failed: {}", DailyTicketRpcId, e.what());
    }
}

}  // namespace gorvane
