// Socket connections: presence and status, socket RPC, chat channels,
// matches with their handlers, the matchmaker and stream notices.
#include <algorithm>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Embedded/Detail/Frames.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::gameserver::embedded {

using detail::ChannelRecord;
using detail::ConnectionRecord;
using detail::MatchRecord;

namespace {

// A handler's calls take the server's lock themselves: on a pooled strand it runs without it.
class MatchContextImpl final : public MatchContext {
public:
    // The context is cheap and short-lived: RunHandler and SignalHandler each build one on the
    // stack for a single callback. It holds the match's id rather than its record, so each method
    // below has to look the match up again.
    MatchContextImpl(EmbeddedServer::State& state, std::string matchId,
                     std::shared_ptr<IMatchStrand> strand, IMatchHandler& handler)
        : _state(state),
          _matchId(std::move(matchId)),
          _strand(std::move(strand)),
          _handler(&handler) {}

    const std::string& MatchId() const override { return _matchId; }

    std::vector<UserPresence> Presences() const override {
        // Returns a copy made under the lock, so the handler can walk the list while other threads
        // change the match. A match that has already ended gives an empty list. When a callback
        // runs inline the caller already holds this lock, so it has to be one the same thread can
        // take again.
        detail::StateLock lock(_state);
        std::vector<UserPresence> presences;
        if (auto found = _state.matches.find(_matchId); found != _state.matches.end())
            for (const auto& [connection, presence] : found->second.presences)
                presences.push_back(presence);
        return presences;
    }

    void Broadcast(std::int64_t opCode, const std::string& state,
                   const std::vector<UserPresence>& to,
                   std::optional<UserPresence> sender) override {
        detail::StateLock lock(_state);
        // A match that has ended is skipped silently, which lets a handler still call this from
        // work queued before EndMatch. The empty last argument names no connection to leave out,
        // so a sender given here also receives the message.
        if (auto found = _state.matches.find(_matchId); found != _state.matches.end())
            _state.BroadcastMatch(found->second, opCode, state, to, sender, {});
    }

    void SetLabel(std::string label) override {
        detail::StateLock lock(_state);
        if (auto found = _state.matches.find(_matchId); found != _state.matches.end())
            found->second.label = std::move(label);
    }

    EmbeddedServer& Server() override { return *_state.self; }
    IMatchStrand& Strand() override { return *_strand; }

    // A pooled strand's timer never outlives the handler (the strand takes nothing after its
    // last work), so it needs no look-up; inline, the timer runs under the lock and only while
    // the match is there, as a signal from outside would.
    void SignalLater(double seconds, std::string data) override {
        // The timer captures copies and pointers, not this context, which is gone by the time it
        // fires. Server and strand are held weakly, so a waiting timer keeps neither of them
        // alive.
        _strand->After(
            seconds,
            [state = &_state, server = _state.self->weak_from_this(), handler = _handler,
             id = _matchId, strand = std::weak_ptr<IMatchStrand>(_strand), data = std::move(data)] {
                // Both locks must succeed before `state` or `handler` is touched, since those are
                // raw pointers that say nothing about whether their owner still exists.
                auto alive = server.lock();
                auto running = strand.lock();
                if (!alive || !running)
                    return;
                if (!running->Inline()) {
                    state->SignalHandler(*handler, id, data, std::move(running));
                    return;
                }
                detail::StateLock lock(*state);
                // EndMatch erases the record, so finding the id with the same handler proves that
                // the raw pointer is still good.
                auto found = state->matches.find(id);
                if (found != state->matches.end() && found->second.handler.get() == handler)
                    state->SignalHandler(*handler, id, data, std::move(running));
            });
    }

private:
    EmbeddedServer::State& _state;
    std::string _matchId;
    std::shared_ptr<IMatchStrand> _strand;
    // Not owned. The match record owns the handler until EndMatch hands it to the strand's closing
    // work.
    IMatchHandler* _handler;
};

// Shape of a message the server sends unasked: it has an Op and no Cid. Answers, built by
// AnswerTo, carry the Cid of the request with either a Body or an Error.
Json Envelope(const std::string& op, const Json& body) {
    return Json{{"Op", op}, {"Body", body}};
}

// The answer envelope to request `cid`: the body `dispatch` returns, or the error it threw.
template <class F>
Json AnswerTo(std::string cid, F&& dispatch) {
    Json answer;
    answer["Cid"] = std::move(cid);
    try {
        // The right side is evaluated before the Body key is created, so when `dispatch` throws,
        // the answer holds an Error and no empty Body beside it.
        answer["Body"] = dispatch();
    } catch (const ApiResponseException& e) {
        answer["Error"] = {
            {"Code", e.GrpcStatusCode()}, {"Message", e.what()}, {"Status", e.StatusCode()}};
    } catch (const Json::exception& e) {
        // A wrong type or a missing key found while the body is being read ends up here, so the
        // operations can read fields directly without checking each one first.
        answer["Error"] = {{"Code", 3},
                           {"Message", std::string("Malformed request: ") + e.what()},
                           {"Status", 400}};
    } catch (const std::exception& e) {
        // This handler must stay last, because std::exception is also the base of Json::exception.
        // The details go to the log and the client gets just a general message.
        log::Error("Embedded game server: socket request failed: {}", e.what());
        answer["Error"] = {{"Code", 13}, {"Message", "Internal server error."}, {"Status", 500}};
    }
    return answer;
}

// Runs server-side script code whose failure must not undo the step around it.
template <class F>
void Guarded(const char* what, F&& run) {
    // Stops std::exception and the types derived from it; anything else thrown still passes
    // through to the caller.
    try {
        run();
    } catch (const std::exception& e) {
        log::Error("Embedded game server: {} failed: {}", what, e.what());
    }
}

// Greedy pairing in the order given. The earliest unused entry opens a group, and its own counts
// and query decide the group; later entries join when their query text is identical and their user
// is not in it yet. An entry whose group fails is left for a later run.
std::vector<std::vector<MatchmakerEntry>> DefaultPairing(
    const std::vector<MatchmakerEntry>& waiting) {
    std::vector<std::vector<MatchmakerEntry>> groups;
    std::vector<bool> used(waiting.size(), false);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (used[i])
            continue;
        const MatchmakerEntry& first = waiting[i];
        std::vector<std::size_t> members{i};
        // One user may hold several tickets, from one connection or many. This set keeps two of
        // them out of the same group.
        std::set<std::string> users{first.Presence.UserId};
        for (std::size_t j = i + 1; j < waiting.size(); ++j) {
            // Checked before adding, so a MaxCount of 1 leaves the opening entry alone in its
            // group.
            if (members.size() >= static_cast<std::size_t>(first.MaxCount))
                break;
            if (used[j] || waiting[j].Query != first.Query ||
                users.count(waiting[j].Presence.UserId))
                continue;
            members.push_back(j);
            users.insert(waiting[j].Presence.UserId);
        }
        // Cuts the group down to a whole multiple by dropping the entries that waited least. With
        // three members and a multiple of 2, 3 - 3 % 2 keeps two; with one member and a multiple
        // of 2 nothing is left, and the next check rejects the group.
        if (first.CountMultiple && *first.CountMultiple > 1)
            members.resize(members.size() - members.size() % *first.CountMultiple);
        if (members.size() < static_cast<std::size_t>(first.MinCount) || members.empty())
            continue;
        std::vector<MatchmakerEntry> group;
        for (std::size_t index : members) {
            // Entries are marked only once the group has passed its checks, so those dropped or
            // rejected above can still be taken by a group opened later in this loop.
            used[index] = true;
            group.push_back(waiting[index]);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace

// ---- connections ------------------------------------------------------------------------

UserPresence EmbeddedServer::State::PresenceOf(const ConnectionRecord& connection,
                                               bool persistence) const {
    // The connection's id serves as the presence's session id, which is what BroadcastMatch
    // compares when a message names its receivers. A connection without a status is shown with an
    // empty one.
    return UserPresence{persistence, connection.id, connection.status.value_or(""),
                        connection.username, connection.userId};
}

// Being connected is not enough: a user is online when at least one of their connections has a
// status. An empty status counts, because only the absence of a value means hidden.
bool EmbeddedServer::State::IsOnline(const std::string& userId) const {
    return std::any_of(connections.begin(), connections.end(), [&userId](const auto& entry) {
        return entry.second.userId == userId && entry.second.status.has_value();
    });
}

int EmbeddedServer::State::OnlineCount() const {
    // Collected as a set so that a user with several visible connections counts once.
    std::set<std::string> online;
    for (const auto& [id, connection] : connections)
        if (connection.status)
            online.insert(connection.userId);
    return static_cast<int>(online.size());
}

std::string EmbeddedServer::State::Accept(const RealtimeConnectRequest& request,
                                          std::shared_ptr<detail::ConnectionQueue> queue) {
    // The token is checked before anything is stored, so a throw here leaves no half-made
    // connection behind.
    const detail::Caller caller = Verify(request.AuthToken);
    ConnectionRecord connection;
    connection.id = gameserver::detail::NewUuid();
    connection.userId = caller.userId;
    connection.username = caller.username;
    connection.vars = caller.vars;
    connection.sessionExpiry = caller.expiresAt;
    connection.langTag = request.LangTag;
    connection.queue = std::move(queue);
    // Copied before the record is moved into the map, as the moved-from record can no longer be
    // relied on for its id.
    const std::string id = connection.id;
    connections.emplace(id, std::move(connection));
    // The status has to be set on the stored record, not the local one. An empty string makes the
    // user visible and tells their followers.
    if (request.AppearOnline)
        UpdateStatus(connections.at(id), std::string());
    return id;
}

void EmbeddedServer::State::Disconnect(const std::string& connectionId, const std::string& reason) {
    auto found = connections.find(connectionId);
    if (found == connections.end())
        return;
    // The record leaves the map before any clean-up. The steps below, and match handlers they
    // call, then no longer find this connection, and notices addressed to it are dropped by
    // Deliver.
    ConnectionRecord connection = std::move(found->second);
    connections.erase(found);
    connection.queue->PushClosed(reason);

    // Walks a copy, because LeaveChannel erases from the very set being read. The match loop below
    // does the same for LeaveMatch.
    for (const auto& channelId : std::set<std::string>(connection.channels))
        LeaveChannel(connection, channelId);
    // LeaveMatch throws for a match that is gone, and one OnLeave may end another match in this
    // list. EndMatch cannot tidy this record since it is out of the map, hence the check each time
    // round. The guard lets the rest of the clean-up go on after a failure.
    for (const auto& matchId : std::set<std::string>(connection.matches))
        if (matches.count(matchId))
            Guarded("leaving a match", [&] { LeaveMatch(connection, matchId); });
    // A ticket must not outlive its connection, or the matchmaker could pair other players with
    // someone who is no longer there.
    std::erase_if(tickets, [&connectionId](const auto& entry) {
        return entry.second.connectionId == connectionId;
    });
    // `followers` is the reverse of each connection's `following`; both sides have to be undone
    // together, or the followed user would keep a dead connection id.
    for (const auto& followed : connection.following)
        followers[followed].erase(connectionId);
    // Followers were told of this connection only if it had a status, so only then is there a
    // leave to report.
    if (connection.status) {
        const UserPresence presence = PresenceOf(connection);
        for (const auto& follower : followers[connection.userId])
            Deliver(follower, rt::kStatusPresence, StatusPresenceEvent{{}, {presence}});
    }
}

void EmbeddedServer::State::DisconnectAll(const std::string& reason) {
    // The ids are gathered first because Disconnect erases from the map, which would break a loop
    // running over it.
    std::vector<std::string> ids;
    for (const auto& [id, connection] : connections)
        ids.push_back(id);
    for (const auto& id : ids)
        Disconnect(id, reason);
}

void EmbeddedServer::State::DeliverRaw(const std::shared_ptr<detail::ConnectionQueue>& queue,
                                       std::string envelope) {
    DeliverItem(queue, {detail::ConnectionQueue::Kind::Message, std::move(envelope), {}});
}

void EmbeddedServer::State::DeliverItem(const std::shared_ptr<detail::ConnectionQueue>& queue,
                                        detail::ConnectionQueue::Item item) {
    // The configured delay applies only where a scheduler is installed to count the frames;
    // otherwise the item is queued at once. The delayed task shares ownership of the queue, so it
    // can still push after the connection's record has been erased.
    if (faults.AnswerDelayFrames > 0 && tasks::Scheduler::InstalledHandle()) {
        detail::PostAfterFrames(
            faults.AnswerDelayFrames,
            [queue, item = std::move(item)]() mutable { queue->PushItem(std::move(item)); });
    } else {
        queue->PushItem(std::move(item));
    }
}

void EmbeddedServer::State::Deliver(const std::string& connectionId, const std::string& op,
                                    const Json& body) {
    // An unknown id is ignored, so callers can walk lists of followers or members without first
    // checking that each connection is still open.
    auto found = connections.find(connectionId);
    if (found == connections.end())
        return;
    DeliverRaw(found->second.queue, detail::Dump(Envelope(op, body)));
}

void EmbeddedServer::State::DeliverToUser(const std::string& userId, const std::string& op,
                                          const Json& body) {
    // Written out once and reused for all of the user's connections, including those without a
    // status.
    const std::string envelope = detail::Dump(Envelope(op, body));
    for (const auto& [id, connection] : connections)
        if (connection.userId == userId)
            DeliverRaw(connection.queue, envelope);
}

void EmbeddedServer::State::CloseExpiredConnections() {
    const std::int64_t now = NowSeconds();
    if (now == lastExpirySweep)
        return;  // expiries are whole seconds: once a second finds them all
    // Recorded before any connection is closed, so a nested call within the same second returns at
    // once instead of starting a second sweep.
    lastExpirySweep = now;
    // Expired ids are collected before the closing starts, for Disconnect changes the map. A
    // session counts as expired in the very second it names: with an expiry of 100, second 99 is
    // still good and second 100 is not.
    std::vector<std::string> expired;
    for (const auto& [id, connection] : connections)
        if (now >= connection.sessionExpiry)
            expired.push_back(id);
    for (const auto& id : expired) {
        log::Info("Embedded game server: a socket's session expired; closing it");
        Disconnect(id, detail::kSessionExpiredReason);
    }
}

// When this returns true the connection has been erased, so the caller's reference and iterator
// are dead and it must return at once.
bool EmbeddedServer::State::RefusedAsExpired(const detail::ConnectionRecord& connection,
                                             const std::string& cid) {
    if (NowSeconds() < connection.sessionExpiry)
        return false;
    // The token the socket was opened with has run out: the request is refused as a request
    // with that token would be, and the socket closes.
    Json answer;
    answer["Cid"] = cid;
    answer["Error"] = {{"Code", 16}, {"Message", "Auth token has expired."}, {"Status", 401}};
    // Queued before Disconnect, which takes the record and its queue out of the map and pushes the
    // closing notice.
    DeliverRaw(connection.queue, detail::Dump(answer));
    // A copy is needed: Disconnect moves the record away and erases it, yet keeps using the id it
    // was given.
    const std::string id = connection.id;
    Disconnect(id, detail::kSessionExpiredReason);
    CloseExpiredConnections();
    return true;
}

void EmbeddedServer::State::HandleEnvelope(const std::string& connectionId,
                                           const std::string& text) {
    auto found = connections.find(connectionId);
    if (found == connections.end())
        return;
    // Holding the queue itself lets the answer be delivered without going back to the connection's
    // record after the request has run.
    const std::shared_ptr<detail::ConnectionQueue> queue = found->second.queue;
    Json envelope;
    std::string cid;
    try {
        envelope = Json::parse(text);
        cid = envelope.at("Cid").get<std::string>();
    } catch (const Json::exception&) {
        // Without a readable Cid there is no request to answer, so the client gets an error
        // message of the unasked kind. Text that parses but is not an object, or whose Cid is not
        // a string, takes this path too.
        DeliverRaw(queue, detail::Dump(Envelope(rt::kError, SocketError{"Malformed envelope."})));
        return;
    }
    if (RefusedAsExpired(found->second, cid))
        return;
    // The request runs to its end before its answer is delivered. Anything it sends to this same
    // connection, such as the sender's own chat message, is therefore handed over ahead of the
    // answer.
    DeliverRaw(queue, detail::Dump(AnswerTo(std::move(cid), [&] {
                   // Parsing is iterative; copying and writing out are not, so a deep envelope
                   // stops here.
                   detail::RequireNesting(text, "The envelope");
                   Json body = envelope.value("Body", Json::object());
                   detail::CheckNumbers(body);
                   return DispatchSocket(found->second, envelope.value("Op", std::string()), body);
               })));
    // Runs after the answer has been handed over and may erase this connection, so `found` must
    // not be used from here on.
    CloseExpiredConnections();
    // Pairing waits until the answer has gone out, so a client learns its ticket before any notice
    // that the ticket was matched. The flag is cleared first, so a ticket added during the run
    // sets it again for the next envelope.
    if (matchmakerDirty) {
        matchmakerDirty = false;
        Guarded("the matchmaker", [&] { RunMatchmaker(); });
    }
}

// Entry for match data that arrives already decoded. It skips the parsing and the operation
// look-up of HandleEnvelope but keeps the same expiry check and the same answer, an empty body or
// an error under `cid`.
void EmbeddedServer::State::HandleMatchState(const std::string& connectionId,
                                             const std::string& cid, MatchState state,
                                             const std::vector<UserPresence>& to) {
    auto found = connections.find(connectionId);
    if (found == connections.end())
        return;
    if (RefusedAsExpired(found->second, cid))
        return;
    const std::shared_ptr<detail::ConnectionQueue> queue = found->second.queue;
    DeliverRaw(queue, detail::Dump(AnswerTo(cid, [&] {
                   MatchData(found->second, std::move(state), to);
                   return Json::object();
               })));
}

// Maps an operation name to its method. Operations with nothing to return answer with an empty
// object, and failures are thrown for AnswerTo to turn into an error.
Json EmbeddedServer::State::DispatchSocket(ConnectionRecord& connection, const std::string& op,
                                           const Json& body) {
    if (op == rt::kStatusUpdate) {
        // A missing Status becomes no value at all, which hides the user; an empty string keeps
        // them online.
        UpdateStatus(connection, body.value("Status", std::optional<std::string>()));
        return Json::object();
    }
    if (op == rt::kStatusFollow)
        return FollowUsers(connection, body);
    if (op == rt::kRpc) {
        // The caller is rebuilt from what Accept took from the token, so the token is not verified
        // again for each call. The values are copied and do not depend on the record while RPC
        // code runs.
        const detail::Caller caller{connection.userId, connection.username, connection.vars,
                                    connection.sessionExpiry};
        const std::string id = body.value("Id", std::string());
        const auto payload = body.value("Payload", std::optional<std::string>());
        const std::string sessionId = connection.id;
        return Json{{"Id", id},
                    {"Payload", CallRpc(caller, id, payload.value_or(""), true, sessionId)}};
    }
    if (op == rt::kChannelJoin)
        return JoinChannel(connection, body);
    if (op == rt::kChannelLeave) {
        LeaveChannel(connection, body.value("ChannelId", std::string()));
        return Json::object();
    }
    if (op == rt::kChannelWrite)
        return WriteChannel(connection, body);
    if (op == rt::kMatchJoin)
        return JoinMatch(connection, body);
    if (op == rt::kMatchLeave) {
        LeaveMatch(connection, body.value("MatchId", std::string()));
        return Json::object();
    }
    if (op == rt::kMatchData) {
        MatchData(connection, body);
        return Json::object();
    }
    if (op == rt::kMatchmakerAdd)
        return AddTicket(connection, body);
    if (op == rt::kMatchmakerRemove) {
        RemoveTicket(connection, body.value("Ticket", std::string()));
        return Json::object();
    }
    throw ApiResponseException(ErrorKind::NotFound, "Unknown operation.");
}

// ---- status -----------------------------------------------------------------------------

void EmbeddedServer::State::UpdateStatus(ConnectionRecord& connection,
                                         std::optional<std::string> status) {
    // The limit is in bytes, not characters, and is checked before anything changes, so a refused
    // status leaves the old one in place.
    if (status && status->size() > 2048)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Status is too long.");
    // Taken before the status is overwritten, because PresenceOf reads the current one and the
    // leave must show the old text.
    const std::optional<UserPresence> before =
        connection.status ? std::optional(PresenceOf(connection)) : std::nullopt;
    connection.status = std::move(status);
    StatusPresenceEvent event;
    // Going from one status to another reports a leave with the old text and a join with the new
    // in a single event. Appearing gives a join alone, hiding a leave alone, and staying hidden
    // sends nothing.
    if (before)
        event.Leaves.push_back(*before);
    if (connection.status)
        event.Joins.push_back(PresenceOf(connection));
    if (event.Joins.empty() && event.Leaves.empty())
        return;
    for (const auto& follower : followers[connection.userId])
        if (follower != connection.id)
            Deliver(follower, rt::kStatusPresence, event);
}

Json EmbeddedServer::State::FollowUsers(ConnectionRecord& connection, const Json& body) {
    // ResolveUsers expects the ids under another key than the socket request uses, so the two
    // lists are repacked here.
    const Json request{{"Ids", body.value("UserIds", std::vector<std::string>())},
                       {"Usernames", body.value("Usernames", std::vector<std::string>())}};
    Status status;
    for (const auto& target : ResolveUsers(request)) {
        // Users already followed are skipped, so the answer lists presences only for those newly
        // followed by this call. Following oneself is ignored without an error.
        if (target == connection.userId || connection.following.count(target))
            continue;
        // Both directions are stored: `following` is what Disconnect undoes, and `followers` is
        // what UpdateStatus reads to find whom to tell.
        connection.following.insert(target);
        followers[target].insert(connection.id);
        // A user with two visible connections contributes two presences, and one who is hidden
        // contributes none but is followed all the same.
        for (const auto& [id, other] : connections)
            if (other.userId == target && other.status)
                status.Presences.push_back(PresenceOf(other));
    }
    return Json(status);
}

// ---- chat -------------------------------------------------------------------------------

Json EmbeddedServer::State::JoinChannel(ConnectionRecord& connection, const Json& body) {
    const std::string target = body.value("Target", std::string());
    const int type = static_cast<int>(detail::WholeNumber(body, "Type", 1, INT32_MIN, INT32_MAX));
    const bool persistence = body.value("Persistence", false);
    const bool hidden = body.value("Hidden", false);
    ChannelRecord shape;
    if (type == static_cast<int>(ChannelType::Room)) {
        if (target.empty() || target.size() > 64)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid room name.");
        // ListChannelMessages takes these ids apart again by their leading digit and closing dot,
        // so the two must change together. A room named lobby becomes "2.lobby.".
        shape.id = "2." + target + ".";
        shape.type = ChannelType::Room;
        shape.roomName = target;
    } else if (type == static_cast<int>(ChannelType::DirectMessage)) {
        if (!accounts.count(target) || target == connection.userId)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid direct message user.");
        // Sorting the two ids gives both users the same channel whoever joins first: users a and b
        // arrive at "4.a.b." from either side.
        const auto [one, two] = std::minmax(target, connection.userId);
        shape.id = "4." + one + "." + two + ".";
        shape.type = ChannelType::DirectMessage;
        shape.userIdOne = one;
        shape.userIdTwo = two;
    } else if (type == static_cast<int>(ChannelType::Group)) {
        throw ApiResponseException(ErrorKind::InvalidArgument, "Groups are not supported.");
    } else {
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid channel type.");
    }
    // An existing channel is kept with its members; `shape` is stored only when the id is new.
    auto [it, added] = channels.try_emplace(shape.id, shape);
    ChannelRecord& channel = it->second;
    // Read before the entry is written. Joining again updates the two flags but is not announced a
    // second time.
    const bool wasMember = channel.members.count(connection.id) > 0;
    channel.members[connection.id] = {persistence, hidden};
    connection.channels.insert(channel.id);

    const UserPresence self = PresenceOf(connection, persistence);
    Channel answer;
    answer.Id = channel.id;
    answer.Self = self;
    answer.RoomName = channel.roomName;
    answer.UserIdOne = channel.userIdOne;
    answer.UserIdTwo = channel.userIdTwo;
    ChannelPresenceEvent event{channel.id,        {self},           {}, channel.roomName, {},
                               channel.userIdOne, channel.userIdTwo};
    for (const auto& [memberId, member] : channel.members) {
        if (memberId == connection.id)
            continue;
        auto other = connections.find(memberId);
        if (other == connections.end())
            continue;
        // A hidden member is left out of the list, yet still receives the events and messages of
        // the channel. The joiner's own `hidden` flag decides separately whether the others are
        // told.
        if (!member.hidden)
            answer.Presences.push_back(PresenceOf(other->second, member.persistence));
        if (!hidden && !wasMember)
            Deliver(memberId, rt::kChannelPresence, event);
    }
    return Json(answer);
}

void EmbeddedServer::State::LeaveChannel(ConnectionRecord& connection,
                                         const std::string& channelId) {
    // Disconnect calls this with a record already taken out of the map, so everything here works
    // from the `connection` passed in. Leaving an unknown channel, or one not joined, does nothing
    // and raises no error.
    connection.channels.erase(channelId);
    auto found = channels.find(channelId);
    if (found == channels.end())
        return;
    ChannelRecord& channel = found->second;
    auto member = channel.members.find(connection.id);
    if (member == channel.members.end())
        return;
    // The flag and the presence are copied out before the member is erased, as both are read from
    // that entry.
    const bool hidden = member->second.hidden;
    const UserPresence presence = PresenceOf(connection, member->second.persistence);
    channel.members.erase(member);
    if (!hidden) {
        ChannelPresenceEvent event{
            channel.id, {}, {presence}, channel.roomName, {}, channel.userIdOne, channel.userIdTwo};
        for (const auto& [memberId, other] : channel.members)
            Deliver(memberId, rt::kChannelPresence, event);
    }
    // Only the list of members goes away with the last one. Messages live in `channelHistory`, so
    // they can still be listed and continue when someone joins again.
    if (channel.members.empty())
        channels.erase(found);
}

Json EmbeddedServer::State::WriteChannel(ConnectionRecord& connection, const Json& body) {
    const std::string channelId = body.value("ChannelId", std::string());
    const std::string content = body.value("Content", std::string());
    auto found = channels.find(channelId);
    // An unknown channel and one the sender has not joined give the same error, so the answer does
    // not reveal which it was.
    if (found == channels.end() || !found->second.members.count(connection.id))
        throw ApiResponseException(ErrorKind::PermissionDenied,
                                   "Join the channel before writing to it.");
    detail::RequireJsonObject(content, "A chat message");
    ChannelRecord& channel = found->second;
    // Whether a message is kept depends on how its sender joined, so one channel can carry both
    // stored and passing messages.
    const bool persistent = channel.members.at(connection.id).persistence;

    ChannelMessage message;
    message.ChannelId = channel.id;
    message.MessageId = gameserver::detail::NewUuid();
    message.SenderId = connection.userId;
    message.Username = connection.username;
    message.Content = content;
    message.CreateTime = message.UpdateTime = Now();
    message.Persistent = persistent;
    message.RoomName = channel.roomName;
    message.UserIdOne = channel.userIdOne;
    message.UserIdTwo = channel.userIdTwo;
    if (persistent) {
        auto& history = channelHistory[channel.id];
        // The key is the message's position in the history, so it must be taken before the push:
        // the third message of a channel gets index 2.
        Touch(detail::kinds::kMessage, detail::Dump(Json::array({channel.id, history.size()})));
        history.push_back(message);
    }
    // The sender is a member too and receives this message as well as the acknowledgement returned
    // below.
    for (const auto& [memberId, member] : channel.members)
        Deliver(memberId, rt::kChannelMessage, message);

    ChannelMessageAck ack{message.ChannelId, message.MessageId,  0,
                          message.Username,  message.CreateTime, message.UpdateTime,
                          persistent,        message.RoomName,   {},
                          message.UserIdOne, message.UserIdTwo};
    return Json(ack);
}

// Reads the stored history rather than the live channels, so the caller need not have joined, and
// a channel everyone has left can still be read. A cursor holds a position in the history, counted
// from the oldest message.
Json EmbeddedServer::State::ListChannelMessages(const detail::Caller& caller,
                                                const Json& body) const {
    const std::string channelId = body.value("ChannelId", std::string());
    const int limit = detail::RequireLimit(body, 100);
    const bool forward = body.value("Forward", true);
    const std::string cursor = body.value("Cursor", std::string());
    const std::uint64_t position = detail::DecodeCursor("ch", cursor);

    // More than three characters means at least one between the "2." and the closing dot.
    const bool room =
        channelId.size() > 3 && channelId.rfind("2.", 0) == 0 && channelId.back() == '.';
    bool direct = false;
    if (channelId.size() > 4 && channelId.rfind("4.", 0) == 0 && channelId.back() == '.') {
        // Strips the leading "4." and the closing dot: "4.a.b." has six characters, so substr(2,
        // 3) leaves "a.b", which is split at its first dot. Without a dot inside, the id is
        // neither kind and is refused below.
        const std::string ids = channelId.substr(2, channelId.size() - 3);
        const auto dot = ids.find('.');
        direct = dot != std::string::npos;
        // Only the two users named in the id may read a direct channel. Rooms have no such check.
        if (direct && caller.userId != ids.substr(0, dot) && caller.userId != ids.substr(dot + 1))
            throw ApiResponseException(ErrorKind::PermissionDenied,
                                       "Not a member of the direct message channel.");
    }
    if (!room && !direct)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid channel id.");

    // Gives the reference below something lasting to bind to when a channel has no history,
    // without copying the vector when it has.
    static const std::vector<ChannelMessage> none;
    auto found = channelHistory.find(channelId);
    const std::vector<ChannelMessage>& history =
        found == channelHistory.end() ? none : found->second;
    const std::uint64_t size = history.size();
    ChannelMessageList list;
    if (forward) {
        // The position is capped at the size, so a cursor past the end gives an empty page. With
        // five messages, position 2 and a limit of 2, this returns indexes 2 and 3, with 4 as the
        // next cursor and 2 as the previous one.
        const std::uint64_t start = std::min(position, size);
        for (std::uint64_t i = start;
             i < size && list.Messages.size() < static_cast<std::size_t>(limit); ++i)
            list.Messages.push_back(history[i]);
        const std::uint64_t end = start + list.Messages.size();
        if (end < size)
            list.NextCursor = detail::EncodeCursor("ch", end);
        if (start > 0)
            list.PrevCursor = detail::EncodeCursor("ch", start);
        // An empty page hands the caller's cursor back, so the same place can be asked for again
        // once messages have arrived.
        list.CacheableCursor = list.Messages.empty() ? cursor : detail::EncodeCursor("ch", end);
    } else {
        // Here the position is the exclusive upper end, and no cursor means starting from the
        // newest. With five messages and a limit of 2, `begin` is 3 and indexes 4 and 3 are
        // returned in that order.
        const std::uint64_t end = cursor.empty() ? size : std::min(position, size);
        // Compared before subtracting, since these are unsigned: with fewer messages than the
        // limit, `end - limit` would wrap round to a huge number.
        const std::uint64_t begin = end > static_cast<std::uint64_t>(limit) ? end - limit : 0;
        for (std::uint64_t i = end; i > begin; --i)
            list.Messages.push_back(history[i - 1]);
        if (begin > 0)
            list.NextCursor = detail::EncodeCursor("ch", begin);
        // Since a position marks the gap between two messages, this cursor works for a forward
        // listing that continues where this page's newest message ended.
        if (end < size)
            list.PrevCursor = detail::EncodeCursor("ch", end);
        list.CacheableCursor = detail::EncodeCursor("ch", size);
    }
    return Json(list);
}

// ---- matches ------------------------------------------------------------------------------

std::string EmbeddedServer::State::NewMatch(const std::string& handlerName,
                                            const std::map<std::string, std::string>& params,
                                            bool authoritative) {
    // A match that is not authoritative gets neither handler nor strand, so other methods test the
    // handler before they call RunHandler. The record is stored only once complete, so a failing
    // factory leaves nothing in `matches`.
    MatchRecord match;
    match.id = gameserver::detail::NewUuid();
    match.authoritative = authoritative;
    if (authoritative) {
        auto factory = matchHandlers.find(handlerName);
        if (factory == matchHandlers.end())
            throw ApiResponseException(ErrorKind::NotFound, "Match handler not found.");
        match.handler = factory->second(params);
        if (!match.handler)
            throw ApiResponseException(ErrorKind::Internal, "Match handler could not be made.");
        // Each authoritative match gets a strand of its own; the executor decides whether its work
        // runs inline or on a pool.
        match.strand = matchExecutor->NewStrand();
    }
    const std::string id = match.id;
    matches.emplace(id, std::move(match));
    return id;
}

Json EmbeddedServer::State::JoinMatch(ConnectionRecord& connection, const Json& body) {
    const std::string matchId = body.value("MatchId", std::string());
    auto found = matches.find(matchId);
    if (found == matches.end())
        throw ApiResponseException(ErrorKind::NotFound, "Match not found.");
    const UserPresence self = PresenceOf(connection);
    const std::string connectionId = connection.id;
    auto& presences = found->second.presences;
    // Joining again from the same connection is no error: it skips the notices and OnJoin and just
    // answers with the match as it stands.
    const bool joined = std::any_of(presences.begin(), presences.end(),
                                    [&](const auto& p) { return p.first == connectionId; });
    if (!joined) {
        // Sent before the joiner is added, so they receive no notice of their own arrival.
        for (const auto& [otherId, presence] : presences)
            Deliver(otherId, rt::kMatchPresence, MatchPresenceEvent{matchId, {self}, {}});
        // The joiner is listed before OnJoin runs, so the handler sees them in Presences and its
        // broadcasts reach them.
        presences.emplace_back(connectionId, self);
        connection.matches.insert(matchId);
        if (found->second.handler)
            RunHandler(found->second, "OnJoin",
                       [self](IMatchHandler& handler, MatchContext& context) {
                           Guarded("OnJoin", [&] { handler.OnJoin(context, self); });
                       });
    }
    found = matches.find(matchId);  // the handler may have ended it
    if (found == matches.end())
        throw ApiResponseException(ErrorKind::NotFound, "Match not found.");
    Match answer;
    answer.MatchId = matchId;
    answer.Authoritative = found->second.authoritative;
    answer.Label = found->second.label;
    // On an inline strand OnJoin has finished by now and a label it set is included. On a pooled
    // one it may not have run yet, so the answer can show the earlier label.
    answer.Size = static_cast<int>(found->second.presences.size());
    answer.Self = self;
    for (const auto& [otherId, presence] : found->second.presences)
        if (otherId != connectionId)
            answer.Presences.push_back(presence);
    return Json(answer);
}

void EmbeddedServer::State::LeaveMatch(ConnectionRecord& connection, const std::string& matchId) {
    auto found = matches.find(matchId);
    if (found == matches.end())
        throw ApiResponseException(ErrorKind::NotFound, "Match not found.");
    // Done before membership is tested, so the connection's own set is cleared even when the match
    // does not list it; that case then returns without notices.
    connection.matches.erase(matchId);
    auto& presences = found->second.presences;
    auto self = std::find_if(presences.begin(), presences.end(),
                             [&](const auto& p) { return p.first == connection.id; });
    if (self == presences.end())
        return;
    // Copied before the erase, because both the notice and the handler need it and queued work may
    // run much later.
    const UserPresence presence = self->second;
    presences.erase(self);
    for (const auto& [otherId, other] : presences)
        Deliver(otherId, rt::kMatchPresence, MatchPresenceEvent{matchId, {}, {presence}});
    if (found->second.handler) {
        RunHandler(found->second, "OnLeave",
                   [presence](IMatchHandler& handler, MatchContext& context) {
                       Guarded("OnLeave", [&] { handler.OnLeave(context, presence); });
                   });
        // An inline handler can end the match from within OnLeave, which would leave the old
        // iterator pointing at an erased record.
        found = matches.find(matchId);
        if (found == matches.end())
            return;
    }
    // A relayed match disappears with its last member. An authoritative one stays, even when
    // empty, until EndMatch.
    if (!found->second.authoritative && found->second.presences.empty())
        matches.erase(found);
}

void EmbeddedServer::State::MatchData(ConnectionRecord& connection, const Json& body) {
    // The chosen receivers travel in the same body as the message itself but are not part of
    // MatchState, so they are read separately.
    MatchState state = body.get<MatchState>();
    MatchData(connection, std::move(state), body.value("Presences", std::vector<UserPresence>()));
}

void EmbeddedServer::State::MatchData(ConnectionRecord& connection, MatchState state,
                                      const std::vector<UserPresence>& to) {
    auto found = matches.find(state.MatchId);
    if (found == matches.end())
        throw ApiResponseException(ErrorKind::NotFound, "Match not found.");
    const auto& presences = found->second.presences;
    if (std::none_of(presences.begin(), presences.end(),
                     [&](const auto& p) { return p.first == connection.id; }))
        throw ApiResponseException(ErrorKind::PermissionDenied,
                                   "Join the match before sending to it.");
    // Overwrites whatever sender the client put in, so receivers and handlers see the connection
    // that really sent it.
    state.UserPresence = PresenceOf(connection);
    if (found->second.handler) {
        detail::RequireNesting(state.State, "The match state");
        // OnState is not wrapped in Guarded here, unlike OnJoin and OnLeave: run inline, its
        // exception travels up to AnswerTo and the sender gets an error. On a pool RunHandler logs
        // it. The receiver list `to` is not passed on; the handler decides who hears what.
        RunHandler(found->second, "OnState",
                   [state = std::move(state)](IMatchHandler& handler, MatchContext& context) {
                       handler.OnState(context, state);
                   });
    } else {
        // Without a handler the server only relays. The sender is left out, even if `to` names
        // them.
        BroadcastMatch(found->second, state.OpCode, state.State, to, state.UserPresence,
                       connection.id);
    }
}

// Needs a match that has a strand and a handler. After an inline call `match` may already be
// erased, so callers look it up again. `what` is kept as a plain pointer for later work and must
// therefore outlive this call, as a string literal does.
void EmbeddedServer::State::RunHandler(
    MatchRecord& match, const char* what,
    std::function<void(IMatchHandler& handler, MatchContext& context)> call) {
    if (match.strand->Inline()) {
        MatchContextImpl context(*this, match.id, match.strand, *match.handler);
        call(*match.handler, context);
        return;
    }
    // The handler lives until the strand's last work (EndMatch), after this.
    match.strand->Post([server = self->weak_from_this(), handler = match.handler.get(),
                        id = match.id, strand = std::weak_ptr<IMatchStrand>(match.strand), what,
                        call = std::move(call)] {
        // Queued work holds only weak pointers, so it turns into nothing when the server or the
        // strand has gone by its turn.
        auto alive = server.lock();
        auto running = strand.lock();
        if (!alive || !running)
            return;
        // Built afresh in the task because a context made at posting time would be gone. The
        // server's lock is not held here; the context takes it for each call.
        MatchContextImpl context(*alive->_state, id, std::move(running), *handler);
        Guarded(what, [&] { call(*handler, context); });
    });
}

std::string EmbeddedServer::State::SignalHandler(IMatchHandler& handler, const std::string& matchId,
                                                 const std::string& data,
                                                 std::shared_ptr<IMatchStrand> strand) {
    // Takes no lock and catches nothing: the caller decides whether the lock is held, and an
    // exception from OnSignal reaches that caller.
    MatchContextImpl context(*this, matchId, std::move(strand), handler);
    return handler.OnSignal(context, data);
}

void EmbeddedServer::State::EndMatch(const std::string& matchId) {
    auto found = matches.find(matchId);
    if (found == matches.end())
        return;
    // Only the back references are removed. The members get no presence notice from here.
    for (const auto& [connectionId, presence] : found->second.presences)
        if (auto connection = connections.find(connectionId); connection != connections.end())
            connection->second.matches.erase(matchId);
    // Handler and strand are moved out before the record is erased, so neither is destroyed with
    // it while one of the handler's callbacks may be running.
    std::shared_ptr<IMatchHandler> handler = std::move(found->second.handler);
    std::shared_ptr<IMatchStrand> strand = std::move(found->second.strand);
    matches.erase(found);
    // The handler goes with the strand's last work: never inside one of its own callbacks.
    if (strand)
        strand->Close([handler = std::move(handler)]() mutable { handler.reset(); });
}

void EmbeddedServer::State::BroadcastMatch(MatchRecord& match, std::int64_t opCode,
                                           const std::string& state,
                                           const std::vector<UserPresence>& to,
                                           const std::optional<UserPresence>& sender,
                                           const std::string& exceptConnection) {
    MatchState message;
    message.MatchId = match.id;
    message.OpCode = opCode;
    message.State = state;
    message.UserPresence = sender;
    // One read-only message is shared by all receiving queues, so a large state is not copied or
    // written out once for each member.
    const auto shared = std::make_shared<const MatchState>(std::move(message));
    for (const auto& entry : match.presences) {
        const std::string& connectionId = entry.first;
        if (connectionId == exceptConnection)
            continue;
        // An empty list means every member; otherwise only members named by session id receive it.
        // Names that are not in the match have no effect.
        if (!to.empty() && std::none_of(to.begin(), to.end(), [&](const UserPresence& p) {
                return p.SessionId == connectionId;
            }))
            continue;
        if (auto connection = connections.find(connectionId); connection != connections.end())
            DeliverItem(connection->second.queue,
                        {detail::ConnectionQueue::Kind::Match, std::string(), shared});
    }
}

// ---- matchmaker ---------------------------------------------------------------------------

Json EmbeddedServer::State::AddTicket(ConnectionRecord& connection, const Json& body) {
    detail::TicketRecord ticket;
    MatchmakerEntry& entry = ticket.entry;
    entry.Ticket = gameserver::detail::NewUuid();
    // A snapshot: a status changed while the ticket waits does not show in the match found later.
    entry.Presence = PresenceOf(connection);
    entry.Query = body.value("Query", std::string("*"));
    // The counts are read over the full range of int and judged together below, so a count of 0
    // gets the matchmaker's own error message.
    entry.MinCount =
        static_cast<int>(detail::WholeNumber(body, "MinCount", 2, INT32_MIN, INT32_MAX));
    entry.MaxCount =
        static_cast<int>(detail::WholeNumber(body, "MaxCount", 2, INT32_MIN, INT32_MAX));
    if (body.contains("CountMultiple") && !body["CountMultiple"].is_null())
        entry.CountMultiple =
            static_cast<int>(detail::WholeNumber(body, "CountMultiple", 1, INT32_MIN, INT32_MAX));
    entry.StringProperties = body.value("StringProperties", std::map<std::string, std::string>());
    entry.NumericProperties = body.value("NumericProperties", std::map<std::string, double>());
    // Match handlers read these as whole numbers: keep every one where a 32-bit conversion is
    // defined.
    for (const auto& [name, value] : entry.NumericProperties)
        if (!(value > -2147483648.0 && value < 2147483648.0))
            throw ApiResponseException(ErrorKind::InvalidArgument,
                                       "The numeric property " + name + " is out of range.");
    // MinCount 2 with MaxCount 4 passes, while 4 with 2 does not. DefaultPairing relies on this
    // when it converts the counts to unsigned and takes a remainder by CountMultiple.
    if (entry.MinCount < 1 || entry.MaxCount < entry.MinCount || entry.MaxCount > 100 ||
        (entry.CountMultiple && *entry.CountMultiple < 1))
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid matchmaker counts.");
    ticket.connectionId = connection.id;
    // Tickets are keyed by random ids, so this rising number is what records who came first.
    ticket.seq = ++nextSeq;
    const std::string id = entry.Ticket;
    tickets.emplace(id, std::move(ticket));
    // Only marks the work; HandleEnvelope runs the matchmaker after this request's answer has been
    // handed over.
    matchmakerDirty = true;
    return Json(MatchmakerTicket{id});
}

void EmbeddedServer::State::RemoveTicket(ConnectionRecord& connection, const std::string& ticket) {
    auto found = tickets.find(ticket);
    // A ticket owned by another connection gives the same error as one that does not exist.
    if (found == tickets.end() || found->second.connectionId != connection.id)
        throw ApiResponseException(ErrorKind::NotFound, "Ticket not found.");
    tickets.erase(found);
}

void EmbeddedServer::State::RunMatchmaker() {
    // Pointers into the map stay good here because no ticket is added or erased until the entries
    // have been copied into `waiting`.
    std::vector<const detail::TicketRecord*> ordered;
    for (const auto& [id, ticket] : tickets)
        ordered.push_back(&ticket);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return a->seq < b->seq; });
    std::vector<MatchmakerEntry> waiting;
    for (const auto* ticket : ordered)
        waiting.push_back(ticket->entry);
    if (waiting.empty())
        return;

    // An installed `pairing` replaces the default altogether. Whatever it returns is used only for
    // its ticket ids, as the loop below reads the stored entries again.
    const auto groups = pairing ? pairing(waiting) : DefaultPairing(waiting);
    for (const auto& group : groups) {
        std::vector<std::pair<MatchmakerEntry, std::string>> members;
        for (const auto& entry : group) {
            auto found = tickets.find(entry.Ticket);
            if (found == tickets.end())
                continue;  // already matched or removed
            members.emplace_back(found->second.entry, found->second.connectionId);
            // Erased as soon as it is taken, so a ticket named twice by the pairing joins just the
            // first group that names it. The entry and connection id were copied out beforehand.
            tickets.erase(found);
        }
        if (members.empty())
            continue;
        std::vector<MatchmakerEntry> entries;
        for (const auto& member : members)
            entries.push_back(member.first);
        // The hook may name a match of its own, such as an authoritative one. An empty id, or no
        // hook, makes a relayed match instead. Nobody is joined here; the clients get the id and
        // join themselves.
        std::string matchId = matchedHook ? matchedHook(*self, entries) : std::string();
        if (matchId.empty())
            matchId = NewMatch({}, {}, false);

        std::vector<MatchmakerUser> users;
        for (const auto& entry : entries)
            users.push_back({entry.Presence, entry.StringProperties, entry.NumericProperties});
        for (std::size_t i = 0; i < members.size(); ++i) {
            // `users` was built in the same order as `members`, so index i is the receiver's own
            // entry within the shared list.
            MatchmakerMatched matched{members[i].first.Ticket, matchId, users, users[i]};
            Deliver(members[i].second, rt::kMatchmakerMatched, matched);
        }
    }
}

}  // namespace gorvane::gameserver::embedded
