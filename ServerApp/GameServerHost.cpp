/*
 * Turns web requests and WebSocket upgrades into work for the embedded server on the main thread,
 * and carries answers, envelopes and closes back. A request passes through a posted job to
 * `Answer`, an upgrade through `Upgrade` to the coroutine `OpenSocket`, which connects the server
 * side first and accepts the peer only if that succeeds. `Core` is the state those jobs share; the
 * web callbacks hold it weakly, so a late one finds it gone and refuses. `Start` builds a fresh
 * web server each time, while `Core` and the embedded server live on across `Stop`.
 */
#include "ServerApp/GameServerHost.h"

#include <mutex>
#include <set>
#include <vector>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Log/Log.h"
#include "Platform/Net/NetWire.h"
#include "Platform/Tasks/Scheduler.h"
#include "ServerApp/WireReader.h"

namespace gorvane::serverapp {

namespace {

// One hosted socket: the embedded server's connection and the network peer. Envelopes the
// server sends before the peer is accepted wait in `early`.
struct Hosted {
    std::shared_ptr<gameserver::IRealtimeChannel> channel;  // main thread only
    std::string peer;
    std::mutex mutex;
    std::shared_ptr<net::WebSocketPeer> socket;
    std::vector<std::string> early;
    bool closed = false;
    std::string closeReason;

    // The lock covers only the choice between queue and socket; the send happens after it is
    // released, on a copy of the pointer that keeps the peer alive.
    void ToPeer(std::string envelope) {
        std::shared_ptr<net::WebSocketPeer> target;
        {
            std::lock_guard lock(mutex);
            if (!socket) {
                early.push_back(std::move(envelope));
                return;
            }
            target = socket;
        }
        target->Send(std::move(envelope));
    }
    // Before the peer is accepted there is no socket to close, so the close is only recorded here
    // and `OpenSocket` carries it out after accepting.
    void CloseByServer(std::string reason) {
        std::shared_ptr<net::WebSocketPeer> target;
        {
            std::lock_guard lock(mutex);
            closed = true;
            closeReason = reason;
            target = socket;
        }
        if (target)
            target->Close(std::move(reason));
    }
};

}  // namespace

struct GameServerHost::Core {
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    tasks::SchedulerHandle main;
    std::set<std::shared_ptr<Hosted>> sockets;  // main thread only
    // A copy of the set's size, atomic so that `SocketCount` can read it without touching the set.
    std::atomic<std::size_t> socketCount{0};
    bool stopped = false;  // main thread only
};

namespace {

using Core = GameServerHost::Core;

void Answer(const std::shared_ptr<Core>& core, const net::ServerRequest& request,
            const net::Respond& respond) {
    RequestRead read = ReadRequest(request);
    if (!read.request) {
        log::Warning("Game server host: refused a request from {}: {}", request.peer,
                     read.refusal.why);
        respond(std::move(read.refusal.response));
        return;
    }
    // A sign-in's password is hashed off this thread; its answer comes at a later frame.
    core->server->HandleAsync(
        *read.request, [operation = read.request->Operation, peer = request.peer,
                        respond](const gameserver::TransportResponse& answer) {
            if (answer.StatusCode >= 400)
                log::Warning("Game server host: answered {} from {} with status {}", operation,
                             peer, answer.StatusCode);
            respond({answer.StatusCode, "application/json", answer.Body, {}});
        });
}

// After `Stop` has emptied the set, the erase finds nothing and the count stays 0; the channel is
// closed in either case.
void Forget(const std::shared_ptr<Core>& core, const std::shared_ptr<Hosted>& hosted) {
    if (core->sockets.erase(hosted) > 0)
        core->socketCount = core->sockets.size();
    hosted->channel->Close();
}

// Parameters are taken by value because the coroutine outlives its caller. Until the set takes
// `hosted`, this frame is what keeps it alive: the channel's callbacks hold it weakly.
tasks::Task<void> OpenSocket(std::shared_ptr<Core> core, std::shared_ptr<Hosted> hosted,
                             std::shared_ptr<net::PendingUpgrade> upgrade,
                             gameserver::RealtimeConnectRequest request) {
    try {
        tasks::Task<void> connect = hosted->channel->ConnectAsync(std::move(request));
        co_await connect;
    } catch (const gameserver::SocketException& e) {
        // An exception without a positive status becomes 503. So 0 is answered as 503 with code
        // 14, 401 stays 401 with code 16, and 404 stays 404 with code 14.
        const int status = e.StatusCode() > 0 ? e.StatusCode() : 503;
        log::Warning("Game server host: refused a socket from {} with status {}: {}", hosted->peer,
                     status, e.what());
        upgrade->Refuse(ErrorAnswer(status, status == 401 ? 16 : 14, e.what()));
        co_return;
    } catch (const std::exception& e) {
        // Whatever else failed, the peer gets an answer and its connection ends.
        log::Error("Game server host: a socket from {} could not be opened: {}", hosted->peer,
                   e.what());
        hosted->channel->Close();
        upgrade->Refuse(ErrorAnswer(503, 14, "The socket could not be opened."));
        co_return;
    }
    // `Stop` may have run while the connect was awaited. It closes just the channels it finds in
    // the set, so one arriving later has to be closed here.
    if (core->stopped) {
        hosted->channel->Close();
        upgrade->Refuse(ErrorAnswer(503, 14, "The server is stopping."));
        co_return;
    }
    // From here the set owns the connection; without this entry it would be destroyed when the
    // coroutine ends, since the callbacks below hold weak pointers.
    core->sockets.insert(hosted);
    core->socketCount = core->sockets.size();
    // `Hosted` holds the socket these callbacks are given to, so strong pointers in them could
    // keep the two alive through each other.
    std::weak_ptr<Core> weakCore = core;
    std::weak_ptr<Hosted> weakHosted = hosted;
    net::WebSocketCallbacks callbacks;
    callbacks.received = [weakCore, weakHosted](std::string text) {
        auto core = weakCore.lock();
        auto hosted = weakHosted.lock();
        if (!core || !hosted)
            return;
        if (const auto why = CheckEnvelope(text))
            log::Warning("Game server host: refused an envelope from {}: {}", hosted->peer, *why);
        // Malformed envelopes go on too: the server answers them with its error envelope.
        core->main.Post(
            [hosted, text = std::move(text)]() mutable { hosted->channel->Send(std::move(text)); });
    };
    callbacks.closed = [weakCore, weakHosted](std::string) {
        auto core = weakCore.lock();
        auto hosted = weakHosted.lock();
        if (!core || !hosted)
            return;
        // Posted because the set and the channel may be touched on the main thread only.
        core->main.Post([core, hosted] { Forget(core, hosted); });
    };
    std::shared_ptr<net::WebSocketPeer> socket = upgrade->Accept(std::move(callbacks));
    std::vector<std::string> early;
    bool closed = false;
    std::string reason;
    {
        // Publishing the socket and taking the queue under one lock means an envelope is either in
        // the queue taken here or goes straight to the socket. A close works the same way:
        // recorded earlier, it shows in `closed`; coming later, `CloseByServer` finds the socket
        // itself.
        std::lock_guard lock(hosted->mutex);
        hosted->socket = socket;
        early.swap(hosted->early);
        closed = hosted->closed;
        reason = hosted->closeReason;
    }
    for (auto& envelope : early)
        socket->Send(std::move(envelope));
    // Comes after the early envelopes so that they are handed to the socket before its close.
    if (closed)
        socket->Close(reason);
}

void Upgrade(const std::shared_ptr<Core>& core, const net::ServerRequest& request,
             const std::shared_ptr<net::PendingUpgrade>& upgrade) {
    SocketOpenRead read = ReadSocketOpen(request);
    if (!read.request || core->stopped) {
        if (!read.request)
            log::Warning("Game server host: refused a socket from {}: {}", request.peer,
                         read.refusal.why);
        // A malformed request gets its own refusal even while the server is stopping; the 503 is
        // for a well-formed one that came too late.
        upgrade->Refuse(read.request ? ErrorAnswer(503, 14, "The server is stopping.")
                                     : std::move(read.refusal.response));
        return;
    }
    auto hosted = std::make_shared<Hosted>();
    hosted->peer = request.peer;
    hosted->channel = core->server->NewHostedChannel();
    std::weak_ptr<Hosted> weakHosted = hosted;
    // Set before `OpenSocket` connects, so envelopes sent during the connect reach `early`. The
    // pointers are weak because `Hosted` owns the channel that receives these callbacks.
    hosted->channel->SetCallbacks({
        nullptr,
        [weakHosted](const std::string& envelope) {
            if (auto hosted = weakHosted.lock())
                hosted->ToPeer(envelope);
        },
        [weakHosted](const std::string& reason) {
            if (auto hosted = weakHosted.lock())
                hosted->CloseByServer(reason);
        },
    });
    // This `Forget` is the task's own, not the function above. Nothing awaits the result, so
    // `OpenSocket` has to answer a failed connect itself.
    OpenSocket(core, hosted, upgrade, std::move(*read.request)).Forget();
}

}  // namespace

GameServerHost::GameServerHost(std::shared_ptr<gameserver::embedded::EmbeddedServer> server,
                               Options options)
    : _core(std::make_shared<Core>()) {
    _core->server = std::move(server);
    _core->main = tasks::Scheduler::InstalledHandle();
    if (!_core->main)
        throw std::logic_error("GameServerHost: made outside a running world");
    // Kept as a member because each `Start` makes a new web server from these options.
    _webOptions.address = options.address;
    _webOptions.port = options.port;
    _webOptions.threads = options.threads;
    _webOptions.maxHeaderBytes = net::kMaxHeaderBytes;
    _webOptions.maxBodyBytes = net::kMaxBodyBytes;
    _webOptions.maxMessageBytes = net::kMaxMessageBytes;
    _webOptions.certificateFile = options.certificateFile;
    _webOptions.privateKeyFile = options.privateKeyFile;
    _webOptions.threadIdle = options.ioThreadIdle;
}

std::unique_ptr<net::WebServer> GameServerHost::MakeWeb() const {
    std::weak_ptr<Core> weak = _core;
    return std::make_unique<net::WebServer>(
        _webOptions,
        [weak](net::ServerRequest request, net::Respond respond) {
            auto core = weak.lock();
            // Nothing is posted when the host is gone or its main thread takes no more work.
            // `respond` was captured by copy, so it can still be used below to answer directly.
            const bool posted =
                core && core->main.Post([core, request = std::move(request), respond]() mutable {
                    Answer(core, request, respond);
                });
            if (!posted)
                respond(ErrorAnswer(503, 14, "The server is stopping."));
        },
        [weak](net::ServerRequest request, std::shared_ptr<net::PendingUpgrade> upgrade) {
            auto core = weak.lock();
            const bool posted =
                core && core->main.Post([core, request = std::move(request), upgrade] {
                    Upgrade(core, request, upgrade);
                });
            if (!posted)
                upgrade->Refuse(ErrorAnswer(503, 14, "The server is stopping."));
        },
        [](const std::string& peer, const std::string& why) {
            log::Warning("Game server host: refused input from {}: {}", peer, why);
        });
}

GameServerHost::~GameServerHost() {
    Stop();
}

void GameServerHost::Start() {
    // A web server that exists while `stopped` is set means a restart, which is allowed; one that
    // exists without it is still serving.
    if (_web && !_core->stopped)
        throw std::logic_error("GameServerHost: already serving");
    if (_web)  // serving again after a stop: the same port, the same world
        _webOptions.port = _web->Port();
    _web = MakeWeb();
    _web->Start();
    // Cleared only after the web server has started: if a restart throws, the host still counts as
    // stopped.
    _core->stopped = false;
    log::Info("Game server host: listening on port {}{}", _web->Port(),
              _web->UsesTls() ? " (TLS)" : "");
}

void GameServerHost::Stop() {
    if (!_web || _core->stopped)
        return;
    // Set first, so that upgrades already posted and connects still awaited are refused when they
    // get their turn.
    _core->stopped = true;
    _web->Stop();
    // The set is moved out before the channels are closed, so the loop runs over a local copy that
    // a `Forget` cannot change. A moved-from set has no guaranteed content, hence the clear.
    auto sockets = std::move(_core->sockets);
    _core->sockets.clear();
    _core->socketCount = 0;
    for (const auto& hosted : sockets)
        hosted->channel->Close();
}

// 0 before the first `Start`; after a `Stop` the old web server is still there to be asked.
unsigned short GameServerHost::Port() const {
    return _web ? _web->Port() : 0;
}

// Counts accepted sockets; one whose server-side connect is still pending is not included.
std::size_t GameServerHost::SocketCount() const {
    return _core->socketCount;
}

}  // namespace gorvane::serverapp
