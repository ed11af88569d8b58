#pragma once
// The server's side of an RPC descriptor (Platform/GameServer/Rpc.h): registers a typed handler
// under the descriptor's id.
//
//   embedded::Register(server, rpcs::RenameMonster,
//       [](const RpcContext& context, RenameMonsterPayload body) -> RenameMonsterResponse {..});
//
// A handler takes the context and the request record, or the context alone when the request
// is NoPayload (the payload is then not read), and answers the response record. A payload that
// does not read as the request record answers InvalidArgument ("The request body does not
// read: ..."). The answer is the response record's JSON; a NoPayload response answers without
// payload, a PlainText one with its text. Throw ApiResponseException to answer with an error.
//
// RpcOptions::Payload may read the request member by member instead, for handlers that treat
// a missing or mistyped member as not given: the payload must then be a JSON object (anything
// else answers InvalidArgument "The payload must be a JSON object."; ObjectOrEmpty reads the
// empty payload as {}), and each member of the record is taken under its exact name when it
// reads as the member's type; a member that is absent or of another type keeps the record's
// default (an optional member stays empty). AnyValue takes a request that is no record (a bare
// number) the same way from any payload.
//
// A request with a static `FromPayload(payload)` reads itself (a payload of two forms; it throws
// ApiResponseException for one it refuses), and an answer with `ToPayload()` writes itself
// (an answer of two forms).
//
// `options` may add checks that run before the payload is read (a session or sender check
// shared by the handlers of one area) and the message of an unreadable payload.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Rpc.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Record.h"
#include "Platform/Json/Value.h"

namespace gorvane::gameserver::embedded {

enum class PayloadReading {
    Record,         // the payload reads as the request record as a whole
    Object,         // a JSON object, members taken as found; anything else answers InvalidArgument
    ObjectOrEmpty,  // the same, the empty payload read as {}
    AnyValue,       // any payload, taken as found (a payload that is no JSON: nothing found)
};

struct RpcOptions {
    // Runs first; throws ApiResponseException to refuse the call.
    std::function<void(const RpcContext&)> Checks;
    // The InvalidArgument message of a payload that does not read; empty: "The request body
    // does not read: " and why.
    std::string UnreadableMessage;
    // How the payload is read.
    PayloadReading Payload = PayloadReading::Record;
    // Members taken as found are found under their name in any letter case (the first in name
    // order), not only under their exact name.
    bool AnyLetterCase = false;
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

namespace detail {
using Parsed = nlohmann::json;

// The payload as `kind` says; InvalidArgument when it is not.
inline Parsed ParsePayload(const std::string& payload, PayloadReading kind) {
    if (kind == PayloadReading::ObjectOrEmpty && payload.empty())
        return Parsed::object();
    Parsed parsed = Parsed::parse(payload, nullptr, false);
    if (kind != PayloadReading::AnyValue && !parsed.is_object())
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   "The payload must be a JSON object.");
    return parsed;
}

template <class T>
void TakeIfReadable(T& target, const Parsed& value) {
    try {
        target = json::FromValue<T>(value);
    } catch (const json::JsonError&) {
        // not given: the default stays
    }
}
inline const Parsed* FindMember(const Parsed& object, std::string_view name, bool anyLetterCase) {
    if (!anyLetterCase) {
        auto found = object.find(std::string(name));
        return found == object.end() ? nullptr : &*found;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return &it.value();
    }
    return nullptr;
}
template <class C, class M>
void TakeMember(C& record, const Parsed& object, const json::Field<C, M>& field,
                bool anyLetterCase) {
    if (const Parsed* found = FindMember(object, field.name, anyLetterCase))
        TakeIfReadable(record.*field.member, *found);
}
template <class C, class R>
void TakeMember(C&, const Parsed&, const json::Computed<C, R>&, bool) {}

// The request record of `value`, each member taken as found (the whole value for a request that
// is no record).
template <class TRequest>
TRequest ReadFound(const Parsed& value, bool anyLetterCase) {
    TRequest request{};
    if constexpr (json::JsonRecord<TRequest>) {
        if (value.is_object())
            std::apply(
                [&](const auto&... entries) {
                    (TakeMember(request, value, entries, anyLetterCase), ...);
                },
                TRequest::JsonMembers());
    } else {
        TakeIfReadable(request, value);
    }
    return request;
}

template <class TRequest>
concept ReadsItself = requires(const std::string& payload) {
    { TRequest::FromPayload(payload) } -> std::same_as<TRequest>;
};
template <class TResponse>
concept WritesItself = requires(const TResponse& answer) {
    { answer.ToPayload() } -> std::convertible_to<std::string>;
};

// The request of `payload`, read as `options` say.
template <class TRequest>
TRequest ReadPayload(const std::string& payload, const RpcOptions& options) {
    if constexpr (ReadsItself<TRequest>) {
        return TRequest::FromPayload(payload);
    } else {
        if (options.Payload == PayloadReading::Record)
            return ReadRequest<TRequest>(payload, options.UnreadableMessage);
        return ReadFound<TRequest>(ParsePayload(payload, options.Payload), options.AnyLetterCase);
    }
}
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
                else
                    return handler(context, detail::ReadPayload<TRequest>(payload, options));
            };
            using Answer = decltype(answer());
            static_assert(std::is_same_v<Answer, TResponse>,
                          "a handler answers the descriptor's response record");
            if constexpr (std::is_same_v<Answer, NoPayload>) {
                answer();
                return std::nullopt;
            } else if constexpr (std::is_same_v<Answer, PlainText>) {
                return answer().Text;
            } else if constexpr (detail::WritesItself<Answer>) {
                return answer().ToPayload();
            } else {
                return json::ToJson(answer());
            }
        });
}

}  // namespace gorvane::gameserver::embedded
