#pragma once
// A world with an embedded game server on a manual clock (shared with the
// session clock) and a client on its transport.
#include <gtest/gtest.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Session.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/SettledTasks.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::gameserver::testing {

// Records what a socket notice delivered, with the delivering thread.
template <class T>
class Inbox {
public:
    void Add(const T& value) {
        {
            std::lock_guard lock(_mutex);
            _items.push_back(value);
            _threads.push_back(std::this_thread::get_id());
        }
        _changed.notify_all();
    }
    std::function<void(const T&)> Listener() {
        return [this](const T& value) { Add(value); };
    }
    // Waits (bounded, on the wall clock: the notices come from a real thread).
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return _items.size() >= count; });
    }
    std::vector<T> Items() const {
        std::lock_guard lock(_mutex);
        return _items;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(_mutex);
        return _threads;
    }
    std::size_t Size() const {
        std::lock_guard lock(_mutex);
        return _items.size();
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<T> _items;
    std::vector<std::thread::id> _threads;
};

class GameServerTest : public gorvane::testing::WorldTest {
protected:
    GameServerTest()
        : server(embedded::EmbeddedServer::Create(embedded::TestServerOptions("testkey"))) {
        server->SetClock(clock.Milliseconds());
        SetSessionClock(clock.Seconds());
        client = CreateClient(Endpoint{"http", "127.0.0.1", 7350, "testkey"}, server->Transport());
    }
    ~GameServerTest() override { SetSessionClock(nullptr); }

    // Steps frames (letting the sockets deliver between them) until `done`.
    bool Settle(const std::function<bool()>& done, int maxFrames = 1200) {
        return RunUntilDelivered(*server, done, maxFrames);
    }

    template <class T>
    T Run(const tasks::Task<T>& task) {
        return gorvane::testing::SettledResult(task,
                                               [this](const auto& done) { return Settle(done); });
    }

    // The failure of a task that must fail.
    template <class T>
    std::exception_ptr Failure(const tasks::Task<T>& task) {
        return gorvane::testing::SettledFailure(task,
                                                [this](const auto& done) { return Settle(done); });
    }

    // The status of the ApiResponseException the task failed with (0: another failure).
    template <class T>
    int ApiStatus(const tasks::Task<T>& task) {
        try {
            if (auto error = Failure(task))
                std::rethrow_exception(error);
        } catch (const ApiResponseException& e) {
            return e.StatusCode();
        } catch (...) {
        }
        return 0;
    }

    SessionPtr SignInDevice(const std::string& deviceId, const std::string& username = {}) {
        return Run(client->AuthenticateDeviceAsync(deviceId, username));
    }

    std::shared_ptr<ISocket> Connect(const SessionPtr& session, bool appearOnline = false) {
        auto socket = client->NewSocket();
        Run(socket->ConnectAsync(session, appearOnline, 30));
        return socket;
    }

    embedded::ManualClock clock;
    std::shared_ptr<embedded::EmbeddedServer> server;
    std::shared_ptr<IClient> client;
};

}  // namespace gorvane::gameserver::testing
