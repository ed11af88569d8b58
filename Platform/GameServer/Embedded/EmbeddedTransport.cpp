// The embedded server's transport: requests answered on the main thread at a
// later frame, and realtime channels whose traffic a receive thread delivers
// (or, for hosted sockets, the thread the server sends on).
#include <thread>

#include "Platform/GameServer/Embedded/Detail/Frames.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/MatchRecordChannel.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/CompletionSource.h"

namespace gorvane::gameserver::embedded {

namespace {

// Shared by both failure paths: a request fails with it as a TransportException, a connect as a
// SocketException.
constexpr const char* kUnreachable = "The game server is unreachable";

// The failure is set from the posted callback, so the caller first gets a pending task. The
// callback holds its own copy of the source, since the local one is gone by then.
template <class T>
tasks::Task<T> FailAfterFrames(int frames, std::exception_ptr failure) {
    tasks::CompletionSource<T> source;
    detail::PostAfterFrames(frames,
                            [source, failure]() mutable { source.TrySetException(failure); });
    return source.GetTask();
}

class EmbeddedTransport final : public ITransport {
public:
    explicit EmbeddedTransport(std::shared_ptr<EmbeddedServer> server)
        : _server(std::move(server)) {}

    tasks::Task<TransportResponse> SendAsync(TransportRequest request) override {
        const FaultMode faults = _server->Faults();
        // At least one frame, so that the task is pending when it is returned: a delay of 0 or
        // below gives 1, a delay of 3 gives 4.
        const int frames = 1 + std::max(0, faults.AnswerDelayFrames);
        // Checked before Handle, so a request to an unreachable server changes nothing in it.
        if (faults.Unreachable)
            return FailAfterFrames<TransportResponse>(
                frames, std::make_exception_ptr(TransportException(kUnreachable)));
        tasks::CompletionSource<TransportResponse> source;
        // The request takes effect now and only its answer waits. Requests therefore act on the
        // server in the order of the calls, whatever delay their answers have.
        TransportResponse response = _server->Handle(request);
        detail::PostAfterFrames(
            frames, [source, response]() mutable { source.TrySetResult(std::move(response)); });
        return source.GetTask();
    }

    // Defined after EmbeddedChannel, whose complete type it needs.
    std::shared_ptr<IRealtimeChannel> NewRealtimeChannel() override;

private:
    std::shared_ptr<EmbeddedServer> _server;
};

class EmbeddedTransportFactory final : public ITransportFactory {
public:
    explicit EmbeddedTransportFactory(std::shared_ptr<EmbeddedServer> server)
        : _server(std::move(server)) {}
    // The endpoint is ignored: whichever one is asked for, the transport leads to this server.
    std::shared_ptr<ITransport> Create(const Endpoint&) override { return _server->Transport(); }

private:
    std::shared_ptr<EmbeddedServer> _server;
};

}  // namespace

// A channel serves one connection at a time and can connect again after a close. Each connection
// gets a new queue, which the server fills and which either a receive thread or an inline sink
// empties into the callbacks.
class EmbeddedChannel final : public IRealtimeChannel, public IMatchRecordChannel {
public:
    EmbeddedChannel(std::shared_ptr<EmbeddedServer> server, bool inlineDelivery)
        : _server(std::move(server)), _inline(inlineDelivery) {}

    // Destroying a std::thread that is still joinable ends the process, so the thread is joined or
    // detached before the members go.
    ~EmbeddedChannel() override {
        Close();
        ReleaseThread();
    }

    void SetCallbacks(Callbacks callbacks) override {
        // Assigns the base part alone, which keeps a receiver set earlier through
        // SetMatchStateReceiver. A connection works on the copy taken in ConnectAsync, so
        // callbacks set later apply from the next connect.
        static_cast<IRealtimeChannel::Callbacks&>(_callbacks) = std::move(callbacks);
    }

    tasks::Task<void> ConnectAsync(RealtimeConnectRequest request) override {
        if (IsOpen())
            return tasks::CompletedTask();
        // A connection that is no longer open can still have its queue and thread here. Both go
        // first, because assigning to a joinable std::thread ends the process.
        Close();
        ReleaseThread();
        const FaultMode faults = _server->Faults();
        const int frames = 1 + std::max(0, faults.AnswerDelayFrames);
        if (faults.Unreachable)
            return FailAfterFrames<void>(frames,
                                         std::make_exception_ptr(SocketException(kUnreachable)));
        if (faults.HangSocketConnect) {
            // This task stays pending until Close cancels it; another ConnectAsync does so too,
            // through its own Close.
            _pendingConnect.emplace();
            return _pendingConnect->GetTask();
        }

        // Made apart from its reference counts: the server's weak entry of a closed connection's
        // queue keeps only those counts until the list drops it.
        auto queue = std::shared_ptr<detail::ConnectionQueue>(new detail::ConnectionQueue(_open));
        if (_inline)
            queue->SetSink([callbacks = _callbacks](detail::ConnectionQueue::Item item) {
                Deliver(callbacks, item);
            });
        // Queued before the server is given the queue, so the opening stands ahead of any traffic.
        queue->PushOpened();
        EmbeddedServer::State& state = *_server->_state;
        try {
            // Accepting and opening share one lock, so no other holder of it finds the connection
            // accepted but its queue not yet open.
            detail::StateLock lock(state);
            _connectionId = state.Accept(request, queue);
            queue->SetOpen();
        } catch (const ApiResponseException& e) {
            // A refused connection leaves _queue empty and starts no thread, so a later Close has
            // nothing to disconnect. The server's status code travels on in the SocketException.
            return FailAfterFrames<void>(
                frames, std::make_exception_ptr(SocketException(e.what(), e.StatusCode())));
        }
        _queue = queue;
        {
            detail::StateLock lock(state);
            // The closed connections' entries go before the list would grow.
            if (state.queues.size() == state.queues.capacity())
                std::erase_if(state.queues, [](const auto& weak) { return weak.expired(); });
            state.queues.push_back(queue);
        }
        if (!_inline)
            _thread = std::thread(&EmbeddedChannel::Receive, queue, _callbacks);

        tasks::CompletionSource<void> source;
        detail::PostAfterFrames(frames, [source]() mutable { source.TrySetResult(); });
        return source.GetTask();
    }

    void Send(std::string envelope) override {
        // An envelope sent while the channel is closed is dropped without an error.
        if (!IsOpen())
            return;
        EmbeddedServer::State& state = *_server->_state;
        detail::StateLock lock(state);
        state.HandleEnvelope(_connectionId, envelope);
    }

    void SetMatchStateReceiver(std::function<void(const MatchState&)> receiver) override {
        _callbacks.receivedMatchState = std::move(receiver);
    }

    void SendMatchState(const std::string& cid, const MatchState& message,
                        const std::vector<UserPresence>& to) override {
        if (!IsOpen())
            return;
        EmbeddedServer::State& state = *_server->_state;
        detail::StateLock lock(state);
        // The record goes to the server as it is, without being written to an envelope's text and
        // read back.
        state.HandleMatchState(_connectionId, cid, message, to);
    }

    void Close() override {
        if (_pendingConnect) {
            _pendingConnect->TrySetCanceled();
            _pendingConnect.reset();
        }
        if (!_queue)
            return;
        {
            EmbeddedServer::State& state = *_server->_state;
            detail::StateLock lock(state);
            state.Disconnect(_connectionId, "closed by the client");
        }
        // Receive returns only after a Closed item, so the join below would wait forever without
        // one.
        _queue->PushClosed("closed by the client");  // when the server had closed it already
        // Done after the state lock is released: a callback on the receive thread may be waiting
        // for that lock in Send, and joining under it would deadlock.
        ReleaseThread();
        _queue.reset();
    }

    bool IsOpen() const override { return _open->load(); }

private:
    // The channel's callbacks and, when its socket takes records, the match-data receiver.
    struct AllCallbacks : Callbacks {
        std::function<void(const MatchState&)> receivedMatchState;
    };

    // The receive thread: delivers the connection's traffic in order and ends
    // after the close.

    static void Receive(std::shared_ptr<detail::ConnectionQueue> queue, AllCallbacks callbacks) {
        for (;;) {
            detail::ConnectionQueue::Item item = queue->Pop();
            Deliver(callbacks, item);
            // Comes after Deliver, so the item counts as done only when its callback has returned
            // or its exception has been logged.
            queue->Done();
            if (item.kind == detail::ConnectionQueue::Kind::Closed)
                return;
        }
    }

    static void Deliver(const AllCallbacks& callbacks, const detail::ConnectionQueue::Item& item) {
        // An exception leaving the receive thread would end the process. Caught here, it costs one
        // item and the following ones are still delivered.
        try {
            switch (item.kind) {
                case detail::ConnectionQueue::Kind::Opened:
                    if (callbacks.opened)
                        callbacks.opened();
                    break;
                case detail::ConnectionQueue::Kind::Message:
                    if (callbacks.received)
                        callbacks.received(item.text);
                    break;
                case detail::ConnectionQueue::Kind::Match:
                    // Without a record receiver the match data goes out as envelope text through
                    // the ordinary callback; with neither set it is dropped.
                    if (callbacks.receivedMatchState) {
                        callbacks.receivedMatchState(*item.match);
                    } else if (callbacks.received) {
                        callbacks.received(
                            detail::Dump(Json{{"Op", rt::kMatchData}, {"Body", *item.match}}));
                    }
                    break;
                case detail::ConnectionQueue::Kind::Closed:
                    if (callbacks.closed)
                        callbacks.closed(item.text);
                    break;
            }
        } catch (const std::exception& e) {
            log::Error("Embedded socket receive failed: {}", e.what());
        }
    }

    // Joins the receive thread; from that thread itself it is let go instead
    // (it only holds the queue and the callbacks, and ends after the close).
    void ReleaseThread() {
        if (!_thread.joinable())
            return;
        // Happens when a callback closes the channel. A thread cannot join itself.
        if (_thread.get_id() == std::this_thread::get_id()) {
            _thread.detach();
        } else {
            _thread.join();
        }
    }

    std::shared_ptr<EmbeddedServer> _server;
    bool _inline = false;
    AllCallbacks _callbacks;
    // Shared because the queue holds it too, and a detached receive thread can keep the queue
    // longer than the channel lives.
    std::shared_ptr<std::atomic<bool>> _open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<detail::ConnectionQueue> _queue;  // main thread only
    // Belongs to the connection in _queue; after a close the old id stays until the next accepted
    // connect.
    std::string _connectionId;
    std::thread _thread;
    std::optional<tasks::CompletionSource<void>> _pendingConnect;
};

std::shared_ptr<IRealtimeChannel> EmbeddedTransport::NewRealtimeChannel() {
    return std::make_shared<EmbeddedChannel>(_server, false);
}

// Inline delivery starts no thread: the callbacks run inside the server's own sending, so they
// should return quickly.
std::shared_ptr<IRealtimeChannel> EmbeddedServer::NewHostedChannel() {
    return std::make_shared<EmbeddedChannel>(shared_from_this(), true);
}

// The transport keeps the server alive. shared_from_this needs a server already owned by a
// shared_ptr and throws std::bad_weak_ptr otherwise.
std::shared_ptr<ITransport> EmbeddedServer::Transport() {
    return std::make_shared<EmbeddedTransport>(shared_from_this());
}

std::shared_ptr<ITransportFactory> EmbeddedServer::TransportFactory() {
    return std::make_shared<EmbeddedTransportFactory>(shared_from_this());
}

}  // namespace gorvane::gameserver::embedded
