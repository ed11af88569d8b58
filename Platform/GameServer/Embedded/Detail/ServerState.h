#pragma once
// The embedded server's data and the operations behind its entry points.
// Everything here runs with State::mutex held.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Platform/GameServer/Embedded/Detail/ConnectionQueue.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/WorldStore.h"
#include "Platform/GameServer/Wire.h"

namespace gorvane::gameserver::embedded {

namespace detail {

struct AccountRecord {
    std::string userId;
    std::string username;
    std::string displayName;
    std::string avatarUrl;
    std::string langTag = "en";
    std::string location;
    std::string timezone;
    std::string metadata = "{}";
    std::string wallet = "{}";
    std::string email;  // lower case
    std::string passwordHash;
    // A seeded account's password until its first e-mail sign-in hashes it (worlds load
    // without paying for a hash per account).
    std::string unhashedPassword;
    std::vector<std::string> devices;
    std::string customKey;
    std::int64_t createMs = 0;
    std::int64_t updateMs = 0;
};

struct SessionRecord {
    std::string userId;
    std::string username;
    Variables vars;
    std::int64_t expiresAt = 0;  // seconds
};

// (collection, owner, key) of a stored object.
using StorageKey = std::tuple<std::string, std::string, std::string>;

// A stored object without its collection, owner and key, which are its key in State::storage.
struct StorageRecord {
    std::string value;  // JSON text
    std::string version;
    ReadPermission permissionRead = ReadPermission::OwnerRead;
    WritePermission permissionWrite = WritePermission::OwnerWrite;
    std::string createTime;
    std::string updateTime;

    StorageObject ObjectOf(const StorageKey& id) const;
    static StorageRecord Of(StorageObject object);
};

struct BoardRecord {
    std::string ownerId;
    std::string username;
    std::int64_t score = 0;
    std::int64_t subscore = 0;
    int numScore = 0;
    std::string metadata = "{}";
    std::int64_t createMs = 0;
    std::int64_t updateMs = 0;
};

struct Board {
    std::string id;
    bool ascending = false;
    LeaderboardOperator op = LeaderboardOperator::Best;
    std::map<std::string, BoardRecord> records;  // by owner
    std::optional<Tournament> tournament;
};

struct FriendEdge {
    FriendState state = FriendState::Friend;
    std::int64_t updateMs = 0;
    std::uint64_t seq = 0;
};

struct ChannelMember {
    bool persistence = false;
    bool hidden = false;
};

struct ChannelRecord {
    std::string id;
    ChannelType type = ChannelType::Room;
    std::string roomName;
    std::string userIdOne;
    std::string userIdTwo;
    std::map<std::string, ChannelMember> members;  // by connection id
};

struct ConnectionRecord {
    std::string id;
    std::string userId;
    std::string username;
    Variables vars;
    std::int64_t sessionExpiry = 0;
    std::string langTag;
    std::shared_ptr<ConnectionQueue> queue;
    std::optional<std::string> status;  // none: appears offline
    std::set<std::string> channels;
    std::set<std::string> matches;
    std::set<std::string> following;  // user ids
};

struct MatchRecord {
    std::string id;
    bool authoritative = false;
    std::string label;
    std::unique_ptr<IMatchHandler> handler;
    std::shared_ptr<IMatchStrand> strand;  // where the handler runs (authoritative matches)
    std::vector<std::pair<std::string, UserPresence>> presences;  // by connection id, join order
};

struct TicketRecord {
    MatchmakerEntry entry;
    std::string connectionId;
    std::uint64_t seq = 0;
};

// The caller of a request.
struct Caller {
    std::string userId;
    std::string username;
    Variables vars;
    std::int64_t expiresAt = 0;
};

// The records changed since the last commit to the world's store.
struct Journal {
    std::shared_ptr<IWorldStore> store;                     // none: the world lives in memory only
    std::set<std::pair<std::string, std::string>> changed;  // (kind, key)
    std::uint64_t committedSeq = 0;                         // nextSeq as last committed
    bool refused = false;  // the store refused a commit under the outermost lock held now
};

// The kinds of the world's records in its store.
namespace kinds {
inline constexpr const char* kAccount = "account";              // user id
inline constexpr const char* kSession = "session";              // digest of the auth token
inline constexpr const char* kRefresh = "refresh";              // digest of the refresh token
inline constexpr const char* kStorage = "storage";              // [collection, owner, key]
inline constexpr const char* kBoard = "board";                  // leaderboard or tournament id
inline constexpr const char* kRecord = "record";                // [board id, owner]
inline constexpr const char* kNotifications = "notifications";  // user id
inline constexpr const char* kFriends = "friends";              // user id
inline constexpr const char* kMessage = "message";              // [channel id, index]
inline constexpr const char* kPurchase = "purchase";            // transaction id
inline constexpr const char* kSignInSeeded = "signInSeeded";    // user id: its seeds were loaded
inline constexpr const char* kCounter = "counter";              // "seq"
}  // namespace kinds

// The key of a session in State::sessions and State::refreshes: a digest of the token, so that
// no token is kept.
std::string TokenDigest(const std::string& token);

// The password hashes and checks of one e-mail sign-in, worked out off the serving thread before
// the sign-in is handled. The texts are wiped when it ends.
struct PasswordWork {
    PasswordWork() = default;
    PasswordWork(PasswordWork&&) = default;
    PasswordWork& operator=(PasswordWork&&) = default;
    ~PasswordWork();
    void Run(unsigned long long opsLimit, std::size_t memLimit);

    struct Check {
        std::string hash;
        std::string password;
        bool matches = false;
    };
    std::vector<std::pair<std::string, std::string>> hashes;  // (password, its hash)
    std::vector<Check> checks;
};

class PasswordWorker;

// The close reason of a socket whose session expired.
inline constexpr const char* kSessionExpiredReason = "the session expired";

std::string EncodeCursor(const std::string& kind, std::uint64_t position);
// Throws InvalidArgument for a cursor that is not of `kind`; "" is position 0.
std::uint64_t DecodeCursor(const std::string& kind, const std::string& cursor);
// Throws InvalidArgument when `text` nests deeper than a peer's value may.
void RequireNesting(std::string_view text, const std::string& what);
// Throws InvalidArgument unless `text` is a JSON object of a bounded depth.
void RequireJsonObject(const std::string& text, const std::string& what);
int RequireLimit(const Json& body, int max);
std::string Dump(const Json& json);
// Makes every number in a request safe to read into any whole-number member: a float holding a
// whole value becomes that whole number; a float that no whole-number member could hold (not
// finite, past the 64-bit range, or a fraction past the 32-bit range) refuses the request.
void CheckNumbers(Json& request);
// The whole number `name` of `body` (`fallback` when it is missing or null); a value that is not
// a whole number in [min, max] refuses the request.
std::int64_t WholeNumber(const Json& body, const char* name, std::int64_t fallback,
                         std::int64_t min, std::int64_t max);
// `text` with ASCII capitals made small.
std::string Lower(std::string text);
// Whether two secrets are the same (compared in constant time; an empty one matches nothing).
bool SameSecret(const std::string& a, const std::string& b);
// a + b held at the 64-bit limits instead of overflowing.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);

}  // namespace detail

struct EmbeddedServer::State {
    explicit State(ServerOptions options) : options(std::move(options)) {}

    mutable std::recursive_mutex mutex;
    EmbeddedServer* self = nullptr;
    ServerOptions options;
    Json settings = Json::object();
    FaultMode faults;
    std::function<std::int64_t()> clock;

    std::map<std::string, RpcHandler> rpcs;
    std::map<std::string, MatchHandlerFactory> matchHandlers;
    MatchmakerPairing pairing;
    MatchmakerMatchedHook matchedHook;
    CustomIdResolver customIdResolver;
    PurchaseValidator purchaseValidator;
    std::optional<std::set<std::string>> clientWritable;  // none: every collection
    std::shared_ptr<IMatchExecutor> matchExecutor = InlineMatchExecutor();

    std::map<std::string, detail::AccountRecord> accounts;             // by user id
    std::map<std::string, std::string> usernames;                      // user name -> user id
    std::map<std::string, std::string> emails;                         // e-mail -> user id
    std::map<std::string, std::string> devices;                        // device id -> user id
    std::map<std::string, std::string> customIds;                      // custom key -> user id
    std::unordered_map<std::string, detail::SessionRecord> sessions;   // TokenDigest(auth) ->
    std::unordered_map<std::string, detail::SessionRecord> refreshes;  // TokenDigest(refresh) ->

    // (collection, owner, key) -> object
    std::map<detail::StorageKey, detail::StorageRecord> storage;
    std::map<std::string, detail::Board> boards;  // leaderboards and tournaments

    std::uint64_t nextSeq = 0;
    std::map<std::string, std::vector<std::pair<std::uint64_t, Notification>>> notifications;
    std::map<std::string, std::map<std::string, detail::FriendEdge>> friends;  // user -> other ->

    std::map<std::string, detail::ChannelRecord> channels;              // live channels
    std::map<std::string, std::vector<ChannelMessage>> channelHistory;  // persisted messages
    std::map<std::string, detail::ConnectionRecord> connections;
    std::map<std::string, std::set<std::string>> followers;  // followed user -> connection ids
    std::map<std::string, detail::MatchRecord> matches;
    std::map<std::string, detail::TicketRecord> tickets;
    std::map<std::string, ValidatedPurchase> purchases;          // by transaction id
    std::vector<std::weak_ptr<detail::ConnectionQueue>> queues;  // every connection's, for tests
    detail::Journal journal;
    int lockDepth = 0;                 // StateLock nesting
    std::int64_t lastExpirySweep = 0;  // server seconds of the last CloseExpiredConnections
    bool matchmakerDirty = false;      // a ticket came: match after the answer went out
    std::map<std::string, std::filesystem::path> signInSeeds;  // user id -> seed file

    // ---- world (ServerWorld.cpp) ----
    // Loads the user's sign-in seed file, once (at the user's first session).
    void LoadSignInSeeds(const std::string& userId);

    // ---- common ----
    std::int64_t NowMs() const;
    std::int64_t NowSeconds() const { return NowMs() / 1000; }
    std::string Now() const;  // record time text
    std::string HashPassword(const std::string& password) const;
    bool PasswordMatches(const std::string& hash, const std::string& password) const;
    // What an e-mail sign-in will hash or check (none for any other request).
    std::optional<detail::PasswordWork> PasswordWorkOf(const TransportRequest& request) const;
    const detail::PasswordWork* prepared = nullptr;  // the work done for the request handled now
    std::shared_ptr<detail::PasswordWorker> passwordWorker;

    // ---- the world's store (ServerPersistence.cpp) ----
    // Notes that the record `key` of `kind` changed (a no-op without a store).
    void Touch(const char* kind, std::string key);
    // Hands the changes noted since the last commit to the store in one commit; false (logged,
    // the changes kept for the next commit) when the store failed.
    bool CommitChanges() noexcept;
    // Applies the store's entries over the world in memory.
    void Replay(const std::vector<WorldEntry>& entries);

    // ---- requests (ServerCore.cpp) ----
    TransportResponse Handle(const TransportRequest& request);
    Json Dispatch(const std::string& op, const detail::Caller& caller, const Json& body);
    Json Authenticate(const std::string& op, const Json& body);
    Json IssueSession(const detail::AccountRecord& account, const Variables& vars, bool created);
    Json RefreshSession(const Json& body);
    detail::Caller Verify(const std::string& authToken) const;
    std::string AddAccount(const NewAccount& account);
    detail::AccountRecord& NewAccountRecord(std::string userId, std::string username);
    std::string UniqueUsername();
    User UserOf(const detail::AccountRecord& account) const;
    Account AccountOf(const detail::AccountRecord& account) const;
    void UpdateAccount(const detail::Caller& caller, const AccountUpdate& update);
    Json GetUsers(const Json& body) const;
    std::optional<std::string> CallRpc(const detail::Caller& caller, const std::string& id,
                                       const std::string& payload, bool fromSocket,
                                       const std::string& sessionId);
    Json ValidatePurchase(const detail::Caller& caller, const Json& body);

    // ---- storage, leaderboards, notifications, friends (ServerData.cpp) ----
    bool CanRead(const detail::StorageKey& id, const detail::StorageRecord& record,
                 const std::string& callerId) const;
    // `valueChecked`: the value is known to be a JSON object (written out from one, or checked
    // already), so it is not read again.
    std::string WriteObject(const std::string& ownerId, const WriteStorageObject& object,
                            bool valueChecked = false);
    Json ListStorage(const detail::Caller& caller, const Json& body) const;
    Json ReadStorage(const detail::Caller& caller, const Json& body) const;
    // Throws PermissionDenied for a collection only the server's code writes.
    void RequireClientWritable(const std::string& collection, const char* what) const;
    Json WriteStorage(const detail::Caller& caller, const Json& body);
    Json DeleteStorage(const detail::Caller& caller, const Json& body);

    detail::Board& RequireBoard(const std::string& id, bool tournament);
    void WriteBoardRecord(detail::Board& board, const std::string& ownerId,
                          const std::string& username, std::int64_t score, std::int64_t subscore,
                          const std::string& metadata);
    std::vector<LeaderboardRecord> RankedRecords(const detail::Board& board) const;
    Json ListRecords(const Json& body, bool tournament);
    Json ListRecordsAround(const Json& body, bool tournament);
    Json ListTournaments(const Json& body) const;

    std::string PushNotification(const std::string& userId, const std::string& subject,
                                 const std::string& content, int code, const std::string& senderId,
                                 bool persistent);
    Json ListNotifications(const detail::Caller& caller, const Json& body) const;
    Json DeleteNotifications(const detail::Caller& caller, const Json& body);

    std::vector<std::string> ResolveUsers(const Json& body) const;
    Json ListFriends(const detail::Caller& caller, const Json& body) const;
    Json AddFriends(const detail::Caller& caller, const Json& body);
    Json DeleteFriends(const detail::Caller& caller, const Json& body);
    int EdgeCount(const std::string& userId) const;

    // ---- realtime (ServerRealtime.cpp) ----
    std::string Accept(const RealtimeConnectRequest& request,
                       std::shared_ptr<detail::ConnectionQueue> queue);
    void Disconnect(const std::string& connectionId, const std::string& reason);
    void DisconnectAll(const std::string& reason);
    // Closes every socket whose session has expired (reason kSessionExpiredReason).
    void CloseExpiredConnections();
    // Answers request `cid` with the expired-token error and closes the socket, if its session
    // has run out.
    bool RefusedAsExpired(const detail::ConnectionRecord& connection, const std::string& cid);
    void HandleEnvelope(const std::string& connectionId, const std::string& text);
    // A match-data request that came as records (an in-process channel).
    void HandleMatchState(const std::string& connectionId, const std::string& cid, MatchState state,
                          const std::vector<UserPresence>& to);
    Json DispatchSocket(detail::ConnectionRecord& connection, const std::string& op,
                        const Json& body);
    void Deliver(const std::string& connectionId, const std::string& op, const Json& body);
    void DeliverRaw(const std::shared_ptr<detail::ConnectionQueue>& queue, std::string envelope);
    void DeliverItem(const std::shared_ptr<detail::ConnectionQueue>& queue,
                     detail::ConnectionQueue::Item item);
    void DeliverToUser(const std::string& userId, const std::string& op, const Json& body);
    UserPresence PresenceOf(const detail::ConnectionRecord& connection,
                            bool persistence = false) const;
    bool IsOnline(const std::string& userId) const;
    int OnlineCount() const;

    void UpdateStatus(detail::ConnectionRecord& connection, std::optional<std::string> status);
    Json FollowUsers(detail::ConnectionRecord& connection, const Json& body);

    Json JoinChannel(detail::ConnectionRecord& connection, const Json& body);
    void LeaveChannel(detail::ConnectionRecord& connection, const std::string& channelId);
    Json WriteChannel(detail::ConnectionRecord& connection, const Json& body);
    Json ListChannelMessages(const detail::Caller& caller, const Json& body) const;

    std::string NewMatch(const std::string& handlerName,
                         const std::map<std::string, std::string>& params, bool authoritative);
    Json JoinMatch(detail::ConnectionRecord& connection, const Json& body);
    void LeaveMatch(detail::ConnectionRecord& connection, const std::string& matchId);
    void MatchData(detail::ConnectionRecord& connection, const Json& body);
    void MatchData(detail::ConnectionRecord& connection, MatchState state,
                   const std::vector<UserPresence>& to);
    // Hands `call` to the match's handler on the match's strand. Inline it runs at once and what
    // it throws goes on; on a pooled strand it runs later, without the lock, and a failure is
    // logged as `what`'s.
    void RunHandler(detail::MatchRecord& match, const char* what,
                    std::function<void(IMatchHandler& handler, MatchContext& context)> call);
    // The handler's answer to a signal, called on its strand (the lock held inline only).
    std::string SignalHandler(IMatchHandler& handler, const std::string& matchId,
                              const std::string& data, std::shared_ptr<IMatchStrand> strand);
    void EndMatch(const std::string& matchId);
    void BroadcastMatch(detail::MatchRecord& match, std::int64_t opCode, const std::string& state,
                        const std::vector<UserPresence>& to,
                        const std::optional<UserPresence>& sender,
                        const std::string& exceptConnection);

    Json AddTicket(detail::ConnectionRecord& connection, const Json& body);
    void RemoveTicket(detail::ConnectionRecord& connection, const std::string& ticket);
    void RunMatchmaker();
};

namespace detail {

// The server's lock. The outermost one commits, before it lets go, the changes made under it:
// one commit per request, socket message or server-side call.
class StateLock {
public:
    explicit StateLock(EmbeddedServer::State& state) : _state(state) {
        _state.mutex.lock();
        if (++_state.lockDepth == 1)
            _state.journal.refused = false;
    }
    // A commit the store refused is tried again under the next lock, not at once.
    ~StateLock() {
        if (_state.lockDepth == 1 && !_state.journal.refused)
            _state.CommitChanges();
        --_state.lockDepth;
        _state.mutex.unlock();
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    EmbeddedServer::State& _state;
};

}  // namespace detail

}  // namespace gorvane::gameserver::embedded
