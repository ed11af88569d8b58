/*
 * Holds one State behind a lock: the calls here take the lock and then either work on State's maps
 * directly or pass the job to a State method. Edits made directly here to accounts, stored objects
 * and boards are noted with Touch, and Handle commits what changed before it returns the answer to
 * a request. UseWorldStore links that journal to a store, after replaying the stored entries over
 * the world already in memory. SignalMatch and WaitForDelivery let go of the lock for part of
 * their work, because other threads may need it meanwhile. ManualClock stands apart: a shared
 * atomic counter whose reader functions can serve as the server's clock.
 */
#include "Platform/GameServer/Embedded/EmbeddedServer.h"

#include <algorithm>
#include <cmath>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"

namespace gorvane::gameserver::embedded {

using Lock = detail::StateLock;

// The counter is on the heap and shared, so copies of the clock move together and the functions it
// hands out stay valid after the clock itself is gone.
ManualClock::ManualClock(std::int64_t startUnixMilliseconds)
    : _now(std::make_shared<std::atomic<std::int64_t>>(startUnixMilliseconds)) {}

std::int64_t ManualClock::NowMilliseconds() const {
    return _now->load();
}

void ManualClock::AdvanceSeconds(double seconds) {
    // Held within the 64-bit range of milliseconds, so that any step is a defined one.
    constexpr double kLimit = 9.2e18;
    // NaN is handled first because std::clamp would let it through, and casting it to an integer
    // is undefined. 1.5 seconds gives a step of 1500; 1e30 seconds is held at 9.2e18, just under
    // the 64-bit maximum of about 9.22e18. Fractions of a millisecond are cut off by the cast
    // below.
    const double step = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1000.0, -kLimit, kLimit);
    std::int64_t now = _now->load();
    // A failed exchange reloads `now` with the current time, so the next try adds the step to the
    // fresh value and steps made by two threads at once both count.
    while (!_now->compare_exchange_weak(
        now, detail::SaturatingAdd(now, static_cast<std::int64_t>(step)))) {
    }
}

std::function<std::int64_t()> ManualClock::Milliseconds() const {
    auto now = _now;
    return [now] { return now->load(); };
}

std::function<std::int64_t()> ManualClock::Seconds() const {
    auto now = _now;
    // Reads the same counter as Milliseconds, so both functions tell one time. The division cuts:
    // 1,700,000,000,999 gives 1,700,000,000.
    return [now] { return now->load() / 1000; };
}

std::shared_ptr<EmbeddedServer> EmbeddedServer::Create(ServerOptions options) {
    // sodium_init gives 1 when the library is ready already, so only a negative result is a
    // failure and a second server in the same process passes.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // The constructor is private, which rules out make_shared. Ownership by a shared_ptr from the
    // start is what makes weak_from_this work in SignalMatch.
    return std::shared_ptr<EmbeddedServer>(new EmbeddedServer(std::move(options)));
}

EmbeddedServer::EmbeddedServer(ServerOptions options)
    : _state(std::make_unique<State>(std::move(options))) {
    // A plain back pointer is enough, because the server owns the state and can be neither copied
    // nor moved.
    _state->self = this;
}

EmbeddedServer::~EmbeddedServer() {
    // The lock's scope is this body, so it is released before the member _state is destroyed.
    Lock lock(*_state);
    _state->DisconnectAll("the server stopped");
}

void EmbeddedServer::SetSetting(const std::string& name, std::string value) {
    Lock lock(*_state);
    _state->settings[name] = std::move(value);
}

std::string EmbeddedServer::Setting(const std::string& name) const {
    Lock lock(*_state);
    auto found = _state->settings.find(name);
    if (found == _state->settings.end())
        return {};
    // A text setting comes back without quotes; any other kind comes back as its JSON text, so the
    // number 30 gives "30" and true gives "true".
    return found->is_string() ? found->get<std::string>() : found->dump();
}

void EmbeddedServer::UseWorldStore(std::shared_ptr<IWorldStore> store) {
    if (!store)
        throw std::invalid_argument("UseWorldStore needs a store");
    Lock lock(*_state);
    // Loading comes before any change to the state, so a store that throws here leaves the world
    // and the journal as they were.
    const std::vector<WorldEntry> entries = store->Load();
    _state->Replay(entries);
    _state->journal.store = std::move(store);
    // Changes noted up to here are dropped and the current sequence number counts as committed, so
    // the journal starts with what changes after this call.
    _state->journal.changed.clear();
    _state->journal.committedSeq = _state->nextSeq;
}

void EmbeddedServer::UseMatchExecutor(std::shared_ptr<IMatchExecutor> executor) {
    if (!executor)
        throw std::invalid_argument("UseMatchExecutor needs an executor");
    Lock lock(*_state);
    _state->matchExecutor = std::move(executor);
}

void EmbeddedServer::Atomically(const std::function<void()>& work) {
    Lock lock(*_state);
    // The server calls inside `work` take the lock again on the same thread, so it has to be
    // re-entrant. An exception from `work` goes to the caller, and nothing here undoes the changes
    // made before it.
    work();
}

std::string EmbeddedServer::ServerKey() const {
    Lock lock(*_state);
    return _state->options.ServerKey;
}

void EmbeddedServer::SetFaults(FaultMode faults) {
    Lock lock(*_state);
    // Compared with the mode before, so setting Unreachable again while the server is already down
    // closes nothing twice.
    const bool goingDown = faults.Unreachable && !_state->faults.Unreachable;
    // Set before the sockets are closed, so code that runs during the closing already meets the
    // new faults.
    _state->faults = faults;
    if (goingDown)
        _state->DisconnectAll("The game server is unreachable");
}

FaultMode EmbeddedServer::Faults() const {
    Lock lock(*_state);
    return _state->faults;
}

void EmbeddedServer::SetClock(std::function<std::int64_t()> unixMilliseconds) {
    Lock lock(*_state);
    _state->clock = std::move(unixMilliseconds);
}

std::int64_t EmbeddedServer::NowMilliseconds() const {
    Lock lock(*_state);
    return _state->NowMs();
}

void EmbeddedServer::RegisterRpc(std::string id, RpcHandler handler) {
    // An empty function is refused here, at set-up, rather than failing at the first call.
    // Registering an id again replaces its handler.
    if (id.empty() || !handler)
        throw std::invalid_argument("An RPC handler needs an id and a function");
    Lock lock(*_state);
    _state->rpcs[std::move(id)] = std::move(handler);
}

bool EmbeddedServer::HasRpc(const std::string& id) const {
    Lock lock(*_state);
    return _state->rpcs.count(id) > 0;
}

void EmbeddedServer::RegisterMatchHandler(std::string name, MatchHandlerFactory factory) {
    if (name.empty() || !factory)
        throw std::invalid_argument("A match handler needs a name and a factory");
    Lock lock(*_state);
    // A later factory of the same name replaces the earlier one; matches already made keep the
    // handler object they own.
    _state->matchHandlers[std::move(name)] = std::move(factory);
}

void EmbeddedServer::SetMatchmakerPairing(MatchmakerPairing pairing) {
    Lock lock(*_state);
    _state->pairing = std::move(pairing);
}

void EmbeddedServer::SetMatchmakerMatchedHook(MatchmakerMatchedHook hook) {
    Lock lock(*_state);
    _state->matchedHook = std::move(hook);
}

void EmbeddedServer::SetCustomIdResolver(CustomIdResolver resolver) {
    Lock lock(*_state);
    _state->customIdResolver = std::move(resolver);
}

void EmbeddedServer::SetPurchaseValidator(PurchaseValidator validator) {
    Lock lock(*_state);
    _state->purchaseValidator = std::move(validator);
}

void EmbeddedServer::SetClientWritableCollections(std::set<std::string> collections) {
    Lock lock(*_state);
    _state->clientWritable = std::move(collections);
}

std::string EmbeddedServer::AddAccount(const NewAccount& account) {
    Lock lock(*_state);
    return _state->AddAccount(account);
}

std::optional<Account> EmbeddedServer::FindAccount(const std::string& userId) const {
    Lock lock(*_state);
    auto found = _state->accounts.find(userId);
    if (found == _state->accounts.end())
        return std::nullopt;
    // The account is returned by value, so the caller can use it after the lock is released; it
    // does not follow later changes.
    return _state->AccountOf(found->second);
}

std::optional<std::string> EmbeddedServer::FindUserIdByUsername(const std::string& username) const {
    Lock lock(*_state);
    auto found = _state->usernames.find(username);
    if (found == _state->usernames.end())
        return std::nullopt;
    return found->second;
}

// The JSON check and the lookup both come before Touch, so a call that fails leaves the account
// unchanged and notes nothing. An unknown user makes at() throw std::out_of_range.
void EmbeddedServer::SetWallet(const std::string& userId, const std::string& walletJson) {
    Lock lock(*_state);
    detail::RequireJsonObject(walletJson, "The wallet");
    auto& account = _state->accounts.at(userId);
    _state->Touch(detail::kinds::kAccount, userId);
    account.wallet = walletJson;
    account.updateMs = _state->NowMs();
}

void EmbeddedServer::SetMetadata(const std::string& userId, const std::string& metadataJson) {
    Lock lock(*_state);
    detail::RequireJsonObject(metadataJson, "The metadata");
    auto& account = _state->accounts.at(userId);
    _state->Touch(detail::kinds::kAccount, userId);
    account.metadata = metadataJson;
    account.updateMs = _state->NowMs();
}

void EmbeddedServer::SetDisplayName(const std::string& userId, const std::string& displayName) {
    Lock lock(*_state);
    // Throws std::out_of_range for an unknown user before anything is noted. A display name is
    // plain text, so there is no JSON check.
    auto& account = _state->accounts.at(userId);
    _state->Touch(detail::kinds::kAccount, userId);
    account.displayName = displayName;
    account.updateMs = _state->NowMs();
}

std::string EmbeddedServer::WriteStorage(const std::string& ownerId,
                                         const WriteStorageObject& object) {
    Lock lock(*_state);
    return _state->WriteObject(ownerId, object);
}

std::optional<StorageObject> EmbeddedServer::ReadStorage(const std::string& collection,
                                                         const std::string& key,
                                                         const std::string& ownerId) const {
    Lock lock(*_state);
    // The map's key is ordered collection, owner, key, which differs from the order of this
    // method's parameters.
    auto found = _state->storage.find({collection, ownerId, key});
    if (found == _state->storage.end())
        return std::nullopt;
    return found->second.ObjectOf(found->first);
}

std::vector<StorageObject> EmbeddedServer::ListStorage(const std::string& collection,
                                                       const std::string& ownerId) const {
    Lock lock(*_state);
    std::vector<StorageObject> objects;
    // The map's order keeps one owner's objects of a collection side by side, so the walk stops at
    // the first entry of another owner or collection. With (items, u1, a), (items, u1, b) and
    // (items, u2, a), listing items of u1 gives a and b, in key order.
    for (auto it = _state->storage.lower_bound({collection, ownerId, ""});
         it != _state->storage.end() && std::get<0>(it->first) == collection &&
         std::get<1>(it->first) == ownerId;
         ++it)
        objects.push_back(it->second.ObjectOf(it->first));
    return objects;
}

bool EmbeddedServer::DeleteStorage(const std::string& collection, const std::string& key,
                                   const std::string& ownerId) {
    Lock lock(*_state);
    // Nothing erased means nothing changed, so no change is noted.
    if (!_state->storage.erase({collection, ownerId, key}))
        return false;
    // The three parts are joined as a JSON array, such as ["saves","u1","slot"], so a separator
    // inside one part cannot make two different objects share an id.
    _state->Touch(detail::kinds::kStorage, detail::Dump(Json::array({collection, ownerId, key})));
    return true;
}

void EmbeddedServer::CreateLeaderboard(const std::string& id, bool ascending,
                                       LeaderboardOperator op) {
    Lock lock(*_state);
    _state->Touch(detail::kinds::kBoard, id);
    // Leaderboards and tournaments share this map and so one set of ids. An existing board is
    // reused: its rules are set anew and whatever else it holds stays.
    detail::Board& board = _state->boards[id];
    board.id = id;
    board.ascending = ascending;
    board.op = op;
    // Turns a tournament that had this id into a plain leaderboard.
    board.tournament.reset();
}

void EmbeddedServer::WriteLeaderboardRecord(const std::string& leaderboardId,
                                            const std::string& ownerId, const std::string& username,
                                            std::int64_t score, std::int64_t subscore,
                                            const std::string& metadata) {
    Lock lock(*_state);
    // The flag names the kind of board wanted: false for a leaderboard, true in
    // WriteTournamentRecord.
    _state->WriteBoardRecord(_state->RequireBoard(leaderboardId, false), ownerId, username, score,
                             subscore, metadata);
}

void EmbeddedServer::CreateTournament(const Tournament& definition, LeaderboardOperator op) {
    Lock lock(*_state);
    _state->Touch(detail::kinds::kBoard, definition.Id);
    detail::Board& board = _state->boards[definition.Id];
    board.id = definition.Id;
    board.ascending = definition.SortOrder == 1;
    board.op = op;
    board.tournament = definition;
    // Filled in on the board's own copy, from the server's clock; the caller's definition stays as
    // it was.
    if (board.tournament->CreateTime.empty())
        board.tournament->CreateTime = _state->Now();
}

void EmbeddedServer::WriteTournamentRecord(const std::string& tournamentId,
                                           const std::string& ownerId, const std::string& username,
                                           std::int64_t score, std::int64_t subscore,
                                           const std::string& metadata) {
    Lock lock(*_state);
    _state->WriteBoardRecord(_state->RequireBoard(tournamentId, true), ownerId, username, score,
                             subscore, metadata);
}

std::string EmbeddedServer::SendNotification(const std::string& userId, const std::string& subject,
                                             const std::string& contentJson, int code,
                                             const std::string& senderId, bool persistent) {
    Lock lock(*_state);
    return _state->PushNotification(userId, subject, contentJson, code, senderId, persistent);
}

std::string EmbeddedServer::CreateMatch(const std::string& handlerName,
                                        const std::map<std::string, std::string>& params) {
    Lock lock(*_state);
    return _state->NewMatch(handlerName, params, true);
}

std::string EmbeddedServer::CreateRelayedMatch() {
    Lock lock(*_state);
    return _state->NewMatch({}, {}, false);
}

void EmbeddedServer::EndMatch(const std::string& matchId) {
    Lock lock(*_state);
    _state->EndMatch(matchId);
}

bool EmbeddedServer::MatchExists(const std::string& matchId) const {
    Lock lock(*_state);
    return _state->matches.count(matchId) > 0;
}

std::optional<std::string> EmbeddedServer::SignalMatch(const std::string& matchId,
                                                       const std::string& data) {
    std::shared_ptr<IMatchStrand> strand;
    IMatchHandler* handler = nullptr;
    {
        Lock lock(*_state);
        auto found = _state->matches.find(matchId);
        // A relayed match has no handler to signal, so it gives the same answer as an unknown
        // match.
        if (found == _state->matches.end() || !found->second.handler)
            return std::nullopt;
        // The shared pointer keeps the strand alive once the lock is released, even if the match
        // is removed then.
        strand = found->second.strand;
        handler = found->second.handler.get();
        // An inline handler expects the lock to be held, so it must answer before this block ends.
        if (strand->Inline())
            return _state->SignalHandler(*handler, matchId, data, strand);
    }
    // The handler lives until the strand's last work (EndMatch), after this: on the strand it
    // answers at once, and from anywhere else the signal goes to the strand.
    if (strand->RunningHere())
        return _state->SignalHandler(*handler, matchId, data, strand);
    // The id and the data are copied, while the server and the strand are held weakly: queued work
    // keeps neither alive, and the strand does not own itself through its own queue. If either has
    // gone by the time the work runs, the signal is dropped.
    strand->Post([weak = weak_from_this(), handler, matchId, data,
                  weakStrand = std::weak_ptr<IMatchStrand>(strand)] {
        auto alive = weak.lock();
        auto running = weakStrand.lock();
        if (alive && running)
            alive->_state->SignalHandler(*handler, matchId, data, std::move(running));
    });
    // An empty text tells the caller that the signal was posted, as opposed to none for a match
    // that cannot take one.
    return std::string();
}

void EmbeddedServer::SendStreamState(const std::string& userId, const StreamState& state) {
    Lock lock(*_state);
    _state->DeliverToUser(userId, rt::kStreamData, state);
}

void EmbeddedServer::SendStreamPresence(const std::string& userId,
                                        const StreamPresenceEvent& event) {
    Lock lock(*_state);
    _state->DeliverToUser(userId, rt::kStreamPresence, event);
}

void EmbeddedServer::DisconnectUser(const std::string& userId, const std::string& reason) {
    Lock lock(*_state);
    // The ids are gathered first because Disconnect may change the connections, which would break
    // a loop still walking them.
    std::vector<std::string> ids;
    for (const auto& [id, connection] : _state->connections)
        if (connection.userId == userId)
            ids.push_back(id);
    for (const auto& id : ids)
        _state->Disconnect(id, reason);
}

int EmbeddedServer::OnlineUserCount() const {
    Lock lock(*_state);
    return _state->OnlineCount();
}

std::size_t EmbeddedServer::ConnectionCount() const {
    Lock lock(*_state);
    // Counts sockets: a user with two open sockets adds two here, whereas OnlineUserCount counts
    // users.
    return _state->connections.size();
}

bool EmbeddedServer::WaitForDelivery(std::chrono::milliseconds timeout) {
    std::vector<std::shared_ptr<detail::ConnectionQueue>> queues;
    {
        // The lock is held only to gather the queues. The receive threads run callbacks that may
        // call the server, so waiting with the lock held could block the very deliveries waited
        // for.
        Lock lock(*_state);
        std::erase_if(_state->queues, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : _state->queues)
            if (auto queue = weak.lock())
                queues.push_back(std::move(queue));
    }
    // One deadline serves all queues: with 5000 ms, a first queue that takes 3000 leaves 2000 for
    // the rest.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool idle = true;
    // WaitIdle stands before the && so that each queue is still waited for after an earlier one
    // has timed out.
    for (const auto& queue : queues)
        idle = queue->WaitIdle(deadline) && idle;
    return idle;
}

TransportResponse EmbeddedServer::Handle(const TransportRequest& request) {
    // Held across both the answer and the commit, so changes from another thread cannot slip in
    // between.
    Lock lock(*_state);
    TransportResponse response = _state->Handle(request);
    // The commit is tried whatever the response says, and a failure replaces that response, so a
    // client is not told of a success the store does not hold.
    if (!_state->CommitChanges())
        return {500, detail::Dump(Json{
                         {"Error", {{"Code", 13}, {"Message", "The world could not be saved."}}}})};
    return response;
}

}  // namespace gorvane::gameserver::embedded
