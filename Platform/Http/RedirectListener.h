#pragma once
// The one owner of the loopback ports on which sign-in flows wait for a browser's redirect. A flow
// claims its callback path on 127.0.0.1:<port>; flows that share a port (the login screen's Carv
// sign-in and the wallet client's, both on the same redirect address) share one listener, and a
// newer claim of a path replaces the older. Only claimed paths are served, exactly; anything else
// gets 404. The listener stops when its last claim goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Http/LoopbackServer.h"

namespace gorvane::http {

class RedirectListener {
public:
    // Runs on a listener thread.
    using Handler = std::function<void(const LoopbackRequest&, LoopbackResponse&)>;

    // A claimed path; dropping it releases the path (main thread).
    class Claim {
    public:
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        // "http://127.0.0.1:<port><path>"
        const std::string& RedirectUri() const { return _redirectUri; }
        std::uint16_t Port() const { return _port; }

    private:
        friend class RedirectListener;
        Claim(std::uint16_t port, std::string path, std::uint64_t id, std::string redirectUri)
            : _port(port), _path(std::move(path)), _id(id), _redirectUri(std::move(redirectUri)) {}
        std::uint16_t _port;
        std::string _path;
        std::uint64_t _id;
        std::string _redirectUri;
    };

    // Claims `path` on 127.0.0.1:`port` (0: a free port of its own). Throws std::system_error
    // when the port cannot be bound.
    static std::unique_ptr<Claim> Listen(std::uint16_t port, std::string path, Handler handler);
};

}  // namespace gorvane::http
