/*
 * Carries the typed traffic between the player data service and the game server: a request or
 * value goes out as JSON text and the answer comes back as the caller's type. The bodies are
 * templates, so each source file that instantiates them must include them. They differ in how
 * failure reaches the caller: the RPC and write helpers turn a failed call into a report and a
 * normal completion, while the listing helper lets every exception through. All of them use the
 * instance's client and session, and none touches a cache, so storing results is left to the
 * caller.
 */
#pragma once
// The protocol helpers of UserDatabaseSystem. Included only by its own source files.
#include <stdexcept>
#include <utility>

#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Try.h"

namespace gorvane {

template <class TRequest, class TResponse>
tasks::Task<TResponse> UserDatabaseSystem::RpcCallAsync(gameserver::Rpc<TRequest, TResponse> rpc,
                                                        TRequest request) {
    // Held in a local because it is needed again after the suspension, for the log line.
    const std::string rpcId = rpc.IdText();
    tasks::Outcome<gameserver::ApiRpc> answer = co_await tasks::Try([&] {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        return _client->RpcAsync(_session, rpcId,
                                 gameserver::rpc::PayloadOf(request).value_or(std::string()));
    });
    if (!answer) {
        // The shared report receives only the error message, so this line is what ties a failure
        // to its RPC.
        log::Info(logtexts::PlayerDataRpcCall + rpcId);
        ErrorResponse(answer.Message(kUnknownError));
        co_return TResponse{};
    }
    // Outside the guard: an answer that does not read fails the operation, unreported.
    co_return gameserver::rpc::Read(rpc, *answer);
}

template <class T>
tasks::Task<std::vector<T>> UserDatabaseSystem::FetchDatabaseObjectsAsync(
    std::string collectionName, int /*limit*/) {
    if (!_client || !_session)
        throw std::runtime_error("There is no game-server session");
    std::vector<T> results;
    auto listing = _client->ListStorageObjectsAsync(_session, collectionName, _session->UserId(),
                                                    PageLimit, std::string());
    gameserver::StorageObjectList page = co_await listing;
    // Pages are followed until one arrives without a cursor: 250 objects in full pages take three
    // listings, of 100, 100 and 50. If a later page fails or a value does not read, the results
    // gathered so far are lost with the exception.
    while (true) {
        for (const auto& object : page.Objects)
            results.push_back(json::FromJson<T>(object.Value));
        if (page.Cursor.empty())
            break;
        // The cursor is taken out of the page first, because the page is overwritten by the next
        // answer.
        std::string cursor = std::move(page.Cursor);
        auto nextListing = _client->ListStorageObjectsAsync(_session, collectionName,
                                                            _session->UserId(), PageLimit, cursor);
        page = co_await nextListing;
    }
    co_return results;
}

template <class T>
tasks::Task<void> UserDatabaseSystem::WriteDatabaseObject(std::string collectionName,
                                                          std::string collectionKey, T value) {
    gameserver::WriteStorageObject object;
    object.Collection = std::move(collectionName);
    object.Key = std::move(collectionKey);
    // Serialised before the guard, so an exception here reaches the awaiting caller instead of the
    // error report.
    object.Value = json::ToJson(value);
    object.PermissionRead = gameserver::ReadPermission::OwnerRead;
    object.PermissionWrite = gameserver::WritePermission::OwnerWrite;
    const auto written = co_await tasks::Try([&] {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        std::vector<gameserver::WriteStorageObject> objects(1, std::move(object));
        return _client->WriteStorageObjectsAsync(_session, std::move(objects));
    });
    if (!written)
        ErrorResponse(written.Message(kUnknownError));
}

}  // namespace gorvane
