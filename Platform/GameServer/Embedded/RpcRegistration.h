#pragma once
// The server's side of an RPC descriptor (Platform/GameServer/Rpc.h): registers a typed handler
// under the descriptor's id.
//
//   embedded::Register(server, rpcs::RenameMonster,
//       [](const RpcContext& context, RenameMonsterPayload body) -> RenameMonsterResponse {..});
//
// A handler takes the context and the request record, or the context alone when the request
// is NoPayload (the payload is then not read). A payload that does not read as the request
// record answers InvalidArgument ("The request body does not read: ..."). The answer is the
// response record's JSON; a NoPayload response answers without payload, a PlainText one with
// its text. Throw ApiResponseException to answer with an error.
//
// A handler that works on stored JSON documents may take the payload as a Document instead (a
// JSON object; anything else answers InvalidArgument "The payload must be a JSON object.",
// unless RpcOptions::Payload says otherwise) and answer a Document.
//
// `options` may add checks that run before the payload is read (a session or sender check
// shared by the handlers of one area) and the message of an unreadable payload.
#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Rpc.h"
#include "Platform/Json/Json.h"

namespace gorvane::gameserver::embedded {

// The answer of a handler that keeps its data as JSON documents (stored objects passed on as
// they are stored): written as it is, with its members in name order. It reads on the client
// as the descriptor's response record.
using Document = nlohmann::json;

enum class DocumentPayload {
    Object,         // a JSON object; anything else answers InvalidArgument
    ObjectOrEmpty,  // the same, the empty payload read as {}
    AnyValue,       // any JSON value; a payload that is no JSON as a discarded value
};

struct RpcOptions {
    // Runs first; throws ApiResponseException to refuse the call.
    std::function<void(const RpcContext&)> Checks;
    // The InvalidArgument message of a payload that does not read; empty: "The request body
    // does not read: " and why.
    std::string UnreadableMessage;
    // What a handler that takes a Document is given.
    DocumentPayload Payload = DocumentPayload::Object;
};

// The request record of `payload`; InvalidArgument when it does not read.
template <class TRequest>
TRequest ReadRequest(const std::string& payload, const std::string& unreadableMessage = {}) {
    try {
        return json::FromJson<TRequest>(payload);
    } catch (const std::exception& e) {
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   unreadableMessage.empty()
                                       ? std::string("The request body does not read: ") + e.what()
                                       : unreadableMessage);
    }
}

// The payload as `kind` says; InvalidArgument when it is not.
inline Document ReadDocument(const std::string& payload, DocumentPayload kind) {
    if (kind == DocumentPayload::ObjectOrEmpty && payload.empty())
        return Document::object();
    Document parsed = Document::parse(payload, nullptr, false);
    if (kind != DocumentPayload::AnyValue && !parsed.is_object())
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   "The payload must be a JSON object.");
    return parsed;
}

namespace detail {
// Converts to a Document and to nothing else: a handler that takes one takes a Document.
struct DocumentOnly {
    operator const Document&() const;
};
template <class Handler>
constexpr bool TakesDocument = std::is_invocable_v<Handler&, const RpcContext&, DocumentOnly>;
}  // namespace detail

template <class TRequest, class TResponse, class Handler>
void Register(EmbeddedServer& server, const Rpc<TRequest, TResponse>& rpc, Handler handler,
              RpcOptions options = {}) {
    server.RegisterRpc(
        rpc.IdText(),
        [handler = std::move(handler), options = std::move(options)](
            const RpcContext& context, const std::string& payload) -> std::optional<std::string> {
            if (options.Checks)
                options.Checks(context);
            auto answer = [&]() {
                if constexpr (std::is_same_v<TRequest, NoPayload>)
                    return handler(context);
                else if constexpr (detail::TakesDocument<Handler>)
                    return handler(context, ReadDocument(payload, options.Payload));
                else
                    return handler(context,
                                   ReadRequest<TRequest>(payload, options.UnreadableMessage));
            };
            using Answer = decltype(answer());
            static_assert(std::is_same_v<Answer, TResponse> || std::is_same_v<Answer, Document>,
                          "a handler answers the descriptor's response record or a Document");
            if constexpr (std::is_same_v<Answer, NoPayload>) {
                answer();
                return std::nullopt;
            } else if constexpr (std::is_same_v<Answer, PlainText>) {
                return answer().Text;
            } else {
                return json::ToJson(answer());
            }
        });
}

}  // namespace gorvane::gameserver::embedded
