/*
 * Turns typed calls into single JSON requests, and the answers back into records or exceptions. A
 * method packs its arguments into a JSON object and hands it, with an operation name, to
 * SendWithKey (signing in and refreshing) or SendWithSession (the other requests), which attach
 * the credential. Both lead to Send, which checks the token, applies the timeout and gives the
 * answer to ReadAnswer. That throws for a server error or an unusable body; otherwise Decode or
 * DecodeSession converts the object where a result is wanted.
 */
#include "Platform/GameServer/Client.h"

#include <stdexcept>

#include "Platform/GameServer/Detail/Timeout.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Wire.h"

namespace gorvane::gameserver {

std::string Endpoint::ToString() const {
    return Scheme + "://" + Host + ":" + std::to_string(Port) + " (server key " +
           MaskSecret(ServerKey) + ")";
}

namespace {

// Compact text, with non-ASCII left as UTF-8. Under the replace handler, bytes that are not valid
// UTF-8, say in a username, become U+FFFD; the default handler would throw and the request would
// fail.
std::string Dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The reference points into the caller's session, so it is good only while that session is held. A
// null session throws here, before anything is sent.
const ISession& Require(const SessionPtr& session) {
    if (!session)
        throw std::invalid_argument("The call needs a session");
    return *session;
}

// The answer's JSON, or the failure it stands for.
Json ReadAnswer(const TransportResponse& response) {
    Json body;
    // A parse failure is only noted here, because a status of 400 or more decides first: a 502
    // with an HTML page must become an ApiResponseException, not a malformed answer.
    bool parsed = true;
    try {
        body = Json::parse(response.Body);
    } catch (const Json::exception&) {
        parsed = false;
    }
    if (response.StatusCode >= 400) {
        if (parsed && body.is_object()) {
            if (auto error = body.find("Error"); error != body.end() && error->is_object()) {
                // Absent fields get defaults. Status 404 with {"Error":{"Code":5}} throws with
                // status 404, code 5 and the message "Server error 404". Without Code the code is
                // 2, the same as when there is no Error object at all.
                const int code = error->value("Code", 2);
                std::string message = error->value("Message", std::string());
                if (message.empty())
                    message = "Server error " + std::to_string(response.StatusCode);
                throw ApiResponseException(response.StatusCode, code, message);
            }
        }
        throw ApiResponseException(response.StatusCode, 2,
                                   "Server error " + std::to_string(response.StatusCode));
    }
    // An answer below 400 must be a JSON object even for operations whose result is dropped, so an
    // empty body or an array fails here. Callers can then use value() on the body, which throws on
    // other types.
    if (!parsed || !body.is_object())
        throw TransportException("Malformed answer from the game server");
    return body;
}

// Reports a missing or mistyped field as a TransportException, so callers need not know the JSON
// library's exceptions. Only Json::exception is converted; other exceptions pass through.
template <class T>
T Decode(const Json& body) {
    try {
        return body.get<T>();
    } catch (const Json::exception& error) {
        throw TransportException(std::string("Malformed answer from the game server: ") +
                                 error.what());
    }
}

// Only Token is required: a missing RefreshToken becomes an empty string and a missing Created
// becomes false. The catch is wider than Decode's, so it also covers a standard exception from the
// Session constructor.
SessionPtr DecodeSession(const Json& body) {
    try {
        return std::make_shared<Session>(body.at("Token").get<std::string>(),
                                         body.value("RefreshToken", std::string()),
                                         body.value("Created", false));
    } catch (const std::exception&) {
        throw TransportException("Malformed session in the game server's answer");
    }
}

// The coroutine methods take their arguments by value so that the frame keeps them while
// suspended; a reference to a caller's temporary could dangle after the first co_await. They read
// members only before their co_await, so the code after it does not depend on the client.
class Client final : public IClient, public std::enable_shared_from_this<Client> {
public:
    Client(Endpoint endpoint, std::shared_ptr<ITransport> transport)
        : _endpoint(std::move(endpoint)), _transport(std::move(transport)) {}

    const std::string& Scheme() const override { return _endpoint.Scheme; }
    const std::string& Host() const override { return _endpoint.Host; }
    int Port() const override { return _endpoint.Port; }
    const std::string& ServerKey() const override { return _endpoint.ServerKey; }
    double Timeout() const override { return _timeout; }
    // Stored without a range check. Send reads it for each request, so a change affects later
    // requests, not those already waiting.
    void SetTimeout(double seconds) override { _timeout = seconds; }
    std::string ToString() const override { return "Client(" + _endpoint.ToString() + ")"; }

    // Device and custom sign-in build the same body; only the operation name tells them apart. An
    // empty username is sent as an empty string, not left out.
    tasks::Task<SessionPtr> AuthenticateDeviceAsync(std::string id, std::string username,
                                                    bool create, Variables vars,
                                                    tasks::CancellationToken token) override {
        Json request = Json{{"Id", id}, {"Username", username}, {"Create", create}, {"Vars", vars}};
        Json body = co_await SendWithKey(ops::kAuthenticateDevice, std::move(request), token);
        co_return DecodeSession(body);
    }

    tasks::Task<SessionPtr> AuthenticateEmailAsync(std::string email, std::string password,
                                                   std::string username, bool create,
                                                   Variables vars,
                                                   tasks::CancellationToken token) override {
        Json request = Json{{"Email", email},
                            {"Password", password},
                            {"Username", username},
                            {"Create", create},
                            {"Vars", vars}};
        Json body = co_await SendWithKey(ops::kAuthenticateEmail, std::move(request), token);
        co_return DecodeSession(body);
    }

    tasks::Task<SessionPtr> AuthenticateCustomAsync(std::string id, std::string username,
                                                    bool create, Variables vars,
                                                    tasks::CancellationToken token) override {
        Json request = Json{{"Id", id}, {"Username", username}, {"Create", create}, {"Vars", vars}};
        Json body = co_await SendWithKey(ops::kAuthenticateCustom, std::move(request), token);
        co_return DecodeSession(body);
    }

    // The credential is the server key, not the old session's auth token; the refresh token
    // travels in the body, unchecked even when empty. The old session object stays as it was, so
    // the caller must switch to the returned one.
    tasks::Task<SessionPtr> SessionRefreshAsync(SessionPtr session, Variables vars,
                                                tasks::CancellationToken token) override {
        const std::string refreshToken = Require(session).RefreshToken();
        Json request = Json{{"RefreshToken", refreshToken}, {"Vars", vars}};
        Json body = co_await SendWithKey(ops::kSessionRefresh, std::move(request), token);
        co_return DecodeSession(body);
    }

    tasks::Task<Account> GetAccountAsync(SessionPtr session,
                                         tasks::CancellationToken token) override {
        Json body = co_await SendWithSession(session, ops::kAccountGet, Json::object(), token);
        co_return Decode<Account>(body);
    }

    tasks::Task<void> UpdateAccountAsync(SessionPtr session, AccountUpdate update,
                                         tasks::CancellationToken token) override {
        // Parentheses, not braces: Json{update} can be read as a list and yield a one-element
        // array instead of the object.
        Json request = Json(update);
        // The answer's content is dropped, but the await must stay: it is what brings a server
        // error or timeout to the caller.
        co_await SendWithSession(session, ops::kAccountUpdate, std::move(request), token);
    }

    tasks::Task<ApiRpc> RpcAsync(SessionPtr session, std::string id,
                                 std::optional<std::string> payload,
                                 tasks::CancellationToken token) override {
        // The payload is text inside the request, not nested JSON: a payload of {"a":1} goes out
        // as the string "{\"a\":1}". With no payload the key is still present.
        Json request = Json{{"Id", id}, {"Payload", payload}};
        Json body = co_await SendWithSession(session, ops::kRpc, std::move(request), token);
        co_return Decode<ApiRpc>(body);
    }

    // Sends one request for one page and does not loop. limit and cursor go out as given, with no
    // range check, as in the other listing methods.
    tasks::Task<StorageObjectList> ListStorageObjectsAsync(
        SessionPtr session, std::string collection, std::string userId, int limit,
        std::string cursor, tasks::CancellationToken token) override {
        Json request = Json{
            {"Collection", collection}, {"UserId", userId}, {"Limit", limit}, {"Cursor", cursor}};
        Json body = co_await SendWithSession(session, ops::kStorageList, std::move(request), token);
        co_return Decode<StorageObjectList>(body);
    }

    tasks::Task<std::vector<StorageObject>> ReadStorageObjectsAsync(
        SessionPtr session, std::vector<StorageObjectId> ids,
        tasks::CancellationToken token) override {
        Json request = Json{{"ObjectIds", ids}};
        Json body = co_await SendWithSession(session, ops::kStorageRead, std::move(request), token);
        // A missing Objects key gives an empty vector, while a value of the wrong type fails in
        // Decode. Objects can be left out, so don't match results to ids by position.
        co_return Decode<std::vector<StorageObject>>(body.value("Objects", Json::array()));
    }

    tasks::Task<std::vector<StorageObjectAck>> WriteStorageObjectsAsync(
        SessionPtr session, std::vector<WriteStorageObject> objects,
        tasks::CancellationToken token) override {
        Json request = Json{{"Objects", objects}};
        Json body =
            co_await SendWithSession(session, ops::kStorageWrite, std::move(request), token);
        // The number of acks isn't compared with the number of objects, and an answer without Acks
        // succeeds with an empty vector. Check the size before pairing them.
        co_return Decode<std::vector<StorageObjectAck>>(body.value("Acks", Json::array()));
    }

    tasks::Task<void> DeleteStorageObjectsAsync(SessionPtr session,
                                                std::vector<StorageObjectId> ids,
                                                tasks::CancellationToken token) override {
        Json request = Json{{"ObjectIds", ids}};
        co_await SendWithSession(session, ops::kStorageDelete, std::move(request), token);
    }

    tasks::Task<LeaderboardRecordList> ListLeaderboardRecordsAsync(
        SessionPtr session, std::string leaderboardId, std::vector<std::string> ownerIds,
        std::optional<std::int64_t> expiry, int limit, std::string cursor,
        tasks::CancellationToken token) override {
        // Unset filters keep their keys: with no owners OwnerIds is an empty array, and Expiry is
        // there whether or not an expiry is given.
        Json request = Json{{"LeaderboardId", leaderboardId},
                            {"OwnerIds", ownerIds},
                            {"Expiry", expiry},
                            {"Limit", limit},
                            {"Cursor", cursor}};
        Json body =
            co_await SendWithSession(session, ops::kLeaderboardList, std::move(request), token);
        co_return Decode<LeaderboardRecordList>(body);
    }

    // Takes one owner, hence OwnerId and not the OwnerIds list of the plain listing, and has no
    // cursor to page onward with.
    tasks::Task<LeaderboardRecordList> ListLeaderboardRecordsAroundOwnerAsync(
        SessionPtr session, std::string leaderboardId, std::string ownerId,
        std::optional<std::int64_t> expiry, int limit, tasks::CancellationToken token) override {
        Json request = Json{{"LeaderboardId", leaderboardId},
                            {"OwnerId", ownerId},
                            {"Expiry", expiry},
                            {"Limit", limit}};
        Json body =
            co_await SendWithSession(session, ops::kLeaderboardAround, std::move(request), token);
        co_return Decode<LeaderboardRecordList>(body);
    }

    // The category bounds and times go out as given; a start above its end is neither caught nor
    // swapped here.
    tasks::Task<TournamentList> ListTournamentsAsync(SessionPtr session, int categoryStart,
                                                     int categoryEnd,
                                                     std::optional<std::int64_t> startTime,
                                                     std::optional<std::int64_t> endTime, int limit,
                                                     std::string cursor,
                                                     tasks::CancellationToken token) override {
        Json request = Json{{"CategoryStart", categoryStart},
                            {"CategoryEnd", categoryEnd},
                            {"StartTime", startTime},
                            {"EndTime", endTime},
                            {"Limit", limit},
                            {"Cursor", cursor}};
        Json body =
            co_await SendWithSession(session, ops::kTournamentList, std::move(request), token);
        co_return Decode<TournamentList>(body);
    }

    tasks::Task<TournamentRecordList> ListTournamentRecordsAsync(
        SessionPtr session, std::string tournamentId, std::vector<std::string> ownerIds,
        std::optional<std::int64_t> expiry, int limit, std::string cursor,
        tasks::CancellationToken token) override {
        Json request = Json{{"TournamentId", tournamentId},
                            {"OwnerIds", ownerIds},
                            {"Expiry", expiry},
                            {"Limit", limit},
                            {"Cursor", cursor}};
        Json body =
            co_await SendWithSession(session, ops::kTournamentRecords, std::move(request), token);
        co_return Decode<TournamentRecordList>(body);
    }

    tasks::Task<TournamentRecordList> ListTournamentRecordsAroundOwnerAsync(
        SessionPtr session, std::string tournamentId, std::string ownerId,
        std::optional<std::int64_t> expiry, int limit, tasks::CancellationToken token) override {
        Json request = Json{{"TournamentId", tournamentId},
                            {"OwnerId", ownerId},
                            {"Expiry", expiry},
                            {"Limit", limit}};
        Json body =
            co_await SendWithSession(session, ops::kTournamentAround, std::move(request), token);
        co_return Decode<TournamentRecordList>(body);
    }

    tasks::Task<NotificationList> ListNotificationsAsync(SessionPtr session, int limit,
                                                         std::string cacheableCursor,
                                                         tasks::CancellationToken token) override {
        // The cursor's key is CacheableCursor, unlike the Cursor of the other paged listings. An
        // empty one is sent as an empty string.
        Json request = Json{{"Limit", limit}, {"CacheableCursor", cacheableCursor}};
        Json body =
            co_await SendWithSession(session, ops::kNotificationList, std::move(request), token);
        co_return Decode<NotificationList>(body);
    }

    tasks::Task<void> DeleteNotificationsAsync(SessionPtr session, std::vector<std::string> ids,
                                               tasks::CancellationToken token) override {
        Json request = Json{{"Ids", ids}};
        co_await SendWithSession(session, ops::kNotificationDelete, std::move(request), token);
    }

    tasks::Task<FriendList> ListFriendsAsync(SessionPtr session, std::optional<FriendState> state,
                                             int limit, std::string cursor,
                                             tasks::CancellationToken token) override {
        // The enum goes out as its underlying number, so renumbering FriendState would change the
        // request. No state gives null, which can't be mistaken for a state numbered 0.
        Json stateJson = state ? Json(static_cast<int>(*state)) : Json(nullptr);
        Json request = Json{{"State", stateJson}, {"Limit", limit}, {"Cursor", cursor}};
        Json body = co_await SendWithSession(session, ops::kFriendList, std::move(request), token);
        co_return Decode<FriendList>(body);
    }

    tasks::Task<void> AddFriendsAsync(SessionPtr session, std::vector<std::string> ids,
                                      std::vector<std::string> usernames,
                                      tasks::CancellationToken token) override {
        // Both lists are sent even when empty: one id and no names gives
        // {"Ids":["u1"],"Usernames":[]}. The caller gets one outcome for the whole batch.
        Json request = Json{{"Ids", ids}, {"Usernames", usernames}};
        co_await SendWithSession(session, ops::kFriendAdd, std::move(request), token);
    }

    tasks::Task<void> DeleteFriendsAsync(SessionPtr session, std::vector<std::string> ids,
                                         std::vector<std::string> usernames,
                                         tasks::CancellationToken token) override {
        Json request = Json{{"Ids", ids}, {"Usernames", usernames}};
        co_await SendWithSession(session, ops::kFriendDelete, std::move(request), token);
    }

    tasks::Task<std::vector<User>> GetUsersAsync(SessionPtr session, std::vector<std::string> ids,
                                                 std::vector<std::string> usernames,
                                                 tasks::CancellationToken token) override {
        Json request = Json{{"Ids", ids}, {"Usernames", usernames}};
        Json body = co_await SendWithSession(session, ops::kUserGet, std::move(request), token);
        co_return Decode<std::vector<User>>(body.value("Users", Json::array()));
    }

    tasks::Task<ChannelMessageList> ListChannelMessagesAsync(
        SessionPtr session, std::string channelId, int limit, bool forward, std::string cursor,
        tasks::CancellationToken token) override {
        Json request = Json{
            {"ChannelId", channelId}, {"Limit", limit}, {"Forward", forward}, {"Cursor", cursor}};
        Json body =
            co_await SendWithSession(session, ops::kChannelMessages, std::move(request), token);
        co_return Decode<ChannelMessageList>(body);
    }

    tasks::Task<ValidatePurchaseResponse> ValidatePurchaseGoogleAsync(
        SessionPtr session, std::string receipt, bool persist,
        tasks::CancellationToken token) override {
        // The receipt is carried as a string even if it is JSON itself, so its quotes are escaped
        // rather than its fields nested.
        Json request = Json{{"Receipt", receipt}, {"Persist", persist}};
        Json body = co_await SendWithSession(session, ops::kPurchaseValidateGoogle,
                                             std::move(request), token);
        co_return Decode<ValidatePurchaseResponse>(body);
    }

    std::shared_ptr<ISocket> NewSocket() override {
        return CreateSocket(_transport->NewRealtimeChannel(), _timeout);
    }

private:
    tasks::Task<Json> SendWithKey(std::string operation, Json body,
                                  tasks::CancellationToken token) {
        return Send(TransportRequest{std::move(operation), CredentialKind::ServerKey,
                                     _endpoint.ServerKey, Dump(body)},
                    std::move(token));
    }

    // Not a coroutine: the session reference is used only to build the request, and the calling
    // method's frame holds the session while it waits.
    tasks::Task<Json> SendWithSession(const SessionPtr& session, std::string operation, Json body,
                                      tasks::CancellationToken token) {
        // A null session throws before there is a task. Turning that into a failed task makes it
        // arrive like other failures, when the result is awaited.
        try {
            const std::string& authToken = Require(session).AuthToken();
            return Send(TransportRequest{std::move(operation), CredentialKind::Session, authToken,
                                         Dump(body)},
                        std::move(token));
        } catch (...) {
            return tasks::Task<Json>::FromException(std::current_exception());
        }
    }

    tasks::Task<Json> Send(TransportRequest request, tasks::CancellationToken token) {
        // Checked first, so a token that has already fired sends nothing.
        token.ThrowIfCancellationRequested();
        // SendAsync gets no token, so cancelling or timing out ends this wait but need not stop
        // the request: a write may still take effect on the server. The lambda makes a timeout
        // appear as a TransportException.
        TransportResponse response = co_await detail::WithTimeout(
            _transport->SendAsync(std::move(request)), _timeout, token,
            [] { return std::make_exception_ptr(TransportException("The request timed out")); });
        co_return ReadAnswer(response);
    }

    Endpoint _endpoint;
    std::shared_ptr<ITransport> _transport;
    double _timeout = 15;
};

}  // namespace

std::shared_ptr<IClient> CreateClient(Endpoint endpoint, std::shared_ptr<ITransport> transport) {
    // Checked here so that Send and NewSocket can use the transport without testing it; both
    // overloads pass through this check.
    if (!transport)
        throw std::invalid_argument("A client needs a transport");
    return std::make_shared<Client>(std::move(endpoint), std::move(transport));
}

std::shared_ptr<IClient> CreateClient(std::string scheme, std::string host, int port,
                                      std::string serverKey, ITransportFactory& factory) {
    Endpoint endpoint{std::move(scheme), std::move(host), port, std::move(serverKey)};
    // Create must run before endpoint is moved into the client, or the factory would see
    // moved-from strings. If it returns null, the overload called next throws.
    auto transport = factory.Create(endpoint);
    return CreateClient(std::move(endpoint), std::move(transport));
}

}  // namespace gorvane::gameserver
