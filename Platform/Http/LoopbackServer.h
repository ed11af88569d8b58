#pragma once
// A small HTTP/1.1 server (Boost.Beast) bound to 127.0.0.1 only: the listener of desktop OAuth
// redirects, and the server that tests talk to. One request per connection (every answer says
// "Connection: close"). Handlers run on the server's own threads: they must not touch the
// client's state (post to the main thread for that).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Http/Http.h"

namespace gorvane::http {

struct LoopbackRequest {
    std::string method;
    // The request target as sent ("/path?query").
    std::string target;
    // The decoded path and the raw query (without '?').
    std::string path;
    std::string query;
    Headers headers;
    std::string body;

    // The first decoded value of a query parameter.
    std::optional<std::string> QueryValue(std::string_view name) const;
};

struct LoopbackResponse {
    int status = 200;
    // The reason phrase; the standard one for the status when empty.
    std::string reason;
    Headers headers;
    std::string body;

    // Test controls. Wait this long before answering (a stop cuts the wait short).
    std::chrono::milliseconds delay{0};
    // Send the body in pieces of `chunkSize` bytes with `chunkDelay` between them.
    std::size_t chunkSize = 0;
    std::chrono::milliseconds chunkDelay{0};
    // Close the connection after this many body bytes, although the whole length was announced.
    std::optional<std::size_t> dropAfter;

    static LoopbackResponse Text(int status, std::string body,
                                 std::string contentType = "text/plain; charset=utf-8");
};

using LoopbackHandler = std::function<void(const LoopbackRequest&, LoopbackResponse&)>;

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Handles every request whose path starts with `prefix` (the longest matching prefix wins;
    // "/" matches everything; a prefix routed again gets the new handler). Unmatched paths get
    // 404. Routes may be added while running.
    void Route(std::string prefix, LoopbackHandler handler);
    // Serves the files below `root` for paths under `prefix` ("/content/a.json" -> root/a.json).
    void ServeFolder(std::string prefix, std::filesystem::path root);

    // Fills `response` with the file `relativePath` below `root`: 404 when it is missing, is not a
    // regular file or would resolve outside `root` ("..", absolute, a link leading out).
    static void ServeFile(const std::filesystem::path& root, std::string_view relativePath,
                          LoopbackResponse& response);

    // Listens on 127.0.0.1:`port` (0: an ephemeral port). Throws std::system_error when the port
    // cannot be bound.
    void Start(std::uint16_t port = 0);
    // Stops listening, cuts open connections and joins every server thread.
    void Stop();
    bool IsRunning() const;

    std::uint16_t Port() const;
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // Requests answered so far (all, or those for one path).
    std::size_t RequestCount() const;
    std::size_t RequestCount(std::string_view path) const;

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

}  // namespace gorvane::http
