#pragma once
// Shared by the HTTP tests: a world with a loopback server and a client, and a wait that steps
// frames while a real socket transfer is in flight (bounded by wall time).
#include <chrono>
#include <memory>
#include <thread>

#include "Platform/Http/HttpClient.h"
#include "Platform/Http/LoopbackServer.h"
#include "Platform/Http/RedirectListener.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

class LoopbackWorldTest : public WorldTest {
protected:
    LoopbackWorldTest() {
        server.Start();
        client = std::make_unique<http::HttpClient>();
    }

    // Steps frames, with a millisecond of real time between them, until `condition` holds or
    // `limit` of wall time has passed.
    bool RunRealUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
        return true;
    }

    template <class T>
    T AwaitReal(const tasks::Task<T>& task,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        if (!RunRealUntil([&] { return task.IsCompleted(); }, limit))
            throw std::runtime_error("the transfer did not complete in time");
        return task.Result();
    }

    std::string Url(std::string_view path) const { return server.BaseUrl() + std::string(path); }

    // A plain GET of `url` through the client.
    http::HttpResponse Fetch(const std::string& url) {
        http::HttpRequest request;
        request.url = url;
        return AwaitReal(client->SendAsync(request));
    }
    // A free loopback port, for a redirect address given up front.
    static std::uint16_t FreePort() {
        auto probe = http::RedirectListener::Listen(0, "/probe", nullptr);
        return probe->Port();
    }

    // Declared before the client: the client (and its worker) goes first.
    http::LoopbackServer server;
    std::unique_ptr<http::HttpClient> client;
};

}  // namespace gorvane::testing
