/*
 * Shares one loopback server per port among the paths claimed on it. Listen finds or starts the
 * server and records the handler under a fresh id; a request then goes through Dispatch, which
 * looks its path up at that moment, and destroying a Claim removes the entry and stops a server
 * left without paths. The registry's mutex guards the port map, the path maps and the id counter.
 */
#include "Platform/Http/RedirectListener.h"

#include <map>
#include <mutex>
#include <utility>

namespace gorvane::http {

namespace {

struct PortListener {
    LoopbackServer server;
    // path -> (claim id, handler)
    std::map<std::string, std::pair<std::uint64_t, RedirectListener::Handler>> paths;
};

struct Registry {
    std::mutex mutex;
    std::map<std::uint16_t, std::shared_ptr<PortListener>> ports;
    std::uint64_t nextId = 0;
};

Registry& Shared() {
    static Registry registry;
    return registry;
}

void Dispatch(const std::weak_ptr<PortListener>& weak, const LoopbackRequest& request,
              LoopbackResponse& response) {
    // Copied under the lock but called after its release, so a slow handler holds up no other
    // claim or request, and a claim replaced meanwhile cannot destroy the function being run.
    RedirectListener::Handler handler;
    if (auto port = weak.lock()) {
        std::lock_guard lock(Shared().mutex);
        if (auto it = port->paths.find(request.path); it != port->paths.end()) {
            handler = it->second.second;
        }
    }
    if (!handler) {
        response = LoopbackResponse::Text(404, "not found");
        return;
    }
    handler(request, response);
}

}  // namespace

std::unique_ptr<RedirectListener::Claim> RedirectListener::Listen(std::uint16_t port,
                                                                  std::string path,
                                                                  Handler handler) {
    Registry& registry = Shared();
    std::shared_ptr<PortListener> listener;
    {
        std::lock_guard lock(registry.mutex);
        if (port != 0) {
            if (auto it = registry.ports.find(port); it != registry.ports.end()) {
                listener = it->second;
            }
        }
    }
    if (!listener) {
        listener = std::make_shared<PortListener>();
        // Weak, because the listener owns the server that holds this route; a shared pointer would
        // form a cycle and keep both alive.
        std::weak_ptr<PortListener> weak = listener;
        listener->server.Route("/",
                               [weak](const LoopbackRequest& request, LoopbackResponse& response) {
                                   Dispatch(weak, request, response);
                               });
        listener->server.Start(port);
        // For port 0 the real number is known only after the start, and it must be the map key.
        port = listener->server.Port();
    }
    std::lock_guard lock(registry.mutex);
    registry.ports[port] = listener;
    const std::uint64_t id = ++registry.nextId;
    listener->paths[path] = {id, std::move(handler)};
    std::string uri = listener->server.BaseUrl() + path;
    return std::unique_ptr<Claim>(new Claim(port, std::move(path), id, std::move(uri)));
}

RedirectListener::Claim::~Claim() {
    Registry& registry = Shared();
    std::shared_ptr<PortListener> idle;
    {
        std::lock_guard lock(registry.mutex);
        auto it = registry.ports.find(_port);
        if (it == registry.ports.end()) {
            return;
        }
        auto& paths = it->second->paths;
        // If claim 1 was replaced on this path by claim 2, dropping claim 1 finds id 2 and leaves
        // the newer handler in place.
        if (auto path = paths.find(_path); path != paths.end() && path->second.first == _id) {
            paths.erase(path);
        }
        if (paths.empty()) {
            idle = std::move(it->second);
            registry.ports.erase(it);
        }
    }
    // Stopped outside the lock, since Dispatch takes the same mutex and a stop that waits for
    // running requests could hang.
    if (idle) {
        idle->server.Stop();
    }
}

}  // namespace gorvane::http
