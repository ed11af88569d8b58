/*
 * Runs a small HTTP server on a few threads that share one io_context. Start binds the port and
 * arms the accept loop; an accepted socket becomes a connection that reads one request, passes it
 * through Dispatch to the handler with the longest matching prefix, writes the answer and closes.
 * A connection is kept alive by the callbacks of its pending operations, and these run on a strand
 * of its own, so its fields need no lock. Routes, counters and the port are shared under one
 * mutex. Stop halts the io_context, joins the threads and destroys what was still pending, after
 * which Start may be called again.
 */
#include "Platform/Http/LoopbackServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Log/Log.h"

// Boost.Beast reads the requests and Asio carries the connections (the library of the game
// server's host too); the answers are written as they are, so that the test controls (delays,
// slow pieces, a body cut short) reach the wire exactly.
namespace gorvane::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

constexpr std::size_t kMaxHeaderBytes = 64u << 10;
constexpr std::size_t kMaxBodyBytes = 16u << 20;
constexpr std::size_t kMaxConnections = 64;
constexpr auto kReadDeadline = std::chrono::seconds(10);
constexpr int kThreads = 4;

// The views point at string literals, so they stay valid for any caller. A status not listed still
// gets a well-formed status line, for example "HTTP/1.1 418 Status".
std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Goes by the last extension alone: "a.min.json" is JSON, and a file without an extension is sent
// as plain bytes.
std::string_view ContentTypeFor(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

// Compares whole path components, not characters: for the root /srv/data, the candidate
// /srv/data2/a fails at "data2", where a string prefix test would accept it. Both paths must
// already be canonical, because links and ".." are not resolved here.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        // A root that ends in a separator has an empty last component, which matches nothing in
        // the candidate.
        if (r->empty())
            continue;
        if (c == candidate.end() || *r != *c)
            return false;
    }
    return true;
}

}  // namespace

// Held by shared_ptr because the pending accept and the open connections keep it alive too. It
// owns the io_context that stores those callbacks, so the cycle lasts until Stop resets `ioc`.
struct LoopbackServer::Impl : std::enable_shared_from_this<LoopbackServer::Impl> {
    // Guards routes, counts, total, port and running.
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, LoopbackHandler>> routes;
    std::unordered_map<std::string, std::size_t> counts;
    std::size_t total = 0;
    std::uint16_t port = 0;
    bool running = false;
    // Atomic because the server threads read it without taking the mutex.
    std::atomic<bool> stopping{false};
    // Raised and lowered by the constructor and destructor of Connection, which may run on
    // different threads.
    std::atomic<std::size_t> connections{0};
    std::unique_ptr<asio::io_context> ioc;
    // Refers to `*ioc`, so it has to be destroyed before it.
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;

    void Accept();
    void Dispatch(const LoopbackRequest& request, LoopbackResponse& response);
};

namespace {

// Reads one request with its header fields in the order they came.
class RequestReader final : public bhttp::basic_parser<true> {
public:
    LoopbackRequest request;

private:
    void on_request_impl(bhttp::verb, beast::string_view method, beast::string_view target, int,
                         beast::error_code&) override {
        request.method = std::string(method);
        request.target = std::string(target);
    }
    void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
    void on_field_impl(bhttp::field, beast::string_view name, beast::string_view value,
                       beast::error_code&) override {
        request.headers.Add(std::string(name), std::string(value));
    }
    void on_header_impl(beast::error_code&) override {}
    // The length is absent for a chunked body, which then simply grows as it arrives.
    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           beast::error_code&) override {
        if (length)
            request.body.reserve(static_cast<std::size_t>(*length));
    }
    // Returning the full size tells the parser that the whole part was consumed.
    std::size_t on_body_impl(beast::string_view part, beast::error_code&) override {
        request.body.append(part.data(), part.size());
        return part.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
    // Chunked bodies are joined here, so a handler sees the same plain body whichever way it was
    // sent.
    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view part,
                                   beast::error_code&) override {
        request.body.append(part.data(), part.size());
        return part.size();
    }
    void on_finish_impl(beast::error_code&) override {}
};

// One request and its answer; the connection closes after it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // `_timer` takes the strand from `_stream`, so `_stream` must stay declared before it. Sharing
    // the strand keeps timer callbacks from running alongside reads and writes.
    Connection(std::shared_ptr<LoopbackServer::Impl> server, tcp::socket socket)
        : _server(std::move(server)), _stream(std::move(socket)), _timer(_stream.get_executor()) {
        ++_server->connections;
    }
    ~Connection() { --_server->connections; }

    // Needs a shared_ptr to exist already, since shared_from_this is used; that is why this is not
    // done in the constructor.
    void Start() {
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        _parser->body_limit(kMaxBodyBytes);
        // Set once, so the ten seconds cover the whole request and do not start again with each
        // received piece.
        _stream.expires_after(kReadDeadline);
        bhttp::async_read(
            _stream, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

private:
    void OnRead(beast::error_code ec) {
        // The read deadline would otherwise carry over to the writes and cut off an answer whose
        // delays run past it.
        _stream.expires_never();
        if (ec == bhttp::error::header_limit)
            return Answer(LoopbackResponse::Text(431, std::string(ReasonPhrase(431))));
        if (ec == bhttp::error::body_limit)
            return Answer(LoopbackResponse::Text(413, std::string(ReasonPhrase(413))));
        // Tells parse errors from transport errors by category: malformed input gets a 400, while
        // a timeout or a reset falls through to Close. A peer that closed before or within its
        // request is left out as well, as it sent nothing complete to answer.
        if (ec && ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
            ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message)
            return Answer(LoopbackResponse::Text(400, std::string(ReasonPhrase(400))));
        if (ec || _server->stopping)
            return Close();
        LoopbackRequest request = std::move(_parser->request);
        const std::string_view target = request.target;
        // Split before decoding, so an encoded "%3F" in the path does not start the query:
        // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1". Without a '?', substr takes the
        // whole target.
        const auto q = target.find('?');
        request.path = PercentDecode(target.substr(0, q));
        request.query = q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
        LoopbackResponse response;
        _server->Dispatch(request, response);
        Answer(std::move(response));
    }

    void Answer(LoopbackResponse response) {
        // Kept in the connection because the asynchronous writes read from it long after this call
        // returns.
        _response = std::move(response);
        if (_response.delay.count() <= 0)
            return WriteHead();
        // Waiting on a timer leaves the server thread free for other connections, unlike a sleep
        // in the handler.
        _timer.expires_after(_response.delay);
        _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->WriteHead();
        });
    }

    void WriteHead() {
        const LoopbackResponse& r = _response;
        _head = fmt::format("HTTP/1.1 {} {}\r\n", r.status,
                            r.reason.empty() ? ReasonPhrase(r.status) : std::string_view(r.reason));
        for (const auto& h : r.headers) {
            // The server writes these two itself below; a handler's own values would repeat or
            // contradict them.
            if (h.name == "Content-Length" || h.name == "Connection")
                continue;
            _head += fmt::format("{}: {}\r\n", h.name, h.value);
        }
        // Announces the full body even when `dropAfter` shortens what is sent. With a body of 10
        // bytes, `dropAfter` 4 and `chunkSize` 3, the head says 10, pieces of 3 and 1 bytes
        // follow, and the connection closes 6 bytes short.
        _head += fmt::format("Content-Length: {}\r\nConnection: close\r\n\r\n", r.body.size());
        _body = r.body;
        if (r.dropAfter)
            _body = _body.substr(0, std::min(_body.size(), *r.dropAfter));
        // At least 1, so that each WriteBody step makes progress. Without a chunk size the whole
        // remaining body goes out as one piece.
        _piece = r.chunkSize > 0 ? r.chunkSize : std::max<std::size_t>(_body.size(), 1);
        asio::async_write(_stream, asio::buffer(_head),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->Close();
                              self->WriteBody(false);
                          });
    }

    // Sends one piece and calls itself again from the write's completion until `_body` is empty.
    // `pause` is false for the first piece and after a wait has ended, so the delay falls only
    // between pieces and never follows the last one.
    void WriteBody(bool pause) {
        if (_body.empty())
            return Close();
        if (pause && _response.chunkDelay.count() > 0) {
            _timer.expires_after(_response.chunkDelay);
            _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec)
                    self->WriteBody(false);
            });
            return;
        }
        const std::string_view piece = _body.substr(0, _piece);
        _body.remove_prefix(piece.size());
        asio::async_write(_stream, asio::buffer(piece.data(), piece.size()),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->Close();
                              self->WriteBody(true);
                          });
    }

    // Errors are ignored because the peer may already have gone.
    void Close() {
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        _stream.socket().close(ignored);
    }

    std::shared_ptr<LoopbackServer::Impl> _server;
    beast::tcp_stream _stream;
    asio::steady_timer _timer;
    beast::flat_buffer _buffer;
    std::optional<RequestReader> _parser;
    LoopbackResponse _response;
    std::string _head;
    // Views `_response.body`, which must not change while pieces are being written.
    std::string_view _body;  // of _response
    std::size_t _piece = 1;
};

}  // namespace

void LoopbackServer::Impl::Accept() {
    // Gives the new socket its own strand, so one connection's callbacks never overlap although
    // several threads run the io_context.
    acceptor->async_accept(asio::make_strand(*ioc), [self = shared_from_this()](
                                                        beast::error_code ec, tcp::socket socket) {
        if (self->stopping)
            return;
        if (!ec) {
            // Accepts are handled one at a time, so this check cannot overshoot the limit. A
            // socket over the limit is closed unanswered when the callback returns.
            if (self->connections.load() < kMaxConnections)
                std::make_shared<Connection>(self, std::move(socket))->Start();
        } else if (ec == asio::error::operation_aborted) {
            return;
        }
        // Armed again after a failed accept too, so one bad connection attempt does not end the
        // listening.
        self->Accept();
    });
}

// Gives nullopt for a missing parameter, which differs from one present with an empty value.
std::optional<std::string> LoopbackRequest::QueryValue(std::string_view name) const {
    for (auto& field : DecodeForm(query))
        if (field.name == name)
            return field.value;
    return std::nullopt;
}

LoopbackResponse LoopbackResponse::Text(int status, std::string body, std::string contentType) {
    LoopbackResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers.Add("Content-Type", std::move(contentType));
    return r;
}

LoopbackServer::LoopbackServer() : _impl(std::make_shared<Impl>()) {}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Route(std::string prefix, LoopbackHandler handler) {
    std::lock_guard lock(_impl->mutex);
    for (auto& [existing, h] : _impl->routes) {
        if (existing == prefix) {
            h = std::move(handler);
            return;
        }
    }
    _impl->routes.emplace_back(std::move(prefix), std::move(handler));
}

void LoopbackServer::ServeFolder(std::string prefix, std::filesystem::path root) {
    std::string base = prefix;
    Route(std::move(prefix),
          [base, root](const LoopbackRequest& request, LoopbackResponse& response) {
              std::string_view rest = request.path;
              rest.remove_prefix(std::min(rest.size(), base.size()));
              // ServeFile refuses a leading '/', so it is stripped: for the prefix "/content",
              // "/content/a.json" leaves "/a.json" and then "a.json".
              while (!rest.empty() && rest.front() == '/')
                  rest.remove_prefix(1);
              ServeFile(root, rest, response);
          });
}

void LoopbackServer::ServeFile(const std::filesystem::path& root, std::string_view relativePath,
                               LoopbackResponse& response) {
    auto notFound = [&] { response = LoopbackResponse::Text(404, "Not Found"); };
    // A NUL would end the name early in the system's file calls, and a leading '/' would make the
    // join below discard the root.
    if (relativePath.empty() || relativePath.find('\0') != std::string_view::npos ||
        relativePath.front() == '/')
        return notFound();
    const std::filesystem::path relative(relativePath);
    for (const auto& part : relative)
        if (part == ".." || part == ".")
            return notFound();
    std::error_code ec;
    const auto canonicalRoot = std::filesystem::canonical(root, ec);
    if (ec)
        return notFound();
    // Resolves links in the part that exists, so a link leading out of the root shows its real
    // target to IsWithin.
    const auto candidate = std::filesystem::weakly_canonical(canonicalRoot / relative, ec);
    if (ec || !IsWithin(canonicalRoot, candidate) ||
        !std::filesystem::is_regular_file(candidate, ec))
        return notFound();
    std::ifstream in(candidate, std::ios::binary);
    if (!in)
        return notFound();
    std::ostringstream contents;
    contents << in.rdbuf();
    response.status = 200;
    response.body = contents.str();
    response.headers.Set("Content-Type", std::string(ContentTypeFor(candidate)));
}

void LoopbackServer::Start(std::uint16_t port) {
    std::lock_guard lock(_impl->mutex);
    if (_impl->running)
        throw std::logic_error("The loopback server is already running");
    // Built in locals and moved into `_impl` only once listening works, so a failed Start changes
    // nothing and can be tried again.
    auto ioc = std::make_unique<asio::io_context>(kThreads);
    tcp::acceptor acceptor(*ioc);
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only while `ec` is clear, so the first error is the one reported.
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::system_error(ec.value(), std::generic_category(),
                                fmt::format("cannot listen on 127.0.0.1:{}", port));
    // Read back from the socket, since port 0 lets the system choose.
    _impl->port = acceptor.local_endpoint().port();
    // Moves the pointer, not the io_context itself, so the acceptor's reference to it stays valid.
    _impl->ioc = std::move(ioc);
    _impl->acceptor.emplace(std::move(acceptor));
    _impl->stopping = false;
    _impl->running = true;
    // Must come before the threads start: run() returns at once when the io_context has no work.
    _impl->Accept();
    for (int i = 0; i < kThreads; ++i)
        _impl->threads.emplace_back([ioc = _impl->ioc.get()] { ioc->run(); });
}

// Must not be called from a handler, since a server thread cannot join itself. A handler already
// running is waited for. Routes and counts are kept for the next Start.
void LoopbackServer::Stop() {
    {
        // Released before the join, because a server thread may be waiting for the same mutex in
        // Dispatch.
        std::lock_guard lock(_impl->mutex);
        if (!_impl->running)
            return;
        _impl->stopping = true;
    }
    // Every wait, read and write ends where it is; dropping what was pending closes the
    // connections.
    _impl->ioc->stop();
    for (auto& thread : _impl->threads)
        if (thread.joinable())
            thread.join();
    _impl->threads.clear();
    std::lock_guard lock(_impl->mutex);
    beast::error_code ignored;
    _impl->acceptor->close(ignored);
    _impl->acceptor.reset();
    // Destroys the callbacks that never ran, and with them the last references to their
    // connections.
    _impl->ioc.reset();
    _impl->running = false;
}

bool LoopbackServer::IsRunning() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->running;
}

// Zero before the first Start; the last port is still returned after Stop.
std::uint16_t LoopbackServer::Port() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->port;
}

std::string LoopbackServer::BaseUrl() const {
    return fmt::format("http://127.0.0.1:{}", Port());
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->total;
}

// `path` is matched against the decoded path without its query.
std::size_t LoopbackServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->counts.find(std::string(path));
    return it == _impl->counts.end() ? 0 : it->second;
}

void LoopbackServer::Impl::Dispatch(const LoopbackRequest& request, LoopbackResponse& response) {
    LoopbackHandler handler;
    {
        std::lock_guard lock(mutex);
        // Counted before the handler runs, so unmatched paths and failing handlers count too, but
        // requests refused while being read do not.
        ++total;
        ++counts[request.path];
        std::size_t best = 0;
        for (const auto& [prefix, h] : routes) {
            // For "/content/a.json", the route "/content" (8) beats "/" (1) whatever their order.
            // `!handler` lets an empty prefix match, whose size never exceeds `best`.
            if (request.path.starts_with(prefix) && (!handler || prefix.size() > best)) {
                handler = h;
                best = prefix.size();
            }
        }
    }
    if (!handler) {
        response = LoopbackResponse::Text(404, "Not Found");
        return;
    }
    try {
        // Called on a copy with the mutex released, so a handler may add routes or read the counts
        // without a deadlock, and a slow one does not block other requests.
        handler(request, response);
    } catch (const std::exception& e) {
        log::Warning("Loopback handler for {} failed: {}", request.path, e.what());
        // Replaces whatever the handler had filled in before it threw.
        response = LoopbackResponse::Text(500, "Internal Server Error");
    }
}

}  // namespace gorvane::http
