/*
 * Serves HTTP and WebSocket connections, with TLS when a certificate is configured, on a pool of
 * threads that run one I/O context. An accepted connection becomes an HttpSession, which reads a
 * request, hands it to the handler, writes the answer and reads again; an upgrade moves its stream
 * into a SocketSession. Each connection has its own strand, and calls from other threads are
 * posted to it, so session state needs no lock. Sessions live through their pending operations, or
 * through a reference to themselves while a handler decides; the server holds only weak ones. Stop
 * aborts them, waits briefly and joins the threads.
 */
#include "Platform/Net/WebServer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "Platform/Log/Log.h"
#include "Platform/Net/Detail/Beast.h"

namespace gorvane::net {

namespace {

using namespace gorvane::net::detail;

// What every connection shares with the server: the options, the handlers, and whether the
// server still runs (nothing is posted to the I/O threads after the stop began).
struct Shared {
    WebServer::Options options;
    WebServer::RequestHandler onRequest;
    WebServer::UpgradeHandler onUpgrade;
    WebServer::RefusalHandler onRefused;
    std::mutex mutex;
    bool running = true;

    template <class Executor, class Work>
    bool Post(const Executor& executor, Work&& work) {
        // The lock is held while posting, so once Stop has cleared running under the same mutex,
        // no work can slip in behind it. The work is only queued here, never run, so it does not
        // execute under the lock. A result of false means that the work was dropped.
        std::lock_guard lock(mutex);
        if (!running)
            return false;
        asio::post(executor, std::forward<Work>(work));
        return true;
    }
    void Refused(const std::string& peer, const std::string& why) const {
        if (onRefused)
            onRefused(peer, why);
    }
};

// The most a socket read takes from the stream at a time (a message is read in such parts).
constexpr std::size_t kReadChunkBytes = 64u << 10;

class Abortable {
public:
    virtual ~Abortable() = default;
    virtual void Abort() = 0;
};

// A client that has already gone may leave no remote address to ask for; the error code keeps that
// from throwing.
std::string PeerOf(const tcp::socket& socket) {
    beast::error_code ec;
    const tcp::endpoint endpoint = socket.remote_endpoint(ec);
    if (ec)
        return "unknown peer";
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

tcp::socket& SocketOf(PlainStream& stream) {
    return stream.socket();
}
tcp::socket& SocketOf(TlsStream& stream) {
    return beast::get_lowest_layer(stream).socket();
}

// Copies everything out, as Beast's strings are views into the request, which a handler may
// outlive. A header that was sent twice is added twice.
ServerRequest ToServerRequest(const bhttp::request<bhttp::string_body>& request,
                              const std::string& peer) {
    ServerRequest out;
    out.method = std::string(request.method_string());
    out.target = std::string(request.target());
    for (const auto& field : request)
        out.headers.Add(std::string(field.name_string()), std::string(field.value()));
    out.body = request.body();
    out.peer = peer;
    return out;
}

bhttp::response<bhttp::string_body> ToBeastResponse(const ServerResponse& response,
                                                    unsigned version, bool keepAlive) {
    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(response.status), version};
    out.set(bhttp::field::server, "Gorvane");
    if (!response.contentType.empty())
        out.set(bhttp::field::content_type, response.contentType);
    // insert adds where set would replace, so a header that repeats, such as Set-Cookie, keeps
    // each of its values.
    for (const auto& header : response.headers)
        out.insert(header.name, header.value);
    out.keep_alive(keepAlive);
    out.body() = response.body;
    // Sets the length header from the body, so it must come after the body is in place.
    out.prepare_payload();
    return out;
}

// The message goes into the JSON unescaped, so it must hold no quotes, backslashes or line breaks;
// the callers here pass fixed text.
ServerResponse Refusal(int status, const std::string& message) {
    return {
        status, "application/json", "{\"Error\":{\"Code\":3,\"Message\":\"" + message + "\"}}", {}};
}

// Ends a connection: a TLS close where there is one, then the TCP shutdown.
void Shutdown(PlainStream& stream) {
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}
void Shutdown(TlsStream& stream) {
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
    beast::error_code ec;
    stream.shutdown(ec);
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_send, ec);
}

// A connection the server's live list tracks, made apart from its reference counts: the list's
// entry of a finished connection (until the list next drops such entries) then keeps only those
// counts, not the connection's memory.
template <class Connection, class... Args>
std::shared_ptr<Connection> MakeTracked(Args&&... args) {
    return std::shared_ptr<Connection>(new Connection(std::forward<Args>(args)...));
}

// What the handlers hold of a socket: a weak reference, so that no session (and none of its
// I/O objects) outlives the server's I/O context.
template <class Session>
class PeerHandle final : public WebSocketPeer,
                         public PendingUpgrade,
                         public std::enable_shared_from_this<PeerHandle<Session>> {
public:
    PeerHandle(std::weak_ptr<Session> session, std::string peer)
        : _session(std::move(session)), _peer(std::move(peer)) {}
    // An upgrade the handler let go of without a decision is refused, never left open.
    ~PeerHandle() override {
        if (_decided.exchange(true))
            return;
        if (auto session = _session.lock())
            session->DoRefuse(Refusal(503, "The socket could not be opened."));
    }

    // A second call keeps the first decision and its callbacks, and still returns the peer. The
    // peer can be used at once: what is sent before the handshake is done waits in the session's
    // queue.
    std::shared_ptr<WebSocketPeer> Accept(WebSocketCallbacks callbacks) override {
        if (_decided.exchange(true))
            return this->shared_from_this();
        if (auto session = _session.lock())
            session->DoAccept(std::move(callbacks));
        return this->shared_from_this();
    }
    void Refuse(ServerResponse response) override {
        if (_decided.exchange(true))
            return;
        if (auto session = _session.lock())
            session->DoRefuse(std::move(response));
    }
    void Send(std::string text) override {
        if (auto session = _session.lock())
            session->DoSend(std::move(text));
    }
    void Close(std::string reason) override {
        if (auto session = _session.lock())
            session->DoClose(std::move(reason));
    }
    const std::string& Peer() const override { return _peer; }

private:
    std::weak_ptr<Session> _session;
    std::string _peer;
    // Set by the first of Accept, Refuse and the destructor; the atomic exchange makes the later
    // ones do nothing, whichever threads they come from.
    std::atomic<bool> _decided{false};
};

// One WebSocket connection, from its upgrade request to its end. The Do methods may be called from
// any thread and only post; the work itself runs on the connection's strand. _accepted, _closing
// and _finished go from false to true and never back, and Finish is the single place that sets the
// last.
template <class Stream>
class SocketSession final : public std::enable_shared_from_this<SocketSession<Stream>>,
                            public Abortable {
public:
    SocketSession(Stream stream, bhttp::request<bhttp::string_body> request,
                  std::shared_ptr<Shared> shared, std::string peer)
        : _shared(std::move(shared)),
          _ws(std::move(stream)),
          _request(std::move(request)),
          _peer(std::move(peer)),
          _messageDeadline(_ws.get_executor()) {}

    void Start() {
        // The HTTP session's deadline would otherwise still run; from here the WebSocket stream's
        // own timers apply.
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = _shared->options.readTimeout;
        timeout.idle_timeout = _shared->options.idleTimeout;
        // A silent client is pinged after half the idle time and given up after all of it.
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        _ws.read_message_max(_shared->options.maxMessageBytes);
        _ws.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(bhttp::field::server, "Gorvane");
        }));
        // Kept alive until the handler decides (or the server stops).
        _self = this->shared_from_this();
        _shared->onUpgrade(ToServerRequest(_request, _peer),
                           std::make_shared<PeerHandle<SocketSession>>(_self, _peer));
    }

    void DoAccept(WebSocketCallbacks callbacks) {
        auto self = this->shared_from_this();
        _shared->Post(_ws.get_executor(), [self, callbacks = std::move(callbacks)]() mutable {
            // From here the pending handshake's handler holds the session; the self reference, if
            // left, would keep it alive for good.
            self->_self.reset();
            if (self->_finished)
                return;
            self->_callbacks = std::move(callbacks);
            // The HTTP session has already read the upgrade request, so the handshake answers that
            // one and reads none itself.
            self->_ws.async_accept(self->_request,
                                   [self](beast::error_code ec) { self->OnAccepted(ec); });
        });
    }

    void DoRefuse(ServerResponse response) {
        auto self = this->shared_from_this();
        _shared->Post(_ws.get_executor(), [self, response = std::move(response)]() {
            self->_self.reset();
            if (self->_finished)
                return;
            auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
                ToBeastResponse(response, self->_request.version(), false));
            bhttp::async_write(self->_ws.next_layer(), *message,
                               [self, message](beast::error_code, std::size_t) {
                                   Shutdown(self->_ws.next_layer());
                                   self->Finish("refused");
                               });
        });
    }

    void DoSend(std::string text) {
        auto self = this->shared_from_this();
        _shared->Post(_ws.get_executor(), [self, text = std::move(text)]() mutable {
            if (self->_finished || self->_closing)
                return;
            // Counts the new text first. With a limit of 1000 bytes and 900 waiting, 200 more make
            // 1100 and the client is dropped; landing exactly on the limit is allowed.
            self->_queuedBytes += text.size();
            if (self->_queuedBytes > self->_shared->options.maxQueuedBytes) {
                self->_shared->Refused(self->_peer, "a socket that does not read what it is sent");
                self->Drop("the client does not read its messages");
                return;
            }
            self->_outbox.push_back(std::move(text));
            // If the handshake or a write is still under way, its handler finds the message in the
            // queue and sends it.
            if (self->_accepted && !self->_writing)
                self->WriteNext();
        });
    }

    // Messages already queued are still sent: with a write under way, OnWritten empties the queue
    // before it starts the close. Before the handshake is done there is no WebSocket to close, so
    // the connection is simply cut.
    void DoClose(std::string reason) {
        auto self = this->shared_from_this();
        _shared->Post(_ws.get_executor(), [self, reason = std::move(reason)]() mutable {
            if (self->_finished || self->_closing)
                return;
            self->_closing = true;
            self->_closeReason = std::move(reason);
            if (!self->_accepted) {
                self->Abort();
                return;
            }
            if (!self->_writing)
                self->CloseNow();
        });
    }

    // Posts directly and not through Shared::Post, which refuses all work by the time Stop calls
    // this.
    void Abort() override {
        auto self = this->shared_from_this();
        asio::post(_ws.get_executor(), [self] {
            self->_self.reset();
            self->Drop("the server stopped");
        });
    }

private:
    void OnAccepted(beast::error_code ec) {
        if (ec) {
            Finish("handshake failed: " + ec.message());
            return;
        }
        _accepted = true;
        // Reading starts first and goes on throughout, because Beast handles incoming pings and
        // close frames as part of a read.
        Read();
        if (_closing) {
            CloseNow();
        } else if (!_outbox.empty()) {
            WriteNext();
        }
    }

    void Read() {
        auto self = this->shared_from_this();
        // Reads at most 64 KiB (65,536 bytes) at a time instead of a whole message, so OnRead
        // notices when a message has begun and can time the rest.
        _ws.async_read_some(_buffer, kReadChunkBytes,
                            [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    // A message whose first part came must be whole within messageTimeout: a peer that
    // trickles it (each byte resets the idle timer) is dropped.
    void ArmMessageDeadline() {
        _messageDeadline.expires_after(_shared->options.messageTimeout);
        auto self = this->shared_from_this();
        // Cancelling cannot call back a handler that is already queued, so the handler compares
        // generations: armed in generation 5, it does nothing once the message's end has raised
        // the count to 6.
        _messageDeadline.async_wait([self, generation = _messageGeneration](beast::error_code ec) {
            if (ec || self->_finished || generation != self->_messageGeneration)
                return;
            self->_shared->Refused(self->_peer, "a socket message not finished in time");
            self->Drop("a message not finished in time");
        });
    }

    // Parts collect in _buffer until the message is whole, and only then is the text handed on.
    // The next read starts after the handler returns, so a client's messages are handled one at a
    // time and in order.
    void OnRead(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                _shared->Refused(_peer, "a socket message over the size limit");
                Finish("message too big");
            } else if (ec == websocket::error::closed) {
                const auto& reason = _ws.reason();
                Finish(reason.reason.empty() ? std::string("closed by the client")
                                             : std::string(reason.reason.c_str()));
            } else {
                Finish(ec == beast::error::timeout ? "the client stopped answering"
                                                   : "connection lost: " + ec.message());
            }
            return;
        }
        if (!_ws.is_message_done()) {
            // Only the first part arms the timer; later parts do not extend it. A message that
            // comes whole in one read never arms it.
            if (!_messageStarted) {
                _messageStarted = true;
                ArmMessageDeadline();
            }
            Read();
            return;
        }
        if (_messageStarted) {
            _messageStarted = false;
            ++_messageGeneration;
            _messageDeadline.cancel();
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (_callbacks.received && !_finished)
            _callbacks.received(std::move(text));
        if (!_finished)
            Read();
    }

    // The message being written leaves the queue first: a close or a drop may empty the queue
    // while the write is in flight, and the write's buffer stays valid until it completes.
    void WriteNext() {
        _writing = true;
        _inFlight = std::move(_outbox.front());
        _outbox.pop_front();
        _ws.text(true);
        auto self = this->shared_from_this();
        _ws.async_write(asio::buffer(_inFlight),
                        [self](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
    }

    // Finish may run while a write is in flight, and then leaves only that write's bytes in the
    // count. With 100 in flight and 200 queued, it takes 300 down to 100, and this takes it to 0.
    // The minimum keeps the unsigned count from wrapping below zero.
    void OnWritten(beast::error_code ec) {
        _writing = false;
        _queuedBytes -= std::min(_queuedBytes, _inFlight.size());
        _inFlight.clear();
        if (_finished)
            return;
        if (ec) {
            Finish("connection lost: " + ec.message());
            return;
        }
        if (!_outbox.empty()) {
            WriteNext();
        } else if (_closing) {
            CloseNow();
        }
    }

    // The read still pending may end first; both handlers call Finish, and the second call does
    // nothing.
    void CloseNow() {
        auto self = this->shared_from_this();
        _ws.async_close(websocket::close_reason(websocket::close_code::normal, _closeReason),
                        [self](beast::error_code) { self->Finish(self->_closeReason); });
    }

    // Ends the connection at once (no close handshake: the peer is gone, not reading, or the
    // server stops).
    void Drop(const std::string& reason) {
        // Closing the socket makes pending operations complete with an error; their handlers then
        // find the session finished.
        beast::error_code ec;
        SocketOf(_ws.next_layer()).close(ec);
        Finish(reason);
    }

    // The body runs once, so the closed callback comes at most once. It does not close the socket
    // itself: Drop does so beforehand, and otherwise the socket goes with the session when the
    // last reference is released.
    void Finish(const std::string& reason) {
        if (_finished)
            return;
        _finished = true;
        _outbox.clear();
        _queuedBytes = _inFlight.size();
        ++_messageGeneration;
        _messageDeadline.cancel();
        // Moved out before the call, so the session no longer holds what the handlers captured and
        // passes on no message after closed.
        WebSocketCallbacks callbacks = std::move(_callbacks);
        _callbacks = {};
        if (callbacks.closed)
            callbacks.closed(reason);
    }

    std::shared_ptr<Shared> _shared;
    websocket::stream<Stream> _ws;
    bhttp::request<bhttp::string_body> _request;
    std::shared_ptr<SocketSession> _self;
    std::string _peer;
    beast::flat_buffer _buffer;
    WebSocketCallbacks _callbacks;
    std::deque<std::string> _outbox;
    std::string _inFlight;
    std::size_t _queuedBytes = 0;  // in the queue and in flight
    asio::steady_timer _messageDeadline;
    // Raised when a message that came in parts is whole, and when the session finishes, to outdate
    // a deadline armed before.
    std::uint64_t _messageGeneration = 0;
    bool _messageStarted = false;
    bool _accepted = false;
    bool _writing = false;
    bool _closing = false;
    bool _finished = false;
    std::string _closeReason = "closed by the server";
};

// One HTTP connection that answers one request at a time: the next read starts only after the
// answer is written. When a method returns without a new operation or a self reference, nothing
// holds the session, and its socket closes with it.
template <class Stream>
class HttpSession final : public std::enable_shared_from_this<HttpSession<Stream>>,
                          public Abortable {
public:
    HttpSession(Stream stream, std::shared_ptr<Shared> shared,
                std::function<void(std::shared_ptr<Abortable>)> track)
        : _shared(std::move(shared)),
          _stream(std::move(stream)),
          _track(std::move(track)),
          _peer(PeerOf(SocketOf(_stream))) {}

    void Run() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(_stream).expires_after(_shared->options.readTimeout);
            auto self = this->shared_from_this();
            _stream.async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec) {
                    self->_shared->Refused(self->_peer, "TLS handshake failed");
                    return;
                }
                self->Read();
            });
        } else {
            Read();
        }
    }

    void Abort() override {
        auto self = this->shared_from_this();
        asio::post(_stream.get_executor(), [self] {
            self->_self.reset();
            beast::error_code ec;
            SocketOf(self->_stream).close(ec);
        });
    }

private:
    void Read() {
        // A Beast parser serves one message, so each request gets a new one. The buffer is kept,
        // as it may already hold the start of the next request.
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_shared->options.maxHeaderBytes));
        _parser->body_limit(_shared->options.maxBodyBytes);
        // One deadline for the whole request, the wait before its first byte included: a
        // kept-alive connection that stays idle this long is closed too.
        beast::get_lowest_layer(_stream).expires_after(_shared->options.readTimeout);
        auto self = this->shared_from_this();
        bhttp::async_read(_stream, _buffer, *_parser,
                          [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // The ordinary endings, such as a client that closes between requests; they are not
        // reported as refusals.
        if (ec == bhttp::error::end_of_stream || ec == asio::error::operation_aborted ||
            ec == asio::ssl::error::stream_truncated) {
            Shutdown(_stream);
            return;
        }
        if (ec == bhttp::error::body_limit || ec == bhttp::error::header_limit) {
            _shared->Refused(_peer, ec == bhttp::error::body_limit
                                        ? "a request body over the size limit"
                                        : "a request head over the size limit");
            WriteAndClose(Refusal(413, "The request is too large."));
            return;
        }
        if (ec == beast::error::timeout) {
            // A timeout with nothing received is only an idle connection; with part of a request
            // in hand it is reported.
            if (_buffer.size() > 0 || _parser->got_some())
                _shared->Refused(_peer, "a request that did not arrive whole in time");
            Shutdown(_stream);
            return;
        }
        if (ec == bhttp::error::partial_message || ec == asio::error::eof ||
            ec == asio::error::connection_reset) {
            _shared->Refused(_peer, "a truncated request");
            Shutdown(_stream);
            return;
        }
        if (ec) {
            _shared->Refused(_peer, "a malformed request (" + ec.message() + ")");
            WriteAndClose(Refusal(400, "Malformed HTTP request."));
            return;
        }
        bhttp::request<bhttp::string_body> request = _parser->release();
        if (websocket::is_upgrade(request)) {
            // The stream moves to the socket session, and this one ends once OnRead has returned.
            // The new session is tracked in its own right, since Stop aborts only what the live
            // list holds.
            auto socket = MakeTracked<SocketSession<Stream>>(std::move(_stream), std::move(request),
                                                             _shared, _peer);
            _track(socket);
            socket->Start();
            return;
        }
        const bool keepAlive = request.keep_alive();
        const unsigned version = request.version();
        // Kept alive until the answer comes (or the server stops); the handler holds only a
        // weak reference, so no session outlives the server's I/O context.
        _self = this->shared_from_this();
        std::weak_ptr<HttpSession> weak = _self;
        // Shared by all copies of the callback, so only the first answer counts, whichever copy or
        // thread it comes from.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        _shared->onRequest(ToServerRequest(request, _peer), [weak, keepAlive, version,
                                                             answered](ServerResponse response) {
            auto self = weak.lock();
            if (!self || answered->exchange(true))
                return;
            self->_shared->Post(self->_stream.get_executor(),
                                [self, keepAlive, version, response = std::move(response)] {
                                    self->_self.reset();
                                    self->Write(response, version, keepAlive);
                                });
        });
    }

    void Write(const ServerResponse& response, unsigned version, bool keepAlive) {
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
            ToBeastResponse(response, version, keepAlive));
        // A new deadline, because the one set for reading may have run out while the handler
        // worked. It also ends a connection whose client does not take its answer.
        beast::get_lowest_layer(_stream).expires_after(_shared->options.readTimeout);
        auto self = this->shared_from_this();
        bhttp::async_write(_stream, *message,
                           [self, message, keepAlive](beast::error_code ec, std::size_t) {
                               if (ec)
                                   return;
                               if (keepAlive) {
                                   self->Read();
                               } else {
                                   Shutdown(self->_stream);
                               }
                           });
    }

    // Answers in the version of the request if its head was read, else as HTTP/1.1, which Beast
    // writes as 11. Keep-alive is off, since the rest of a broken request may still be in the
    // stream and could not be told from a next one.
    void WriteAndClose(const ServerResponse& response) {
        Write(response, _parser && _parser->is_header_done() ? _parser->get().version() : 11,
              false);
    }

    std::shared_ptr<Shared> _shared;
    Stream _stream;
    std::shared_ptr<HttpSession> _self;
    std::function<void(std::shared_ptr<Abortable>)> _track;
    std::string _peer;
    beast::flat_buffer _buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> _parser;
};

// The address to listen on: `host` itself, or what the name resolves to (an IPv4 address
// first: "localhost" is 127.0.0.1 before ::1).
asio::ip::address ListenAddress(asio::io_context& ioc, const std::string& host) {
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (!ec)
        return address;
    // The lookup blocks the caller, but it runs from Start before any I/O thread exists, so no
    // connection waits for it.
    tcp::resolver resolver(ioc);
    const auto found = resolver.resolve(host, "", tcp::resolver::passive, ec);
    if (ec || found.empty())
        throw std::runtime_error("WebServer: not an address or a known name: " + host);
    for (const auto& entry : found)
        if (entry.endpoint().address().is_v4())
            return entry.endpoint().address();
    return found.begin()->endpoint().address();
}

}  // namespace

// Members are destroyed in reverse order, so the acceptor, the retry timer and the work guard go
// before the context they belong to, and the shared options and handlers outlast it.
struct WebServer::Impl {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    asio::io_context ioc;
    // Keeps the context running while it has nothing to do; Stop takes the guard away.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::ssl::context> ssl;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptRetry;
    std::vector<std::thread> threads;
    std::atomic<unsigned short> port{0};
    // Counts the threads still in their loop, so that Stop can end its wait early.
    std::atomic<int> runningThreads{0};
    std::mutex liveMutex;
    std::vector<std::weak_ptr<Abortable>> live;
    bool started = false;
    bool stopped = false;

    void Track(std::shared_ptr<Abortable> connection) {
        std::lock_guard lock(liveMutex);
        // Sweeps only when the size is a multiple of 64 above 64, first at 128, so most calls cost
        // one append. If 100 of 128 entries have expired, 28 stay, and the next sweep comes when
        // the list is back at 128.
        if (live.size() > 64 && live.size() % 64 == 0)
            std::erase_if(live, [](const auto& weak) { return weak.expired(); });
        live.push_back(connection);
    }

    // One accept is outstanding at a time. Each connection gets a new strand, so its handlers run
    // one after another although several threads serve the context.
    void AcceptNext() {
        acceptor->async_accept(
            asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
                if (ec) {
                    // Out of descriptors or memory: the waiting connections stay in the
                    // backlog and are taken once there is room again (no busy retry).
                    if (ec != asio::error::operation_aborted && acceptor->is_open()) {
                        log::Warning("WebServer: accepting a connection failed: {}", ec.message());
                        acceptRetry->expires_after(std::chrono::milliseconds(50));
                        acceptRetry->async_wait([this](beast::error_code waited) {
                            if (!waited && acceptor->is_open())
                                AcceptNext();
                        });
                    }
                    return;
                }
                auto track = [this](std::shared_ptr<Abortable> c) { Track(std::move(c)); };
                if (ssl) {
                    auto session = MakeTracked<HttpSession<TlsStream>>(
                        TlsStream(std::move(socket), *ssl), shared, track);
                    Track(session);
                    session->Run();
                } else {
                    auto session = MakeTracked<HttpSession<PlainStream>>(
                        PlainStream(std::move(socket)), shared, track);
                    Track(session);
                    session->Run();
                }
                AcceptNext();
            });
    }
};

WebServer::WebServer(Options options, RequestHandler onRequest, UpgradeHandler onUpgrade,
                     RefusalHandler onRefused)
    : _impl(std::make_shared<Impl>()) {
    _impl->shared->options = std::move(options);
    _impl->shared->onRequest = std::move(onRequest);
    _impl->shared->onUpgrade = std::move(onUpgrade);
    _impl->shared->onRefused = std::move(onRefused);
}

WebServer::~WebServer() {
    Stop();
}

// The order matters: certificate, address and port are settled first, so a failure there throws
// before any thread exists, and the first accept is queued before the threads run. A Start that
// threw still counts as started, so a second call throws too.
void WebServer::Start() {
    Impl& impl = *_impl;
    if (impl.started)
        throw std::logic_error("WebServer: started twice");
    impl.started = true;
    const Options& options = impl.shared->options;
    // TLS is used only when both files are named; otherwise the server speaks plain HTTP.
    if (!options.certificateFile.empty() && !options.privateKeyFile.empty()) {
        impl.ssl.emplace(asio::ssl::context::tls_server);
        // What remains is TLS 1.2 and newer.
        impl.ssl->set_options(asio::ssl::context::default_workarounds |
                              asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                              asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        beast::error_code ec;
        impl.ssl->use_certificate_chain_file(options.certificateFile, ec);
        if (!ec)
            impl.ssl->use_private_key_file(options.privateKeyFile, asio::ssl::context::pem, ec);
        if (ec)
            throw std::runtime_error("WebServer: the TLS certificate or key cannot be read: " +
                                     ec.message());
    }
    beast::error_code ec;
    const asio::ip::address address = ListenAddress(impl.ioc, options.address);
    impl.acceptor.emplace(impl.ioc);
    impl.acceptRetry.emplace(impl.ioc);
    const tcp::endpoint endpoint(address, options.port);
    impl.acceptor->open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec holds the first failure. Reusing the
    // address lets a restarted server bind while old connections still linger in the system.
    if (!ec)
        impl.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        impl.acceptor->bind(endpoint, ec);
    if (!ec)
        impl.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("WebServer: cannot listen on " + options.address + ":" +
                                 std::to_string(options.port) + ": " + ec.message());
    // With a configured port of 0 the system picks one, so the real number is asked of the socket.
    impl.port = impl.acceptor->local_endpoint().port();
    impl.work.emplace(impl.ioc.get_executor());
    impl.AcceptNext();
    const int count = std::max(1, options.threads);
    // Set before the first thread starts, as each thread subtracts itself when it ends.
    impl.runningThreads = count;
    for (int i = 0; i < count; ++i)
        impl.threads.emplace_back([&impl] {
            const std::function<void()>& idle = impl.shared->options.threadIdle;
            bool worked = false;
            for (;;) {
                try {
                    while (!impl.ioc.stopped()) {
                        // A turn of up to a second in which handlers ran marks the thread as
                        // having worked. The first later turn without any calls the idle hook
                        // once, and the hook then waits until there has been work again.
                        if (impl.ioc.run_for(std::chrono::seconds(1)) > 0) {
                            worked = true;
                        } else if (worked && idle) {
                            worked = false;
                            idle();
                        }
                    }
                    break;
                } catch (const std::exception& e) {
                    // The exception leaves run_for but not the outer loop, so the thread goes back
                    // to serving the other connections.
                    log::Error("WebServer: a connection handler failed: {}", e.what());
                }
            }
            --impl.runningThreads;
        });
}

// Ends in stages: no new work, no new connections, abort the live ones, wait for their last
// handlers, then stop and join. Before Start, or a second time, it does nothing. It must not be
// called from a handler on an I/O thread, since a thread cannot join itself.
void WebServer::Stop() {
    Impl& impl = *_impl;
    if (!impl.started || impl.stopped)
        return;
    impl.stopped = true;
    {
        std::lock_guard lock(impl.shared->mutex);
        impl.shared->running = false;
    }
    // The accept handlers use the acceptor on the I/O threads, so it is closed there and not from
    // the calling thread.
    asio::post(impl.ioc, [&impl] {
        beast::error_code ec;
        impl.acceptor->close(ec);
        impl.acceptRetry->cancel();
    });
    std::vector<std::weak_ptr<Abortable>> live;
    {
        std::lock_guard lock(impl.liveMutex);
        // Taken out under the lock and aborted outside it, since Track needs the same lock on the
        // I/O threads.
        live.swap(impl.live);
    }
    for (const auto& weak : live)
        if (auto connection = weak.lock())
            connection->Abort();
    impl.work.reset();
    // The aborted connections run their last handlers (sockets report their close); whatever
    // still waits after that (a stream's own timers) is stopped.
    auto settled = [&] {
        return impl.runningThreads == 0 ||
               std::all_of(live.begin(), live.end(),
                           [](const auto& weak) { return weak.expired(); });
    };
    // At most 100 waits of 5 ms, so about half a second, and less when the threads or the
    // connections are gone sooner.
    for (int i = 0; i < 100 && !settled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl.ioc.stop();
    for (auto& thread : impl.threads)
        if (thread.joinable())
            thread.join();
}

// Gives 0 until Start has bound the socket.
unsigned short WebServer::Port() const {
    return _impl->port;
}

bool WebServer::UsesTls() const {
    return _impl->ssl.has_value();
}

}  // namespace gorvane::net
