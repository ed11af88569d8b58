#pragma once
// The game-server client: authentication, account, RPC, storage, leaderboards
// and tournaments, notifications, friends, users, chat history and purchase
// validation, each one request on the client's transport. Every operation is
// called on the main thread, returns a task that completes on the main thread,
// and fails with ApiResponseException (the server's error answer),
// TransportException (no answer: unreachable, timed out, malformed) or
// tasks::OperationCanceledException (its token fired).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

using SessionPtr = std::shared_ptr<ISession>;

class IClient {
public:
    virtual ~IClient() = default;

    virtual const std::string& Scheme() const = 0;
    virtual const std::string& Host() const = 0;
    virtual int Port() const = 0;
    virtual const std::string& ServerKey() const = 0;  // a secret: never log it
    // Seconds a request may take before it fails with TransportException (15 by default).
    virtual double Timeout() const = 0;
    virtual void SetTimeout(double seconds) = 0;
    // "Client(scheme://host:port)", the server key masked.
    virtual std::string ToString() const = 0;

    // ---- authentication (each gives a session) ----
    virtual tasks::Task<SessionPtr> AuthenticateDeviceAsync(
        std::string id, std::string username = {}, bool create = true, Variables vars = {},
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<SessionPtr> AuthenticateEmailAsync(std::string email, std::string password,
                                                           std::string username = {},
                                                           bool create = true, Variables vars = {},
                                                           tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<SessionPtr> AuthenticateCustomAsync(
        std::string id, std::string username = {}, bool create = true, Variables vars = {},
        tasks::CancellationToken token = {}) = 0;
    // A new session (new auth token) from the session's refresh token.
    virtual tasks::Task<SessionPtr> SessionRefreshAsync(SessionPtr session, Variables vars = {},
                                                        tasks::CancellationToken token = {}) = 0;

    // ---- account ----
    virtual tasks::Task<Account> GetAccountAsync(SessionPtr session,
                                                 tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<void> UpdateAccountAsync(SessionPtr session, AccountUpdate update,
                                                 tasks::CancellationToken token = {}) = 0;

    // ---- RPC: a payload text (none: empty) to the answer's payload text (or none) ----
    virtual tasks::Task<ApiRpc> RpcAsync(SessionPtr session, std::string id,
                                         std::optional<std::string> payload = std::nullopt,
                                         tasks::CancellationToken token = {}) = 0;

    // ---- storage ----
    // Objects of `collection` readable by the caller; `userId` empty lists
    // every owner's (public objects and the caller's own).
    virtual tasks::Task<StorageObjectList> ListStorageObjectsAsync(
        SessionPtr session, std::string collection, std::string userId = {}, int limit = 1,
        std::string cursor = {}, tasks::CancellationToken token = {}) = 0;
    // The named objects the caller may read; others (and missing ones) are left out.
    virtual tasks::Task<std::vector<StorageObject>> ReadStorageObjectsAsync(
        SessionPtr session, std::vector<StorageObjectId> ids,
        tasks::CancellationToken token = {}) = 0;
    // Writes the caller's own objects, all or none.
    virtual tasks::Task<std::vector<StorageObjectAck>> WriteStorageObjectsAsync(
        SessionPtr session, std::vector<WriteStorageObject> objects,
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<void> DeleteStorageObjectsAsync(SessionPtr session,
                                                        std::vector<StorageObjectId> ids,
                                                        tasks::CancellationToken token = {}) = 0;

    // ---- leaderboards and tournaments ----
    virtual tasks::Task<LeaderboardRecordList> ListLeaderboardRecordsAsync(
        SessionPtr session, std::string leaderboardId, std::vector<std::string> ownerIds = {},
        std::optional<std::int64_t> expiry = std::nullopt, int limit = 1, std::string cursor = {},
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<LeaderboardRecordList> ListLeaderboardRecordsAroundOwnerAsync(
        SessionPtr session, std::string leaderboardId, std::string ownerId,
        std::optional<std::int64_t> expiry = std::nullopt, int limit = 1,
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<TournamentList> ListTournamentsAsync(
        SessionPtr session, int categoryStart, int categoryEnd,
        std::optional<std::int64_t> startTime = std::nullopt,
        std::optional<std::int64_t> endTime = std::nullopt, int limit = 1, std::string cursor = {},
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<TournamentRecordList> ListTournamentRecordsAsync(
        SessionPtr session, std::string tournamentId, std::vector<std::string> ownerIds = {},
        std::optional<std::int64_t> expiry = std::nullopt, int limit = 1, std::string cursor = {},
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<TournamentRecordList> ListTournamentRecordsAroundOwnerAsync(
        SessionPtr session, std::string tournamentId, std::string ownerId,
        std::optional<std::int64_t> expiry = std::nullopt, int limit = 1,
        tasks::CancellationToken token = {}) = 0;

    // ---- notifications ----
    // Oldest first; the page's cacheable cursor lists what comes after it.
    virtual tasks::Task<NotificationList> ListNotificationsAsync(
        SessionPtr session, int limit = 1, std::string cacheableCursor = {},
        tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<void> DeleteNotificationsAsync(SessionPtr session,
                                                       std::vector<std::string> ids,
                                                       tasks::CancellationToken token = {}) = 0;

    // ---- friends and users ----
    virtual tasks::Task<FriendList> ListFriendsAsync(
        SessionPtr session, std::optional<FriendState> state = std::nullopt, int limit = 1,
        std::string cursor = {}, tasks::CancellationToken token = {}) = 0;
    // Sends friend requests, or accepts requests the named users sent.
    virtual tasks::Task<void> AddFriendsAsync(SessionPtr session, std::vector<std::string> ids,
                                              std::vector<std::string> usernames = {},
                                              tasks::CancellationToken token = {}) = 0;
    // Removes friends, or refuses or withdraws requests.
    virtual tasks::Task<void> DeleteFriendsAsync(SessionPtr session, std::vector<std::string> ids,
                                                 std::vector<std::string> usernames = {},
                                                 tasks::CancellationToken token = {}) = 0;
    virtual tasks::Task<std::vector<User>> GetUsersAsync(SessionPtr session,
                                                         std::vector<std::string> ids,
                                                         std::vector<std::string> usernames = {},
                                                         tasks::CancellationToken token = {}) = 0;

    // ---- chat history ----
    virtual tasks::Task<ChannelMessageList> ListChannelMessagesAsync(
        SessionPtr session, std::string channelId, int limit = 1, bool forward = true,
        std::string cursor = {}, tasks::CancellationToken token = {}) = 0;

    // ---- purchases ----
    virtual tasks::Task<ValidatePurchaseResponse> ValidatePurchaseGoogleAsync(
        SessionPtr session, std::string receipt, bool persist = true,
        tasks::CancellationToken token = {}) = 0;

    // ---- realtime ----
    // A new, unconnected socket on this client's transport.
    virtual std::shared_ptr<ISocket> NewSocket() = 0;
};

// A client of the endpoint on `transport`.
std::shared_ptr<IClient> CreateClient(Endpoint endpoint, std::shared_ptr<ITransport> transport);
// A client built from its settings, on the transport `factory` makes for them.
std::shared_ptr<IClient> CreateClient(std::string scheme, std::string host, int port,
                                      std::string serverKey, ITransportFactory& factory);

}  // namespace gorvane::gameserver
