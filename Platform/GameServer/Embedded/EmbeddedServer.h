#pragma once
// An in-process game server behind the client's transport: accounts and
// sessions, storage with permissions, leaderboards and tournaments,
// notifications, friends, chat channels, matches with scripted match
// handlers, a matchmaker, RPC handlers registered by id, and the realtime
// socket. It enforces what a real server enforces (credentials, session
// expiry, storage permissions, ownership) and answers through the same wire
// format a network server would.
//
// Threading: requests are answered on the main thread (the answer reaches the
// client at a later frame); socket answers and pushes are delivered by each
// connection's own receive thread. Every entry point takes the server's lock,
// so handlers may call back into the server.
//
// Typical set-up (the composition root):
//   auto server = EmbeddedServer::Create();
//   server->LoadWorld(dataFolder / "ServerWorld" / "Default.json");
//   AuthenticationRpcs::Install(*server);            // and the Server library's other areas
//   locator.Register<ITransportFactory>(server->TransportFactory());
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/GameServer/Embedded/MatchStrand.h"
#include "Platform/GameServer/Embedded/WorldStore.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/GameServer/Wire.h"

namespace gorvane::gameserver::embedded {

struct ServerOptions {
    // The key clients present with authentications; a world's settings may set it.
    std::string ServerKey;
    std::int64_t AuthTokenLifetimeSeconds = 2 * 60 * 60;
    std::int64_t RefreshTokenLifetimeSeconds = 7 * 24 * 60 * 60;
    // Password hashing cost (libsodium's interactive limits by default).
    unsigned long long PasswordOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t PasswordMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
};

// Faults a test switches on to see the client's failure paths.
struct FaultMode {
    // Every request fails with TransportException and every socket connect
    // with SocketException; switching it on also closes every open socket.
    bool Unreachable = false;
    // Socket connects get no answer, so the client's connect timeout fires.
    bool HangSocketConnect = false;
    // Answers (requests, connects and socket traffic) arrive this many frames later.
    int AnswerDelayFrames = 0;
};

// A clock for tests, shared by the server and the session clock.
class ManualClock {
public:
    explicit ManualClock(std::int64_t startUnixMilliseconds = 1'700'000'000'000);
    std::int64_t NowMilliseconds() const;
    std::int64_t NowSeconds() const { return NowMilliseconds() / 1000; }
    void AdvanceSeconds(double seconds);
    // For EmbeddedServer::SetClock.
    std::function<std::int64_t()> Milliseconds() const;
    // For SetSessionClock.
    std::function<std::int64_t()> Seconds() const;

private:
    std::shared_ptr<std::atomic<std::int64_t>> _now;
};

class EmbeddedServer;

// What an RPC handler knows of its caller.
struct RpcContext {
    std::string UserId;
    std::string Username;
    Variables Vars;  // the session's variables
    std::int64_t SessionExpiry = 0;
    bool FromSocket = false;
    std::string SessionId;  // the socket connection's id (socket RPCs)
    EmbeddedServer* Server = nullptr;
};

// Answers one RPC: the payload text ("" when none was sent) to the answer's
// payload text, or none. Throw ApiResponseException to answer with an error
// (for instance ErrorKind::InvalidArgument); other exceptions answer 500.
// Handlers reach the server through RpcContext::Server; one that kept a
// shared_ptr to the server would keep it alive for ever.
using RpcHandler = std::function<std::optional<std::string>(const RpcContext& context,
                                                            const std::string& payload)>;

class MatchContext;

// A scripted match: the server runs one instance per authoritative match, on the match's strand
// (MatchStrand.h): inline, on the main thread with the server's lock held. A failure of OnJoin
// or OnLeave is logged; a failure of OnState answers the sender with an error (on a pooled
// strand, where the answer has gone already, it is logged).
class IMatchHandler {
public:
    virtual ~IMatchHandler() = default;
    virtual void OnJoin(MatchContext& match, const UserPresence& presence) {}
    virtual void OnLeave(MatchContext& match, const UserPresence& presence) {}
    // A player's match-state message; `state.UserPresence` is the sender.
    virtual void OnState(MatchContext& match, const MatchState& state) = 0;
    // A signal from server code (a timer, a tool) through EmbeddedServer::SignalMatch; gives
    // the answer text. A handler must not end its own match from here (post it instead).
    virtual std::string OnSignal(MatchContext& match, const std::string& data) { return {}; }
};

using MatchHandlerFactory =
    std::function<std::unique_ptr<IMatchHandler>(const std::map<std::string, std::string>& params)>;

// The handle a match handler acts through.
class MatchContext {
public:
    virtual ~MatchContext() = default;
    virtual const std::string& MatchId() const = 0;
    virtual std::vector<UserPresence> Presences() const = 0;
    // Sends a match-state message to `to` (everyone when empty); `sender` none: the server.
    virtual void Broadcast(std::int64_t opCode, const std::string& state,
                           const std::vector<UserPresence>& to = {},
                           std::optional<UserPresence> sender = std::nullopt) = 0;
    virtual void SetLabel(std::string label) = 0;
    virtual EmbeddedServer& Server() = 0;
    // The match's strand: its timers, its clock, and work for after the running callback.
    virtual IMatchStrand& Strand() = 0;
    // Hands `data` to the handler's OnSignal `seconds` later (unscaled) on its strand, unless
    // the match has ended by then.
    virtual void SignalLater(double seconds, std::string data) = 0;
};

struct MatchmakerEntry {
    std::string Ticket;
    UserPresence Presence;
    std::string Query;
    int MinCount = 2;
    int MaxCount = 2;
    std::optional<int> CountMultiple;
    std::map<std::string, std::string> StringProperties;
    std::map<std::string, double> NumericProperties;
};

// Groups waiting tickets (oldest first) into matches. The default groups
// tickets with the same query, of different users, once the first ticket's
// minimum count is reached, up to its maximum count.
using MatchmakerPairing = std::function<std::vector<std::vector<MatchmakerEntry>>(
    const std::vector<MatchmakerEntry>& waiting)>;
// Makes the match a group plays and gives its id; empty makes a relayed match.
using MatchmakerMatchedHook =
    std::function<std::string(EmbeddedServer& server, const std::vector<MatchmakerEntry>& group)>;
// Derives the account key of a custom id (the default: a digest of the whole
// id, so no custom id is kept); throw ApiResponseException to refuse the id.
// Account.CustomId answers this key.
using CustomIdResolver = std::function<std::string(const std::string& customId)>;
// Validates a purchase receipt; throw ApiResponseException to refuse it.
using PurchaseValidator = std::function<std::vector<ValidatedPurchase>(
    EmbeddedServer& server, const std::string& userId, const std::string& receipt)>;

enum class LeaderboardOperator { Best, Set, Increment };

// An account made by the server side (the world file, handlers, tests).
struct NewAccount {
    std::string UserId;  // empty: a new random id
    std::string Username;
    std::string DisplayName;
    std::string AvatarUrl;
    std::string Email;
    std::string Password;  // hashed at once; never kept
    std::vector<std::string> DeviceIds;
    std::string CustomId;
    std::string Wallet = "{}";
    std::string Metadata = "{}";
};

class EmbeddedServer : public std::enable_shared_from_this<EmbeddedServer> {
public:
    static std::shared_ptr<EmbeddedServer> Create(ServerOptions options = {});
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // ---- world and settings ----
    // Loads a world file and the seed files of the folder beside it that has
    // its name (Default.json, then Default/*.json in name order). Throws
    // std::runtime_error naming the file when one cannot be read.
    void LoadWorld(const std::filesystem::path& file);
    // A text setting of the world file's "settings" ("" when absent).
    std::string Setting(const std::string& name) const;
    // Sets a text setting as a world file's "settings" would.
    void SetSetting(const std::string& name, std::string value);
    std::string ServerKey() const;
    // Keeps the world in `store` from now on: replays what the store holds over the world in
    // memory (call it once the world file is loaded and the features are installed), then
    // commits the changes of each request, socket message and server-side call in one commit
    // before its answer goes out. A request whose changes the store could not keep is answered
    // 500 (the changes stay in memory and go with the next commit). Throws std::runtime_error
    // when the store cannot be read.
    void UseWorldStore(std::shared_ptr<IWorldStore> store);

    // ---- plugging in ----
    std::shared_ptr<ITransport> Transport();
    std::shared_ptr<ITransportFactory> TransportFactory();
    // A realtime channel for a socket hosted on a port: its traffic reaches its callbacks on
    // the thread the server sends on (the main thread), with no receive thread of its own.
    std::shared_ptr<IRealtimeChannel> NewHostedChannel();
    void SetFaults(FaultMode faults);
    FaultMode Faults() const;
    // The server's clock in milliseconds since 1970-01-01 UTC (the system clock by default).
    void SetClock(std::function<std::int64_t()> unixMilliseconds);
    std::int64_t NowMilliseconds() const;

    void RegisterRpc(std::string id, RpcHandler handler);
    bool HasRpc(const std::string& id) const;
    void RegisterMatchHandler(std::string name, MatchHandlerFactory factory);
    void SetMatchmakerPairing(MatchmakerPairing pairing);
    void SetMatchmakerMatchedHook(MatchmakerMatchedHook hook);
    void SetCustomIdResolver(CustomIdResolver resolver);
    void SetPurchaseValidator(PurchaseValidator validator);
    // The only collections a client's storage.write and storage.delete may change; any other is
    // refused with 403 and only the server's own code writes it. Until this is called, a client
    // may write every collection (within the objects' permissions).
    void SetClientWritableCollections(std::set<std::string> collections);
    // Where the authoritative matches made from now on run their handlers (inline by default).
    void UseMatchExecutor(std::shared_ptr<IMatchExecutor> executor);
    // Runs `work` with the server's lock held: the calls it makes see one state and commit
    // together (a handler on a pooled strand reads and writes its players' records so).
    void Atomically(const std::function<void()>& work);

    // ---- server-side data: no permission checks ----
    std::string AddAccount(const NewAccount& account);
    std::optional<Account> FindAccount(const std::string& userId) const;
    std::optional<std::string> FindUserIdByUsername(const std::string& username) const;
    void SetWallet(const std::string& userId, const std::string& walletJson);
    void SetMetadata(const std::string& userId, const std::string& metadataJson);
    void SetDisplayName(const std::string& userId, const std::string& displayName);

    // Writes an object of `ownerId` (kSystemUserId for catalogue objects) and gives its version.
    std::string WriteStorage(const std::string& ownerId, const WriteStorageObject& object);
    std::optional<StorageObject> ReadStorage(const std::string& collection, const std::string& key,
                                             const std::string& ownerId) const;
    std::vector<StorageObject> ListStorage(const std::string& collection,
                                           const std::string& ownerId) const;
    bool DeleteStorage(const std::string& collection, const std::string& key,
                       const std::string& ownerId);

    void CreateLeaderboard(const std::string& id, bool ascending = false,
                           LeaderboardOperator op = LeaderboardOperator::Best);
    void WriteLeaderboardRecord(const std::string& leaderboardId, const std::string& ownerId,
                                const std::string& username, std::int64_t score,
                                std::int64_t subscore = 0, const std::string& metadata = "{}");
    // `definition.SortOrder` 1 sorts ascending.
    void CreateTournament(const Tournament& definition,
                          LeaderboardOperator op = LeaderboardOperator::Best);
    void WriteTournamentRecord(const std::string& tournamentId, const std::string& ownerId,
                               const std::string& username, std::int64_t score,
                               std::int64_t subscore = 0, const std::string& metadata = "{}");

    // Stores the notification (when persistent) and pushes it live to the
    // user's open sockets. Gives its id.
    std::string SendNotification(const std::string& userId, const std::string& subject,
                                 const std::string& contentJson, int code,
                                 const std::string& senderId = {}, bool persistent = true);

    // ---- friends, chat history and user search (ServerSocial.cpp) ----
    // Sets the friendship of two users: `accepted` makes them friends on both sides, else
    // `fromId` has an open request to `toId` (sent on one side, received on the other). No
    // notification is sent. Unknown users or a user with itself: std::invalid_argument.
    void SetFriendship(const std::string& fromId, const std::string& toId, bool accepted);
    // Appends a persisted message of `senderId` to the direct channel of the two users and
    // delivers it to the channel's members online; gives the channel id.
    std::string AddDirectMessage(const std::string& senderId, const std::string& otherId,
                                 const std::string& contentJson);
    // Users whose user name or display name holds `text` (ASCII letters ignoring case), in
    // user-name order, at most `limit`; none for an empty text.
    std::vector<User> SearchUsers(const std::string& text, std::size_t limit) const;

    // An authoritative match run by the handler registered as `handlerName`.
    std::string CreateMatch(const std::string& handlerName,
                            const std::map<std::string, std::string>& params = {});
    // A match that relays every player's messages to the other players.
    std::string CreateRelayedMatch();
    void EndMatch(const std::string& matchId);
    bool MatchExists(const std::string& matchId) const;
    // Hands `data` to the handler of an authoritative match (IMatchHandler::OnSignal) and gives
    // its answer; none when there is no such match. Inline, with the server's lock held; on a
    // pooled strand, from the strand's own work (its timers) without it, and from anywhere else
    // the signal is posted to the strand and the answer is "".
    std::optional<std::string> SignalMatch(const std::string& matchId, const std::string& data);

    void SendStreamState(const std::string& userId, const StreamState& state);
    void SendStreamPresence(const std::string& userId, const StreamPresenceEvent& event);

    // Closes every open socket of the user (their Closed notice runs).
    void DisconnectUser(const std::string& userId,
                        const std::string& reason = "closed by the server");
    // Users that appear online on a socket.
    int OnlineUserCount() const;
    std::size_t ConnectionCount() const;
    // For tests: waits (at most `timeout`) until every socket's receive thread
    // has delivered everything the server sent so far. Call on the main thread.
    bool WaitForDelivery(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // ---- the embedded transport's entry points ----
    TransportResponse Handle(const TransportRequest& request);
    // Answers `request` through `answer` on the main thread: at once, except an e-mail sign-in,
    // whose password is hashed or checked on the server's worker thread first while the server
    // serves other requests, and which is answered at a later frame (503 when the server went
    // meanwhile). Main thread of a running world.
    void HandleAsync(TransportRequest request, std::function<void(TransportResponse)> answer);

    struct State;

private:
    explicit EmbeddedServer(ServerOptions options);
    friend class EmbeddedChannel;
    std::unique_ptr<State> _state;
};

}  // namespace gorvane::gameserver::embedded
