// The embedded server's transport: requests answered on the main thread at a
// later frame, and realtime channels whose traffic a receive thread delivers.
#include <thread>

#include "Platform/GameServer/Embedded/Detail/Frames.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/CompletionSource.h"

namespace gorvane::gameserver::embedded {

namespace {

constexpr const char* kUnreachable = "The game server is unreachable";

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
        const int frames = 1 + std::max(0, faults.AnswerDelayFrames);
        if (faults.Unreachable)
            return FailAfterFrames<TransportResponse>(
                frames, std::make_exception_ptr(TransportException(kUnreachable)));
        tasks::CompletionSource<TransportResponse> source;
        TransportResponse response = _server->Handle(request);
        detail::PostAfterFrames(
            frames, [source, response]() mutable { source.TrySetResult(std::move(response)); });
        return source.GetTask();
    }

    std::shared_ptr<IRealtimeChannel> NewRealtimeChannel() override;

private:
    std::shared_ptr<EmbeddedServer> _server;
};

class EmbeddedTransportFactory final : public ITransportFactory {
public:
    explicit EmbeddedTransportFactory(std::shared_ptr<EmbeddedServer> server)
        : _server(std::move(server)) {}
    std::shared_ptr<ITransport> Create(const Endpoint&) override { return _server->Transport(); }

private:
    std::shared_ptr<EmbeddedServer> _server;
};

}  // namespace

class EmbeddedChannel final : public IRealtimeChannel {
public:
    explicit EmbeddedChannel(std::shared_ptr<EmbeddedServer> server) : _server(std::move(server)) {}

    ~EmbeddedChannel() override {
        Close();
        ReleaseThread();
    }

    void SetCallbacks(Callbacks callbacks) override { _callbacks = std::move(callbacks); }

    tasks::Task<void> ConnectAsync(RealtimeConnectRequest request) override {
        if (IsOpen())
            return tasks::CompletedTask();
        Close();
        ReleaseThread();
        const FaultMode faults = _server->Faults();
        const int frames = 1 + std::max(0, faults.AnswerDelayFrames);
        if (faults.Unreachable)
            return FailAfterFrames<void>(frames,
                                         std::make_exception_ptr(SocketException(kUnreachable)));
        if (faults.HangSocketConnect) {
            _pendingConnect.emplace();
            return _pendingConnect->GetTask();
        }

        auto queue = std::make_shared<detail::ConnectionQueue>(_open);
        queue->PushOpened();
        EmbeddedServer::State& state = *_server->_state;
        try {
            detail::StateLock lock(state);
            _connectionId = state.Accept(request, queue);
            queue->SetOpen();
        } catch (const ApiResponseException& e) {
            return FailAfterFrames<void>(
                frames, std::make_exception_ptr(SocketException(e.what(), e.StatusCode())));
        }
        _queue = queue;
        {
            detail::StateLock lock(state);
            state.queues.push_back(queue);
        }
        _thread = std::thread(&EmbeddedChannel::Receive, queue, _callbacks);

        tasks::CompletionSource<void> source;
        detail::PostAfterFrames(frames, [source]() mutable { source.TrySetResult(); });
        return source.GetTask();
    }

    void Send(std::string envelope) override {
        if (!IsOpen())
            return;
        EmbeddedServer::State& state = *_server->_state;
        detail::StateLock lock(state);
        state.HandleEnvelope(_connectionId, envelope);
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
        _queue->PushClosed("closed by the client");  // when the server had closed it already
        ReleaseThread();
        _queue.reset();
    }

    bool IsOpen() const override { return _open->load(); }

private:
    // The receive thread: delivers the connection's traffic in order and ends
    // after the close.
    static void Receive(std::shared_ptr<detail::ConnectionQueue> queue, Callbacks callbacks) {
        for (;;) {
            detail::ConnectionQueue::Item item = queue->Pop();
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
                    case detail::ConnectionQueue::Kind::Closed:
                        if (callbacks.closed)
                            callbacks.closed(item.text);
                        break;
                }
            } catch (const std::exception& e) {
                log::Error("Embedded socket receive failed: {}", e.what());
            }
            queue->Done();
            if (item.kind == detail::ConnectionQueue::Kind::Closed)
                return;
        }
    }

    // Joins the receive thread; from that thread itself it is let go instead
    // (it only holds the queue and the callbacks, and ends after the close).
    void ReleaseThread() {
        if (!_thread.joinable())
            return;
        if (_thread.get_id() == std::this_thread::get_id()) {
            _thread.detach();
        } else {
            _thread.join();
        }
    }

    std::shared_ptr<EmbeddedServer> _server;
    Callbacks _callbacks;
    std::shared_ptr<std::atomic<bool>> _open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<detail::ConnectionQueue> _queue;  // main thread only
    std::string _connectionId;
    std::thread _thread;
    std::optional<tasks::CompletionSource<void>> _pendingConnect;
};

std::shared_ptr<IRealtimeChannel> EmbeddedTransport::NewRealtimeChannel() {
    return std::make_shared<EmbeddedChannel>(_server);
}

std::shared_ptr<ITransport> EmbeddedServer::Transport() {
    return std::make_shared<EmbeddedTransport>(shared_from_this());
}

std::shared_ptr<ITransportFactory> EmbeddedServer::TransportFactory() {
    return std::make_shared<EmbeddedTransportFactory>(shared_from_this());
}

}  // namespace gorvane::gameserver::embedded
