#pragma once
// RPC descriptors: one constant per RPC names its id, its request record and its response
// record, and is shared by the client's call and the server's registration
// (Platform/GameServer/Embedded/RpcRegistration.h), so the two sides cannot disagree on the id
// or on the records.
//
//   inline constexpr gameserver::Rpc<RenameMonsterPayload, RenameMonsterResponse>
//       RenameMonster{"renameMonsterRpc"};
//
//   ApiRpc answer = co_await rpc::Send(*client, session, RenameMonster, payload);
//   RenameMonsterResponse response = rpc::Read(RenameMonster, answer);
//   // or both in one step, a failure of either failing the task:
//   RenameMonsterResponse response = co_await rpc::CallAsync(*socket, RenameMonster, payload);
//
// The request travels as its record's JSON (a json::Text as a JSON string); a NoPayload
// request is sent without payload and the server does not read one. The answer reads as the
// response record; an answer without payload reads as the record's zero value; a NoPayload
// response is answered without payload, a PlainText one with its text as it is.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

// The request of an RPC sent without payload, or the response of one answered without payload.
struct NoPayload {};
// The response of an RPC answered with a bare text that is no JSON document (a match id): the
// payload as it is ("" without payload).
struct PlainText {
    std::string Text;
};

template <class TRequest, class TResponse>
struct Rpc {
    using Request = TRequest;
    using Response = TResponse;

    std::string_view Id;

    std::string IdText() const { return std::string(Id); }
};

namespace rpc {

// The payload text of a request (none for NoPayload).
template <class TRequest>
std::optional<std::string> PayloadOf(const TRequest& request) {
    if constexpr (std::is_same_v<TRequest, NoPayload>)
        return std::nullopt;
    else
        return json::ToJson(request);
}

// The answer of `rpc` as its response record (its zero value without payload; a NoPayload
// response ignores any payload). Throws json::JsonError when the payload does not read.
template <class TRequest, class TResponse>
TResponse Read(const Rpc<TRequest, TResponse>&, const ApiRpc& answer) {
    if constexpr (std::is_same_v<TResponse, NoPayload>) {
        return TResponse{};
    } else if constexpr (std::is_same_v<TResponse, PlainText>) {
        return PlainText{answer.Payload.value_or(std::string())};
    } else {
        if (!answer.Payload)
            return TResponse{};
        return json::FromJson<TResponse>(*answer.Payload);
    }
}

// Sends `rpc` with the player's session; the task gives the raw answer.
template <class TRequest, class TResponse>
tasks::Task<ApiRpc> Send(IClient& client, SessionPtr session, const Rpc<TRequest, TResponse>& rpc,
                         const TRequest& request = {}) {
    return client.RpcAsync(std::move(session), rpc.IdText(), PayloadOf(request));
}

// Sends `rpc` over the realtime socket; the task gives the raw answer.
template <class TRequest, class TResponse>
tasks::Task<ApiRpc> Send(ISocket& socket, const Rpc<TRequest, TResponse>& rpc,
                         const TRequest& request = {}) {
    return socket.RpcAsync(rpc.IdText(), PayloadOf(request));
}

namespace detail {
template <class TRequest, class TResponse>
tasks::Task<TResponse> ReadWhenAnswered(Rpc<TRequest, TResponse> rpc, tasks::Task<ApiRpc> call) {
    ApiRpc answer = co_await call;
    co_return Read(rpc, answer);
}
}  // namespace detail

// Sends `rpc` and reads its answer; a failed call or an answer that does not read fails the
// task.
template <class TRequest, class TResponse>
tasks::Task<TResponse> CallAsync(IClient& client, SessionPtr session,
                                 const Rpc<TRequest, TResponse>& rpc,
                                 const TRequest& request = {}) {
    return detail::ReadWhenAnswered(rpc, Send(client, std::move(session), rpc, request));
}

template <class TRequest, class TResponse>
tasks::Task<TResponse> CallAsync(ISocket& socket, const Rpc<TRequest, TResponse>& rpc,
                                 const TRequest& request = {}) {
    return detail::ReadWhenAnswered(rpc, Send(socket, rpc, request));
}

}  // namespace rpc

}  // namespace gorvane::gameserver
