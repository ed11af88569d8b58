/*
 * Runs requests and notices over a realtime channel, as a rule as JSON envelopes. A request gets a
 * fresh Cid, is entered in the shared SocketCore as waiting, and is then sent; the envelope that
 * comes back with the same Cid completes it on the scheduler ConnectAsync recorded. Envelopes
 * without a Cid are decoded into records and handed to the listeners on the receive thread. The
 * core is shared by the socket and the channel's callbacks, and its mutex guards the waiting
 * requests and the scheduler. A request ends by its answer, by its timeout or by the close of the
 * channel, whichever removes it from the waiting map first.
 */
#include "Platform/GameServer/Socket.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "Platform/GameServer/Detail/Timeout.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/MatchRecordChannel.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::gameserver {

namespace {

// Bytes that are not valid UTF-8 become replacement characters; with the default handler dump
// would throw on them. The -1 keeps the text on one line.
std::string Dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Turns an answer body into its record. A body of the wrong shape surfaces as a
// TransportException, so callers of the socket need not know the JSON library's exceptions.
template <class T>
T DecodeAnswer(const Json& body) {
    try {
        return body.get<T>();
    } catch (const Json::exception& error) {
        throw TransportException(std::string("Malformed socket answer from the game server: ") +
                                 error.what());
    }
}

// What the channel's receive thread and the main thread share: the requests
// waiting for an answer and the notice lists.
struct SocketCore {
    std::mutex mutex;
    // Requests by Cid. An entry is present exactly as long as nobody has settled the request, so
    // taking it out under the mutex is what gives the right to complete it.
    std::unordered_map<std::string, tasks::CompletionSource<Json>> pending;
    // Empty until the first ConnectAsync. Written by the connecting thread and read by the receive
    // thread, hence under the mutex.
    tasks::SchedulerHandle scheduler;

    Notice<> connected;
    Notice<const std::string&> closed;
    Notice<const SocketError&> error;
    Notice<const MatchState&> matchState;
    Notice<const MatchmakerMatched&> matchmakerMatched;
    Notice<const MatchPresenceEvent&> matchPresence;
    Notice<const ChannelMessage&> channelMessage;
    Notice<const ChannelPresenceEvent&> channelPresence;
    Notice<const StatusPresenceEvent&> statusPresence;
    Notice<const StreamState&> streamState;
    Notice<const StreamPresenceEvent&> streamPresence;
    Notice<const Notification&> notification;

    // A notice added to the core needs its line here too, or its listeners would still run while a
    // destroyed socket closes its channel.
    void ClearNotices() {
        connected.RemoveAll();
        closed.RemoveAll();
        error.RemoveAll();
        matchState.RemoveAll();
        matchmakerMatched.RemoveAll();
        matchPresence.RemoveAll();
        channelMessage.RemoveAll();
        channelPresence.RemoveAll();
        statusPresence.RemoveAll();
        streamState.RemoveAll();
        streamPresence.RemoveAll();
        notification.RemoveAll();
    }

    void SetScheduler(tasks::SchedulerHandle s) {
        std::lock_guard lock(mutex);
        scheduler = std::move(s);
    }

    // Must come before the request is sent. An emplace does not replace an entry with the same
    // Cid, so this relies on the Cids being unique.
    void AddPending(const std::string& cid, tasks::CompletionSource<Json> source) {
        std::lock_guard lock(mutex);
        pending.emplace(cid, std::move(source));
    }

    // Used by the timeout; erasing a Cid that is already gone does nothing.
    void DropPending(const std::string& cid) {
        std::lock_guard lock(mutex);
        pending.erase(cid);
    }

    // Any thread: completes a waiting request on the main thread.
    void Complete(const std::string& cid, Json body, std::exception_ptr failure) {
        tasks::SchedulerHandle target;
        std::optional<tasks::CompletionSource<Json>> source;
        {
            std::lock_guard lock(mutex);
            auto it = pending.find(cid);
            if (it == pending.end())
                return;  // timed out meanwhile
            // Moved out and erased in one locked step, so a timeout or a close that comes later no
            // longer finds the request. The source itself is completed only after the lock is
            // released.
            source = std::move(it->second);
            pending.erase(it);
            target = scheduler;
        }
        if (!target)
            return;
        // The caller's continuation belongs on the main thread, so the result is posted instead of
        // being set here on the receive thread. A null `failure` means success.
        target.Post([source = std::move(*source), body = std::move(body), failure]() mutable {
            if (failure) {
                source.TrySetException(failure);
            } else {
                source.TrySetResult(std::move(body));
            }
        });
    }

    // Empties the waiting map in one swap under the lock, then fails the taken requests on the
    // main thread. A request added after the swap is not touched, as it belongs to the map's next
    // contents.
    void FailAllPending(const std::string& reason) {
        std::unordered_map<std::string, tasks::CompletionSource<Json>> failed;
        tasks::SchedulerHandle target;
        {
            std::lock_guard lock(mutex);
            failed.swap(pending);
            target = scheduler;
        }
        if (!target || failed.empty())
            return;
        // One exception object is shared by all the failed requests.
        auto failure = std::make_exception_ptr(SocketException(reason));
        target.Post([failed = std::move(failed), failure]() mutable {
            for (auto& [cid, source] : failed)
                source.TrySetException(failure);
        });
    }

    // ---- receive thread ----

    void OnOpened() { connected.Invoke(); }

    // The waiting requests are taken out before the listeners hear of the close, so a listener
    // finds none of them still pending. Their failures are only posted to the main thread, so
    // listeners may run before the callers see them.
    void OnClosed(const std::string& reason) {
        FailAllPending("The socket closed: " + reason);
        closed.Invoke(reason);
    }

    // Sorts one incoming text into an answer or a notice. Text that is not JSON, JSON that is not
    // an object and members of the wrong type each become an error notice, so no JSON exception
    // reaches the channel.
    void OnReceived(const std::string& text) {
        Json envelope;
        try {
            envelope = Json::parse(text);
        } catch (const Json::exception& e) {
            error.Invoke(
                SocketError{std::string("Malformed message from the game server: ") + e.what()});
            return;
        }
        if (!envelope.is_object()) {
            error.Invoke(SocketError{"Malformed message from the game server: not an object"});
            return;
        }
        try {
            // The presence of a Cid alone decides: with one it is an answer, even if an Op is
            // there too. A Cid that is not a string throws and is reported below, and no waiting
            // request is completed by it.
            if (auto cid = envelope.find("Cid"); cid != envelope.end()) {
                OnAnswer(cid->get<std::string>(), envelope);
            } else {
                OnNotice(envelope.value("Op", std::string()),
                         envelope.value("Body", Json::object()));
            }
        } catch (const Json::exception& e) {
            // Covers decoding only: Notice::Invoke catches what listeners throw, so their
            // exceptions are not mistaken for malformed messages.
            error.Invoke(
                SocketError{std::string("Malformed message from the game server: ") + e.what()});
        }
    }

    // An "Error" member wins over a "Body". Members missing from the error take defaults:
    // {"Message": "no"} gives status 500, code 13 and the message "no". An answer without a body
    // completes with an empty object, which suits requests whose answer carries nothing.
    void OnAnswer(const std::string& cid, const Json& envelope) {
        if (auto err = envelope.find("Error"); err != envelope.end()) {
            const int status = err->value("Status", 500);
            const int code = err->value("Code", 13);
            const std::string message = err->value("Message", std::string("Server error"));
            Complete(cid, Json(),
                     std::make_exception_ptr(ApiResponseException(status, code, message)));
            return;
        }
        Complete(cid, envelope.value("Body", Json::object()), nullptr);
    }

    // Picks the record type by `op`, decodes the whole body and only then invokes the listeners,
    // so they never get a half-read record. Apart from notification items, a body that does not
    // decode throws to OnReceived, which reports it.
    void OnNotice(const std::string& op, const Json& body) {
        if (op == rt::kNotifications) {
            // One malformed notification does not drop the others of its batch.
            for (const auto& item : body.value("Notifications", Json::array())) {
                // In a batch of three whose second item is malformed, listeners get the first,
                // then one error notice is raised, then they get the third.
                Notification decoded;
                try {
                    decoded = item.get<Notification>();
                } catch (const Json::exception& e) {
                    error.Invoke(SocketError{std::string("Malformed notification: ") + e.what()});
                    continue;
                }
                notification.Invoke(decoded);
            }
        } else if (op == rt::kMatchData) {
            // A channel that carries records invokes this same notice directly, so listeners need
            // not know which way the match data came.
            matchState.Invoke(body.get<MatchState>());
        } else if (op == rt::kMatchPresence) {
            matchPresence.Invoke(body.get<MatchPresenceEvent>());
        } else if (op == rt::kMatchmakerMatched) {
            matchmakerMatched.Invoke(body.get<MatchmakerMatched>());
        } else if (op == rt::kChannelMessage) {
            channelMessage.Invoke(body.get<ChannelMessage>());
        } else if (op == rt::kChannelPresence) {
            channelPresence.Invoke(body.get<ChannelPresenceEvent>());
        } else if (op == rt::kStatusPresence) {
            statusPresence.Invoke(body.get<StatusPresenceEvent>());
        } else if (op == rt::kStreamData) {
            streamState.Invoke(body.get<StreamState>());
        } else if (op == rt::kStreamPresence) {
            streamPresence.Invoke(body.get<StreamPresenceEvent>());
        } else if (op == rt::kError) {
            error.Invoke(body.get<SocketError>());
        }
        // Other notices are of newer servers: ignored.
    }
};

// The main-thread side of the connection: it numbers and sends requests and awaits their answers,
// while everything the receive thread touches is in the core. It shares ownership of the channel.
class Socket final : public ISocket, public std::enable_shared_from_this<Socket> {
public:
    Socket(std::shared_ptr<IRealtimeChannel> channel, double requestTimeout)
        : _core(std::make_shared<SocketCore>()),
          _channel(std::move(channel)),
          _requestTimeout(requestTimeout) {
        // The callbacks hold the core and not the socket, so a callback that runs late never
        // reaches a destroyed socket, and the channel does not keep the socket alive.
        std::shared_ptr<SocketCore> core = _core;
        _channel->SetCallbacks({
            [core] { core->OnOpened(); },
            [core](const std::string& envelope) { core->OnReceived(envelope); },
            [core](const std::string& reason) { core->OnClosed(reason); },
        });
        // Null for a channel that carries text only. The pointer owns nothing; it stays valid
        // because _channel holds the same object. The receiver is installed here because it has to
        // be set before the first connect.
        if ((_records = dynamic_cast<IMatchRecordChannel*>(_channel.get())))
            _records->SetMatchStateReceiver(
                [core](const MatchState& state) { core->matchState.Invoke(state); });
    }

    // A socket that is going away tells nobody: its listeners are dropped
    // before the connection closes.
    ~Socket() override {
        // The order matters: a channel may report the close from within Close. The core still gets
        // that report and fails the waiting requests, but no listener runs.
        _core->ClearNotices();
        _channel->Close();
    }

    // A coroutine, so the exceptions below come out of the returned task. Connecting an open
    // socket succeeds without doing anything; a second call while the first is still under way
    // fails.
    tasks::Task<void> ConnectAsync(std::shared_ptr<ISession> session, bool appearOnline,
                                   int timeoutSeconds, std::string langTag) override {
        if (!session)
            throw std::invalid_argument("A socket connects with a session");
        if (_channel->IsOpen())
            co_return;
        if (_connecting)
            throw SocketException("The socket is already connecting");
        // Recorded before the channel starts connecting, because answers arrive on the receive
        // thread and need to know where to complete. Call ConnectAsync on the thread that is to
        // see the results.
        _core->SetScheduler(tasks::Scheduler::CurrentHandle());
        _connecting = true;
        // Weak, so that the timeout callback does not prolong the channel's life.
        std::weak_ptr<IRealtimeChannel> channel = _channel;
        try {
            RealtimeConnectRequest request{session->AuthToken(), appearOnline, std::move(langTag)};
            // On a timeout the channel is closed as well, so an attempt that was given up does not
            // turn into an open connection later on.
            tasks::Task<void> connect = detail::WithTimeout(
                _channel->ConnectAsync(std::move(request)), timeoutSeconds, {}, [channel] {
                    if (auto c = channel.lock())
                        c->Close();
                    return std::make_exception_ptr(
                        SocketException("The socket connection timed out"));
                });
            co_await connect;
        } catch (...) {
            // Without this reset a failed attempt would make every later ConnectAsync fail as
            // already connecting.
            _connecting = false;
            throw;
        }
        _connecting = false;
    }

    // Does not fail the waiting requests itself; that happens when the channel reports the close
    // through OnClosed. The task returned is already complete.
    tasks::Task<void> CloseAsync() override {
        _channel->Close();
        return tasks::CompletedTask();
    }

    bool IsConnected() const override { return _channel->IsOpen(); }
    bool IsConnecting() const override { return _connecting; }

    tasks::Task<void> UpdateStatusAsync(std::optional<std::string> status) override {
        Json request = Json{{"Status", status}};
        // The answer's body is not used, but awaiting it makes the task end only once the server
        // has answered, and makes a server error fail it. The other requests without a result work
        // the same way.
        co_await Request(rt::kStatusUpdate, std::move(request));
    }

    tasks::Task<Status> FollowUsersAsync(std::vector<std::string> userIds,
                                         std::vector<std::string> usernames) override {
        Json request = Json{{"UserIds", userIds}, {"Usernames", usernames}};
        // Three kinds of failure can leave here: a SocketException for a timeout or a lost
        // connection, an ApiResponseException for an error from the server, and a
        // TransportException from DecodeAnswer when the body does not fit.
        Json body = co_await Request(rt::kStatusFollow, std::move(request));
        co_return DecodeAnswer<Status>(body);
    }

    tasks::Task<ApiRpc> RpcAsync(std::string id, std::optional<std::string> payload) override {
        Json request = Json{{"Id", id}, {"Payload", payload}};
        Json body = co_await Request(rt::kRpc, std::move(request));
        co_return DecodeAnswer<ApiRpc>(body);
    }

    tasks::Task<Channel> JoinChatAsync(std::string target, ChannelType type, bool persistence,
                                       bool hidden) override {
        // The channel type travels as its enum number, so ChannelType::Group is sent as 3.
        // Renumbering the enum would change what goes over the wire.
        Json request = Json{{"Target", target},
                            {"Type", static_cast<int>(type)},
                            {"Persistence", persistence},
                            {"Hidden", hidden}};
        Json body = co_await Request(rt::kChannelJoin, std::move(request));
        co_return DecodeAnswer<Channel>(body);
    }

    tasks::Task<ChannelMessageAck> WriteChatMessageAsync(std::string channelId,
                                                         std::string content) override {
        Json request = Json{{"ChannelId", channelId}, {"Content", content}};
        Json body = co_await Request(rt::kChannelWrite, std::move(request));
        co_return DecodeAnswer<ChannelMessageAck>(body);
    }

    tasks::Task<void> LeaveChatAsync(std::string channelId) override {
        Json request = Json{{"ChannelId", channelId}};
        co_await Request(rt::kChannelLeave, std::move(request));
    }

    tasks::Task<Match> JoinMatchAsync(std::string matchId,
                                      std::map<std::string, std::string> metadata) override {
        Json request = Json{{"MatchId", matchId}, {"Metadata", metadata}};
        Json body = co_await Request(rt::kMatchJoin, std::move(request));
        co_return DecodeAnswer<Match>(body);
    }

    tasks::Task<void> LeaveMatchAsync(std::string matchId) override {
        Json request = Json{{"MatchId", matchId}};
        co_await Request(rt::kMatchLeave, std::move(request));
    }

    // Takes the record route when the channel offers one and builds a JSON envelope otherwise.
    // Both routes use the same Cids and the same waiting map, since the answer comes as envelope
    // text either way.
    tasks::Task<void> SendMatchStateAsync(std::string matchId, std::int64_t opCode,
                                          std::string state,
                                          std::vector<UserPresence> presences) override {
        MatchState message;
        message.MatchId = std::move(matchId);
        message.OpCode = opCode;
        message.State = std::move(state);
        // The record channel ignores a send while it is not open, which would leave the request
        // waiting for its timeout. Falling through to Request makes it fail at once instead.
        if (_records && _channel->IsOpen()) {
            const std::string cid = NextCid();
            // Tracked before the send: the answer may arrive on the receive thread before
            // SendMatchState returns, and Complete drops an answer whose Cid it does not find.
            auto answer = Track(cid);
            _records->SendMatchState(cid, message, presences);
            co_await std::move(answer);
            co_return;
        }
        Json body = message;
        // The addressees are no part of the MatchState record, so they are added to its JSON form.
        body["Presences"] = presences;
        co_await Request(rt::kMatchData, std::move(body));
    }

    tasks::Task<MatchmakerTicket> AddMatchmakerAsync(
        std::string query, int minCount, int maxCount,
        std::map<std::string, std::string> stringProperties,
        std::map<std::string, double> numericProperties,
        std::optional<int> countMultiple) override {
        Json request = Json{{"Query", query},
                            {"MinCount", minCount},
                            {"MaxCount", maxCount},
                            {"StringProperties", stringProperties},
                            {"NumericProperties", numericProperties},
                            {"CountMultiple", countMultiple}};
        Json body = co_await Request(rt::kMatchmakerAdd, std::move(request));
        co_return DecodeAnswer<MatchmakerTicket>(body);
    }

    tasks::Task<void> RemoveMatchmakerAsync(std::string ticket) override {
        Json request = Json{{"Ticket", ticket}};
        co_await Request(rt::kMatchmakerRemove, std::move(request));
    }

    // These references point into the core. Listeners can be added before connecting and stay
    // through a close and a reconnect; only the destructor drops them all.
    Notice<>& Connected() override { return _core->connected; }
    Notice<const std::string&>& Closed() override { return _core->closed; }
    Notice<const SocketError&>& ReceivedError() override { return _core->error; }
    Notice<const MatchState&>& ReceivedMatchState() override { return _core->matchState; }
    Notice<const MatchmakerMatched&>& ReceivedMatchmakerMatched() override {
        return _core->matchmakerMatched;
    }
    Notice<const MatchPresenceEvent&>& ReceivedMatchPresence() override {
        return _core->matchPresence;
    }
    Notice<const ChannelMessage&>& ReceivedChannelMessage() override {
        return _core->channelMessage;
    }
    Notice<const ChannelPresenceEvent&>& ReceivedChannelPresence() override {
        return _core->channelPresence;
    }
    Notice<const StatusPresenceEvent&>& ReceivedStatusPresence() override {
        return _core->statusPresence;
    }
    Notice<const StreamState&>& ReceivedStreamState() override { return _core->streamState; }
    Notice<const StreamPresenceEvent&>& ReceivedStreamPresence() override {
        return _core->streamPresence;
    }
    Notice<const Notification&>& ReceivedNotification() override { return _core->notification; }

private:
    // The common path of the enveloped requests. It is no coroutine, so the envelope is sent
    // during the call, not when the task is awaited, and a closed channel is reported through a
    // failed task rather than a throw.
    tasks::Task<Json> Request(std::string op, Json body) {
        if (!_channel->IsOpen()) {
            return tasks::Task<Json>::FromException(
                std::make_exception_ptr(SocketException("The socket is not connected")));
        }
        const std::string cid = NextCid();
        // Registered before Send for the same reason as in SendMatchStateAsync: a quick answer
        // must find its entry.
        auto answer = Track(cid);
        _channel->Send(Dump(Json{{"Cid", cid}, {"Op", std::move(op)}, {"Body", std::move(body)}}));
        return answer;
    }

    // Gives "1", "2" and so on for the life of the socket. The count goes on after a reconnect, so
    // a late answer to an old request cannot match a new one. The counter has no lock, so requests
    // must come from one thread.
    std::string NextCid() { return std::to_string(++_nextCid); }

    // The answer to request `cid`, which times out after the request timeout.
    tasks::Task<Json> Track(const std::string& cid) {
        tasks::CompletionSource<Json> source;
        // The map keeps a copy of the source; completing that copy completes the task awaited
        // here.
        _core->AddPending(cid, source);
        std::weak_ptr<SocketCore> core = _core;
        // On a timeout the entry is removed first, so the map does not keep abandoned requests and
        // a late answer finds nothing to complete. The Cid is captured by value because the
        // caller's string may be gone by then.
        return detail::WithTimeout(source.GetTask(), _requestTimeout, {}, [core, cid] {
            if (auto c = core.lock())
                c->DropPending(cid);
            return std::make_exception_ptr(SocketException("The socket request timed out"));
        });
    }

    std::shared_ptr<SocketCore> _core;
    std::shared_ptr<IRealtimeChannel> _channel;
    IMatchRecordChannel* _records = nullptr;  // the same channel, when it carries records
    double _requestTimeout;
    // Covers only the time ConnectAsync is waiting; whether the socket is connected is asked of
    // the channel.
    bool _connecting = false;
    std::uint64_t _nextCid = 0;
};

}  // namespace

std::shared_ptr<ISocket> CreateSocket(std::shared_ptr<IRealtimeChannel> channel,
                                      double requestTimeoutSeconds) {
    // Checked here because the constructor uses the channel at once to install its callbacks.
    if (!channel)
        throw std::invalid_argument("A socket needs a realtime channel");
    return std::make_shared<Socket>(std::move(channel), requestTimeoutSeconds);
}

}  // namespace gorvane::gameserver
