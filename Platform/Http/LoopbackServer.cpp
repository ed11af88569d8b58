#include "Platform/Http/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Log/Log.h"

namespace gorvane::http {
namespace {

constexpr std::size_t kMaxHeaderBytes = 64u << 10;
constexpr std::size_t kMaxBodyBytes = 16u << 20;
constexpr std::size_t kMaxConnections = 64;
constexpr auto kReadDeadline = std::chrono::seconds(10);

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

bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty())
            continue;
        if (c == candidate.end() || *r != *c)
            return false;
    }
    return true;
}

struct Connection {
    std::thread thread;
    int fd = -1;  // guarded by the server mutex; -1 once the connection thread closed it
    std::atomic<bool> done{false};
};

}  // namespace

struct LoopbackServer::Impl {
    mutable std::mutex mutex;
    std::condition_variable stopCv;
    std::vector<std::pair<std::string, LoopbackHandler>> routes;
    std::list<std::shared_ptr<Connection>> connections;
    std::unordered_map<std::string, std::size_t> counts;
    std::size_t total = 0;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::uint16_t port = 0;
    bool running = false;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;

    // Waits up to `duration`; false when the server is stopping.
    bool Pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        return !stopCv.wait_for(lock, duration, [&] { return stopping.load(); });
    }

    void AcceptLoop();
    void Serve(const std::shared_ptr<Connection>& connection);
    bool ReadRequest(int fd, LoopbackRequest& request, int& errorStatus);
    void Dispatch(const LoopbackRequest& request, LoopbackResponse& response);
    void Write(int fd, const LoopbackResponse& response);
    bool SendAll(int fd, std::string_view data);
};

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
              while (!rest.empty() && rest.front() == '/')
                  rest.remove_prefix(1);
              ServeFile(root, rest, response);
          });
}

void LoopbackServer::ServeFile(const std::filesystem::path& root, std::string_view relativePath,
                               LoopbackResponse& response) {
    auto notFound = [&] { response = LoopbackResponse::Text(404, "Not Found"); };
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(),
                                fmt::format("cannot listen on 127.0.0.1:{}", port));
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    _impl->listenFd = fd;
    _impl->wakeRead = pipeFds[0];
    _impl->wakeWrite = pipeFds[1];
    _impl->port = ntohs(address.sin_port);
    _impl->stopping = false;
    _impl->running = true;
    _impl->acceptThread = std::thread([impl = _impl.get()] { impl->AcceptLoop(); });
}

void LoopbackServer::Stop() {
    {
        std::lock_guard lock(_impl->mutex);
        if (!_impl->running)
            return;
        _impl->stopping = true;
    }
    _impl->stopCv.notify_all();
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(_impl->wakeWrite, &byte, 1);
    if (_impl->acceptThread.joinable())
        _impl->acceptThread.join();
    std::list<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(_impl->mutex);
        for (auto& c : _impl->connections)
            if (c->fd >= 0)
                ::shutdown(c->fd, SHUT_RDWR);
        connections.swap(_impl->connections);
    }
    for (auto& c : connections)
        if (c->thread.joinable())
            c->thread.join();
    std::lock_guard lock(_impl->mutex);
    ::close(_impl->listenFd);
    ::close(_impl->wakeRead);
    ::close(_impl->wakeWrite);
    _impl->listenFd = _impl->wakeRead = _impl->wakeWrite = -1;
    _impl->running = false;
}

bool LoopbackServer::IsRunning() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->running;
}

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

std::size_t LoopbackServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->counts.find(std::string(path));
    return it == _impl->counts.end() ? 0 : it->second;
}

void LoopbackServer::Impl::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (stopping)
            return;
        {
            // Join the connections that have ended.
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->done) {
                    (*it)->thread.join();
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex);
        if (connections.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connections.push_back(connection);
        connection->thread = std::thread([this, connection] { Serve(connection); });
    }
}

void LoopbackServer::Impl::Serve(const std::shared_ptr<Connection>& connection) {
    int fd;
    {
        std::lock_guard lock(mutex);
        fd = connection->fd;
    }
    LoopbackRequest request;
    int errorStatus = 0;
    if (ReadRequest(fd, request, errorStatus)) {
        LoopbackResponse response;
        Dispatch(request, response);
        Write(fd, response);
    } else if (errorStatus != 0) {
        Write(fd, LoopbackResponse::Text(errorStatus, std::string(ReasonPhrase(errorStatus))));
    }
    {
        std::lock_guard lock(mutex);
        ::close(connection->fd);
        connection->fd = -1;
    }
    connection->done = true;
}

bool LoopbackServer::Impl::ReadRequest(int fd, LoopbackRequest& request, int& errorStatus) {
    const auto deadline = std::chrono::steady_clock::now() + kReadDeadline;
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    bool haveHeaders = false;
    char buffer[16384];
    for (;;) {
        if (!haveHeaders) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                haveHeaders = true;
                std::string_view head(data.data(), headerEnd);
                const auto lineEnd = head.find("\r\n");
                std::string_view requestLine = head.substr(0, lineEnd);
                const auto sp1 = requestLine.find(' ');
                const auto sp2 = requestLine.rfind(' ');
                if (sp1 == std::string_view::npos || sp2 == sp1 ||
                    !requestLine.substr(sp2 + 1).starts_with("HTTP/1.")) {
                    errorStatus = 400;
                    return false;
                }
                request.method = std::string(requestLine.substr(0, sp1));
                request.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
                std::string_view rest = lineEnd == std::string_view::npos
                                            ? std::string_view{}
                                            : head.substr(lineEnd + 2);
                while (!rest.empty()) {
                    const auto end = rest.find("\r\n");
                    std::string_view line = rest.substr(0, end);
                    rest =
                        end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
                    const auto colon = line.find(':');
                    if (colon == std::string_view::npos)
                        continue;
                    std::string_view value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ')
                        value.remove_prefix(1);
                    while (!value.empty() && value.back() == ' ')
                        value.remove_suffix(1);
                    request.headers.Add(std::string(line.substr(0, colon)), std::string(value));
                }
                if (request.headers.Has("Transfer-Encoding")) {
                    errorStatus = 411;
                    return false;
                }
                if (auto length = request.headers.Get("Content-Length")) {
                    try {
                        bodyLength = std::stoull(*length);
                    } catch (...) {
                        errorStatus = 400;
                        return false;
                    }
                    if (bodyLength > kMaxBodyBytes) {
                        errorStatus = 413;
                        return false;
                    }
                }
                const std::string_view target = request.target;
                const auto q = target.find('?');
                request.path = PercentDecode(target.substr(0, q));
                request.query =
                    q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
            } else if (data.size() > kMaxHeaderBytes) {
                errorStatus = 431;
                return false;
            }
        }
        if (haveHeaders && data.size() >= headerEnd + 4 + bodyLength) {
            request.body = data.substr(headerEnd + 4, bodyLength);
            return true;
        }
        if (stopping || std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 100);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

void LoopbackServer::Impl::Dispatch(const LoopbackRequest& request, LoopbackResponse& response) {
    LoopbackHandler handler;
    {
        std::lock_guard lock(mutex);
        ++total;
        ++counts[request.path];
        std::size_t best = 0;
        for (const auto& [prefix, h] : routes) {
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
        handler(request, response);
    } catch (const std::exception& e) {
        log::Warning("Loopback handler for {} failed: {}", request.path, e.what());
        response = LoopbackResponse::Text(500, "Internal Server Error");
    }
}

bool LoopbackServer::Impl::SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void LoopbackServer::Impl::Write(int fd, const LoopbackResponse& response) {
    if (response.delay.count() > 0 && !Pause(response.delay))
        return;
    std::string head = fmt::format("HTTP/1.1 {} {}\r\n", response.status,
                                   response.reason.empty() ? ReasonPhrase(response.status)
                                                           : std::string_view(response.reason));
    for (const auto& h : response.headers) {
        if (h.name == "Content-Length" || h.name == "Connection")
            continue;
        head += fmt::format("{}: {}\r\n", h.name, h.value);
    }
    head += fmt::format("Content-Length: {}\r\nConnection: close\r\n\r\n", response.body.size());
    if (!SendAll(fd, head))
        return;
    std::string_view body = response.body;
    if (response.dropAfter)
        body = body.substr(0, std::min(body.size(), *response.dropAfter));
    const std::size_t chunk = response.chunkSize > 0 ? response.chunkSize : body.size();
    while (!body.empty()) {
        const std::string_view piece = body.substr(0, chunk);
        if (!SendAll(fd, piece))
            return;
        body.remove_prefix(piece.size());
        if (!body.empty() && response.chunkDelay.count() > 0 && !Pause(response.chunkDelay))
            return;
    }
    if (response.dropAfter)
        ::shutdown(fd, SHUT_RDWR);
}

}  // namespace gorvane::http
