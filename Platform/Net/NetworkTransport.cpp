/*
 * Carries a game-server client's calls over the network: requests as HTTP posts through a
 * transport's HTTP client, realtime messages over a WebSocket. Both routes refuse to send
 * credentials in the clear to a host that is not loopback. A channel gives each connection its own
 * I/O context and thread; once that thread runs, others reach the connection only by posting to
 * the context, so its state needs no lock. The result of a connect goes back through the
 * scheduler, while the channel's callbacks run on the I/O thread.
 */
#include "Platform/Net/NetworkTransport.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <deque>
#include <thread>

#include "Platform/GameServer/Exceptions.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Log/Log.h"
#include "Platform/Net/Detail/Beast.h"
#include "Platform/Net/NetWire.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::net {

namespace {

using namespace gorvane::net::detail;
using gameserver::Endpoint;
using gameserver::IRealtimeChannel;
using gameserver::RealtimeConnectRequest;
using gameserver::SocketException;
using gameserver::TransportException;
using gameserver::TransportRequest;
using gameserver::TransportResponse;

bool UsesTls(const Endpoint& endpoint) {
    return endpoint.Scheme == "https" || endpoint.Scheme == "wss";
}

// Puts an IPv6 address in brackets, as its colons would otherwise run into the port: "::1" becomes
// "[::1]", while "localhost" and "[::1]" stay as they are.
std::string HostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// Why credentials may not go to this endpoint (empty when they may).
std::string PlainTextRefusal(const Endpoint& endpoint) {
    if (UsesTls(endpoint) || IsLoopbackHost(endpoint.Host))
        return {};
    return "Refusing to send credentials without TLS to " + endpoint.Host +
           " (use https, or a loopback host)";
}

// The scheme is kept, so an override can point a plain loopback endpoint elsewhere; the credential
// rule must therefore judge the result of this call.
Endpoint Apply(Endpoint endpoint, const NetworkOptions& options) {
    if (options.hostOverride)
        endpoint.Host = *options.hostOverride;
    if (options.portOverride)
        endpoint.Port = *options.portOverride;
    return endpoint;
}

// A coroutine that takes its parameters by value: they live in its frame, so the client and the
// request outlast the caller while the answer is awaited. The status is passed on whatever its
// value; the HTTP client's own exceptions become a TransportException.
tasks::Task<TransportResponse> Exchange(std::shared_ptr<http::HttpClient> client,
                                        http::HttpRequest request) {
    http::HttpResponse response;
    try {
        tasks::Task<http::HttpResponse> sent = client->SendAsync(std::move(request));
        response = co_await sent;
    } catch (const http::HttpTimeoutException&) {
        throw TransportException("The game server did not answer in time");
    } catch (const http::HttpException& e) {
        throw TransportException(std::string("The game server is unreachable: ") + e.what());
    }
    // An empty body becomes "{}", so an empty answer still reads as a JSON object.
    co_return TransportResponse{static_cast<int>(response.statusCode),
                                response.body.empty() ? std::string("{}") : response.body};
}

// The message of a refused upgrade: the server's error answer, else the status.
std::string RefusalMessage(const bhttp::response<bhttp::string_body>& response) {
    // A body of {"Error":{"Message":"bad token"}} gives "bad token". A body that is not JSON, or a
    // message that is not a string, throws; that is swallowed here and leads to the fallback, such
    // as "The server refused the socket (502)".
    try {
        const auto body = nlohmann::json::parse(response.body());
        if (body.contains("Error") && body["Error"].contains("Message"))
            return body["Error"]["Message"].get<std::string>();
    } catch (const std::exception&) {
    }
    return "The server refused the socket (" + std::to_string(response.result_int()) + ")";
}

// One WebSocket connection, run by its channel's I/O thread.
class Connection {
public:
    using Connected = std::function<void(std::exception_ptr failure)>;
    virtual ~Connection() = default;
    virtual void Start() = 0;
    virtual void Queue(std::string text) = 0;
    virtual void Close() = 0;
};

// Goes from Connecting to Open to Finished, or straight from Connecting to Finished, and never
// back. Fail acts only in the first state and reports through _connected; Finish acts only in the
// second and reports through the closed callback, so an ending is told once and to the right
// listener. Each pending operation holds a shared pointer to the connection, which keeps it alive
// until then.
template <class Stream>
class SocketConnection final : public Connection,
                               public std::enable_shared_from_this<SocketConnection<Stream>> {
public:
    template <class... StreamArgs>
    SocketConnection(asio::io_context& ioc, Endpoint endpoint, NetworkOptions options,
                     RealtimeConnectRequest request, IRealtimeChannel::Callbacks callbacks,
                     std::shared_ptr<std::atomic<bool>> open, Connected connected,
                     StreamArgs&&... streamArgs)
        : _ioc(ioc),
          _resolver(ioc),
          _ws(ioc, std::forward<StreamArgs>(streamArgs)...),
          _guard(ioc),
          _endpoint(std::move(endpoint)),
          _options(std::move(options)),
          _request(std::move(request)),
          _callbacks(std::move(callbacks)),
          _open(std::move(open)),
          _connected(std::move(connected)) {}

    void Start() override {
        auto self = this->shared_from_this();
        _resolver.async_resolve(
            _endpoint.Host, std::to_string(_endpoint.Port),
            [self](beast::error_code ec, tcp::resolver::results_type found) {
                if (ec)
                    return self->Fail("The game server's host is not found: " + ec.message());
                self->ConnectTo(found);
            });
    }

    // Runs on the I/O thread. Text that comes before the socket is open or after a close began is
    // dropped. The stream allows one write at a time, so a message that finds one under way waits
    // in the queue for that write's handler.
    void Queue(std::string text) override {
        if (_state != State::Open || _closing)
            return;
        _outbox.push_back(std::move(text));
        if (!_writing)
            WriteNext();
    }

    // A connect still under way is cut off at once; an open socket gets a close handshake. With a
    // write in flight the close waits for that write's handler, and messages queued behind it are
    // not sent.
    void Close() override {
        if (_state == State::Finished)
            return;
        if (_state == State::Connecting) {
            Abandon();
            return;
        }
        _closing = true;
        // A close that the server does not confirm in time ends the connection anyway.
        _guard.expires_after(std::chrono::seconds(2));
        auto self = this->shared_from_this();
        _guard.async_wait([self](beast::error_code ec) {
            // A cancelled wait reports an error, so only a timer that ran its full two seconds
            // ends the connection.
            if (!ec)
                self->Abandon();
        });
        if (!_writing)
            CloseNow();
    }

private:
    enum class State { Connecting, Open, Finished };

    void ConnectTo(const tcp::resolver::results_type& found) {
        // This deadline also covers the TLS handshake, as it stays in force until Upgrade lifts
        // it.
        beast::get_lowest_layer(_ws).expires_after(_options.connectTimeout);
        auto self = this->shared_from_this();
        beast::get_lowest_layer(_ws).async_connect(
            found, [self](beast::error_code ec, const tcp::endpoint&) {
                if (ec)
                    return self->Fail(ec == beast::error::timeout
                                          ? std::string("The game server did not answer in time")
                                          : "The game server is unreachable: " + ec.message());
                self->SecureThenUpgrade();
            });
    }

    void SecureThenUpgrade() {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            // Names the host in the TLS greeting, so that a server with several certificates can
            // choose the matching one.
            SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), _endpoint.Host.c_str());
            // The context's verify mode checks who issued the certificate; this also checks that
            // it was issued for this host.
            _ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(_endpoint.Host));
            auto self = this->shared_from_this();
            _ws.next_layer().async_handshake(
                asio::ssl::stream_base::client, [self](beast::error_code ec) {
                    if (ec)
                        return self->Fail("TLS failed: " + ec.message());
                    self->Upgrade();
                });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        // The WebSocket stream keeps its own timers from here on; the lower stream's deadline,
        // left on, would cut the open socket.
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = _options.socketHandshakeTimeout;
        timeout.idle_timeout = _options.socketIdleTimeout;
        // With pings on, a quiet socket is pinged after half the idle time: with the default 20
        // seconds, a ping goes out after 10 seconds of silence, and the socket fails if 10 more
        // bring nothing.
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        _ws.read_message_max(kMaxMessageBytes);
        const std::string authorization = BearerAuthorization(_request.AuthToken);
        // The stream stores the decorator and calls it when it builds the upgrade request, so it
        // holds its own copy of the header.
        _ws.set_option(
            websocket::stream_base::decorator([authorization](websocket::request_type& request) {
                request.set(bhttp::field::authorization, authorization);
                request.set(bhttp::field::user_agent, "Gorvane");
            }));
        // For the tag "en" and AppearOnline set, this is "/v1/socket?lang=en&status=true".
        const std::string target = std::string(kSocketPath) +
                                   "?lang=" + http::PercentEncode(_request.LangTag) +
                                   "&status=" + (_request.AppearOnline ? "true" : "false");
        auto self = this->shared_from_this();
        _ws.async_handshake(_response,
                            HostForUrl(_endpoint.Host) + ":" + std::to_string(_endpoint.Port),
                            target, [self](beast::error_code ec) { self->OnUpgraded(ec); });
    }

    // Marks the socket open before the opened callback runs, so that IsOpen already answers true
    // inside it. The connect's result follows and the first read comes last, so no message is
    // received before opened has returned.
    void OnUpgraded(beast::error_code ec) {
        if (_state != State::Connecting)
            return;
        if (ec == websocket::error::upgrade_declined) {
            return Fail(RefusalMessage(_response), static_cast<int>(_response.result_int()));
        }
        if (ec)
            return Fail("The socket could not connect: " + ec.message());
        _state = State::Open;
        _open->store(true);
        if (_callbacks.opened)
            Guarded([&] { _callbacks.opened(); });
        Connected connected = std::move(_connected);
        connected(nullptr);
        Read();
    }

    void Read() {
        auto self = this->shared_from_this();
        _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    // The next read starts only after the received callback returns, so messages arrive in order
    // and a slow callback holds back reading.
    void OnRead(beast::error_code ec) {
        if (_state != State::Open)
            return;
        if (ec) {
            if (_closing)
                return Finish("closed by the client");
            if (ec == websocket::error::closed) {
                const std::string reason = _ws.reason().reason.c_str();
                return Finish(reason.empty() ? std::string("closed by the server") : reason);
            }
            return Finish(ec == beast::error::timeout ? std::string("the server stopped answering")
                                                      : "connection lost: " + ec.message());
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (_callbacks.received)
            Guarded([&] { _callbacks.received(text); });
        if (_state == State::Open)
            Read();
    }

    void WriteNext() {
        _writing = true;
        _ws.text(true);
        auto self = this->shared_from_this();
        _ws.async_write(asio::buffer(_outbox.front()), [self](beast::error_code ec, std::size_t) {
            self->_writing = false;
            self->_outbox.pop_front();
            if (self->_state != State::Open)
                return;
            if (ec)
                return self->Finish("connection lost: " + ec.message());
            if (self->_closing) {
                self->CloseNow();
            } else if (!self->_outbox.empty()) {
                self->WriteNext();
            }
        });
    }

    // The read still pending may end first; both handlers lead to Finish, which acts once.
    void CloseNow() {
        auto self = this->shared_from_this();
        _ws.async_close(websocket::close_code::normal,
                        [self](beast::error_code) { self->Finish("closed by the client"); });
    }

    // Ends the connection without a close handshake.
    void Abandon() {
        beast::error_code ec;
        _resolver.cancel();
        beast::get_lowest_layer(_ws).socket().close(ec);
        if (_state == State::Connecting) {
            Fail("The socket connect was abandoned");
        } else {
            Finish("closed by the client");
        }
    }

    void Fail(const std::string& message, int status = 0) {
        if (_state != State::Connecting)
            return;
        _state = State::Finished;
        _guard.cancel();
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
        Connected connected = std::move(_connected);
        if (connected)
            connected(std::make_exception_ptr(SocketException(message, status)));
        _ioc.stop();  // the stream's own timers may still wait: the I/O thread ends here
    }

    // Clears the shared open flag before the closed callback, so that IsOpen is already false
    // inside it.
    void Finish(const std::string& reason) {
        if (_state != State::Open)
            return;
        _state = State::Finished;
        _open->store(false);
        _outbox.clear();
        _guard.cancel();
        beast::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
        if (_callbacks.closed)
            Guarded([&] { _callbacks.closed(reason); });
        _ioc.stop();  // the stream's own timers may still wait: the I/O thread ends here
    }

    // An exception that left a callback would also leave run() and end the I/O thread with the
    // connection still open, so it is logged and goes no further.
    template <class F>
    static void Guarded(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            log::Error("Network socket: a receive handler failed: {}", e.what());
        }
    }

    asio::io_context& _ioc;
    tcp::resolver _resolver;
    websocket::stream<Stream> _ws;
    asio::steady_timer _guard;
    Endpoint _endpoint;
    NetworkOptions _options;
    RealtimeConnectRequest _request;
    IRealtimeChannel::Callbacks _callbacks;
    std::shared_ptr<std::atomic<bool>> _open;
    Connected _connected;
    // Filled by the handshake and read by its handler when the server declines the upgrade.
    bhttp::response<bhttp::string_body> _response;
    beast::flat_buffer _buffer;
    // The front entry is the message being written; those behind it wait their turn.
    std::deque<std::string> _outbox;
    State _state = State::Connecting;
    bool _writing = false;
    bool _closing = false;
};

// What a connection's I/O thread runs; it outlives the thread's last handler.
struct Link {
    // Declared first, so destroyed last: the connection's resolver, socket and timer belong to
    // this context.
    asio::io_context ioc;
    std::unique_ptr<asio::ssl::context> tls;
    std::shared_ptr<Connection> connection;
};

class WebSocketChannel final : public IRealtimeChannel {
public:
    WebSocketChannel(Endpoint endpoint, NetworkOptions options)
        : _endpoint(std::move(endpoint)), _options(std::move(options)) {}

    ~WebSocketChannel() override { Close(); }

    void SetCallbacks(Callbacks callbacks) override { _callbacks = std::move(callbacks); }

    // When the socket is already open, this succeeds at once and ignores the new request. An
    // endpoint that the credential rule forbids gives a task that has already failed; otherwise
    // the connection's first success or failure settles it.
    tasks::Task<void> ConnectAsync(RealtimeConnectRequest request) override {
        if (IsOpen())
            return tasks::CompletedTask();
        // Joins the thread of an earlier connection that ended by itself; assigning to a
        // std::thread that is still joinable would end the program.
        Close();
        tasks::CompletionSource<void> source;
        const std::string refusal = PlainTextRefusal(_endpoint);
        if (!refusal.empty()) {
            source.TrySetException(std::make_exception_ptr(SocketException(refusal)));
            return source.GetTask();
        }
        // Taken here and copied into the callback: the I/O thread posts the result to this
        // scheduler and does not complete the task itself.
        tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
        auto connected = [main, source](std::exception_ptr failure) mutable {
            main.Post([source, failure]() mutable {
                if (failure) {
                    source.TrySetException(failure);
                } else {
                    source.TrySetResult();
                }
            });
        };
        auto link = std::make_shared<Link>();
        if (UsesTls(_endpoint)) {
            link->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            link->tls->set_default_verify_paths();
            link->tls->set_verify_mode(asio::ssl::verify_peer);
            link->connection =
                std::make_shared<SocketConnection<beast::ssl_stream<beast::tcp_stream>>>(
                    link->ioc, _endpoint, _options, std::move(request), _callbacks, _open,
                    std::move(connected), *link->tls);
        } else {
            link->connection = std::make_shared<SocketConnection<beast::tcp_stream>>(
                link->ioc, _endpoint, _options, std::move(request), _callbacks, _open,
                std::move(connected));
        }
        // Start only queues the first step. Its handler cannot run until the thread below calls
        // run(), so the connection is not yet used from two threads.
        link->connection->Start();
        _link = link;
        // The thread holds its own reference to the link, so the context outlives run() even when
        // the channel has let go of it.
        _thread = std::thread([link] {
            try {
                link->ioc.run();
            } catch (const std::exception& e) {
                log::Error("Network socket: the I/O thread failed: {}", e.what());
            }
        });
        return source.GetTask();
    }

    // Text sent while the socket is not open is dropped without an error. The rest moves to the
    // I/O thread, which alone touches the connection's queue.
    void Send(std::string envelope) override {
        if (!IsOpen() || !_link)
            return;
        asio::post(_link->ioc,
                   [connection = _link->connection, envelope = std::move(envelope)]() mutable {
                       connection->Queue(std::move(envelope));
                   });
    }

    // Waits for the I/O thread to end; a close that the server leaves unconfirmed makes that about
    // two seconds. If the context has already stopped, the posted call never runs and there is
    // nothing left to wait for.
    void Close() override {
        if (!_link)
            return;
        asio::post(_link->ioc, [connection = _link->connection] { connection->Close(); });
        if (_thread.joinable()) {
            // A callback that calls Close is itself on the I/O thread, and a thread cannot join
            // itself.
            if (_thread.get_id() == std::this_thread::get_id()) {
                _thread.detach();
            } else {
                _thread.join();
            }
        }
        _link.reset();
    }

    bool IsOpen() const override { return _open->load(); }

private:
    Endpoint _endpoint;
    NetworkOptions _options;
    Callbacks _callbacks;
    std::shared_ptr<std::atomic<bool>> _open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Link> _link;
    std::thread _thread;
};

class NetworkTransport final : public gameserver::ITransport {
public:
    NetworkTransport(Endpoint endpoint, NetworkOptions options)
        : _endpoint(std::move(endpoint)),
          _options(std::move(options)),
          _http(std::make_shared<http::HttpClient>()) {
        _base = (UsesTls(_endpoint) ? "https://" : "http://") + HostForUrl(_endpoint.Host) + ":" +
                std::to_string(_endpoint.Port) + std::string(kRequestPath);
    }

    ~NetworkTransport() override { _http->Shutdown(); }

    tasks::Task<TransportResponse> SendAsync(TransportRequest request) override {
        // Judged on each call before a request is built, and reported through the task, not thrown
        // at the caller.
        const std::string refusal = PlainTextRefusal(_endpoint);
        if (!refusal.empty()) {
            tasks::CompletionSource<TransportResponse> source;
            source.TrySetException(std::make_exception_ptr(TransportException(refusal)));
            return source.GetTask();
        }
        http::HttpRequest out =
            http::HttpRequest::Post(_base + http::PercentEncode(request.Operation),
                                    std::move(request.Body), "application/json");
        out.headers.Add("Authorization", request.Credential == gameserver::CredentialKind::ServerKey
                                             ? ServerKeyAuthorization(request.Secret)
                                             : BearerAuthorization(request.Secret));
        out.timeout = _options.requestTimeout;
        out.connectTimeout = _options.connectTimeout;
        out.followRedirects = false;  // a redirect would carry the credential elsewhere
        return Exchange(_http, std::move(out));
    }

    std::shared_ptr<IRealtimeChannel> NewRealtimeChannel() override {
        return std::make_shared<WebSocketChannel>(_endpoint, _options);
    }

private:
    Endpoint _endpoint;
    NetworkOptions _options;
    std::shared_ptr<http::HttpClient> _http;
    std::string _base;
};

}  // namespace

NetworkTransportFactory::NetworkTransportFactory(NetworkOptions options)
    : _options(std::move(options)) {}

std::shared_ptr<gameserver::ITransport> NetworkTransportFactory::Create(const Endpoint& endpoint) {
    return MakeNetworkTransport(endpoint, _options);
}

std::shared_ptr<gameserver::ITransport> MakeNetworkTransport(Endpoint endpoint,
                                                             NetworkOptions options) {
    // Overrides go in first, so the log line, the URL and the credential rule all see the real
    // target.
    endpoint = Apply(std::move(endpoint), options);
    log::Info("Game server over the network: {}", endpoint.ToString());
    return std::make_shared<NetworkTransport>(std::move(endpoint), std::move(options));
}

// The options change only after every check has passed. "7777" sets the port and leaves the host
// override as it was; "[::1]:7777" is split at the last colon into "::1" and 7777; ":7777" fails
// for its empty host.
bool ParseServerAddress(const std::string& text, NetworkOptions& options) {
    std::string host;
    std::string port = text;
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (host.empty())
            return false;
    }
    int value = 0;
    // from_chars stops at the first character that is not part of the number, so the end check
    // refuses "80x". A number too big for an int comes back as an error, and 70000 fails the range
    // check.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
        return false;
    if (!host.empty())
        options.hostOverride = host;
    options.portOverride = value;
    return true;
}

}  // namespace gorvane::net
