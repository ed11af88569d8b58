#include "Backend/Systems/Roulette/RouletteSystem.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "Backend/Rpc/WheelRpcs.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// Sends one RPC and reads its answer as its response record (an answer without payload does
// not read); a server error is logged before it goes on to the caller, other failures go on as
// they are.
template <class TRequest, class TResponse>
tasks::Task<json::Text> Call(std::shared_ptr<gameserver::ISocket> socket,
                             gameserver::Rpc<TRequest, TResponse> rpc, TRequest request = {}) {
    if (!socket)
        throw std::logic_error("There is no socket");
    gameserver::ApiRpc answered;
    try {
        tasks::Task<gameserver::ApiRpc> call = gameserver::rpc::Send(*socket, rpc, request);
        answered = co_await call;
    } catch (const gameserver::ApiResponseException& e) {
        log::Error("RouletteSystem: {} failed: {}", rpc.Id, e.what());
        throw;
    }
    const TResponse answer = json::FromJson<TResponse>(answered.Payload.value_or(std::string()));
    co_return answer.Response;
}

}  // namespace

RouletteSystem::RouletteSystem(std::shared_ptr<gameserver::ISocket> socket)
    : _socket(std::move(socket)) {}

tasks::Task<json::Text> RouletteSystem::WheelOfFortuneRpc() {
    return Call(_socket, rpcs::WheelOfFortune);
}

tasks::Task<json::Text> RouletteSystem::BuyWheelTicketsRpc(int offerId) {
    return Call(_socket, rpcs::BuyWheelTickets, std::optional<std::int64_t>{offerId});
}

tasks::Task<void> RouletteSystem::DailyTicketRpc() {
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    try {
        if (!socket)
            throw std::logic_error("There is no socket");
        tasks::Task<gameserver::ApiRpc> call = gameserver::rpc::Send(*socket, rpcs::DailyTicket);
        co_await call;
    } catch (const std::exception& e) {
        log::Error("RouletteSystem: {} failed: {}", rpcs::DailyTicket.Id, e.what());
    }
}

}  // namespace gorvane
