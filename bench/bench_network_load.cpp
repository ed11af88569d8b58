// Load on one standalone game server: N headless clients (the game-server client library, no
// screens) sign in by device over the network transport, connect their sockets, enter online
// (which grants a new player's starter monster) and then, for
// the given time, each repeats a player's round of calls: the account (HTTP), the matchmaking
// properties (socket RPC), a computer match (HTTP RPC "createMatchWithNpcRpc"), joining it and
// leaving it (socket). Prints requests per second and the answer times (median, 99th percentile).
// Run by hand against a running gorvane-server (scripts/run-load-bench.sh does both):
//   bench_network_load --address 127.0.0.1:7350 --clients 100 [--seconds 20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Log/Log.h"
#include "Platform/Net/NetworkTransport.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tasks/Try.h"

namespace {

using namespace gorvane;
using Clock = std::chrono::steady_clock;

struct Stats {
    std::vector<double> millis;  // one per answered request
    int failures = 0;
    int running = 0;
    bool stop = false;
    std::string lastFailure;
};

// Times one call; a failure is counted, not thrown.
template <class T>
tasks::Task<bool> Timed(std::shared_ptr<Stats> stats, tasks::Task<T> task) {
    const auto started = Clock::now();
    tasks::Outcome<T> outcome = co_await tasks::Try(task);
    if (!outcome) {
        ++stats->failures;
        try {
            std::rethrow_exception(outcome.Error());
        } catch (const std::exception& e) {
            stats->lastFailure = e.what();
        }
        co_return false;
    }
    stats->millis.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    co_return true;
}

tasks::Task<void> Player(std::shared_ptr<gameserver::IClient> client, std::string deviceId,
                         std::shared_ptr<Stats> stats) {
    ++stats->running;
    tasks::Task<gameserver::SessionPtr> signIn = client->AuthenticateDeviceAsync(deviceId);
    tasks::Outcome<gameserver::SessionPtr> session = co_await tasks::Try(signIn);
    if (!session) {
        ++stats->failures;
        --stats->running;
        co_return;
    }
    auto socket = client->NewSocket();
    tasks::Task<void> connect = socket->ConnectAsync(session.Value(), false, 30);
    tasks::Outcome<void> connected = co_await tasks::Try(connect);
    if (!connected) {
        ++stats->failures;
        --stats->running;
        co_return;
    }
    // As the client does after a login: the server grants a new player's starter monster here.
    tasks::Task<bool> online = Timed(stats, socket->RpcAsync("userEnterOnlineStatusRpc"));
    co_await online;
    while (!stats->stop) {
        tasks::Task<bool> account = Timed(stats, client->GetAccountAsync(session.Value()));
        co_await account;
        tasks::Task<bool> properties =
            Timed(stats, socket->RpcAsync("getMatchmakingPropertiesRpc", std::nullopt));
        co_await properties;
        tasks::Task<gameserver::ApiRpc> create =
            client->RpcAsync(session.Value(), "createMatchWithNpcRpc", R"({"IsTraining":true})");
        const auto started = Clock::now();
        tasks::Outcome<gameserver::ApiRpc> created = co_await tasks::Try(create);
        if (!created || !created.Value().Payload) {
            ++stats->failures;
            stats->lastFailure = created ? "no match id" : created.Message();
            continue;
        }
        stats->millis.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const std::string matchId = *created.Value().Payload;
        tasks::Task<bool> join = Timed(stats, socket->JoinMatchAsync(matchId));
        co_await join;
        tasks::Task<bool> leave = Timed(stats, socket->LeaveMatchAsync(matchId));
        co_await leave;
    }
    tasks::Task<void> close = socket->CloseAsync();
    co_await tasks::Try(close);
    --stats->running;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1:7350";
    int clients = 10;
    double seconds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--address")
            address = argv[i + 1];
        else if (option == "--clients")
            clients = std::max(1, std::stoi(argv[i + 1]));
        else if (option == "--seconds")
            seconds = std::max(1.0, std::stod(argv[i + 1]));
    }
    log::SetConsoleLevel(log::Level::Error);
    engine::World world;
    net::NetworkOptions options;
    if (!net::ParseServerAddress(address, options)) {
        std::cerr << "bench_network_load: bad address " << address << "\n";
        return 2;
    }
    gameserver::Endpoint endpoint{"http", "127.0.0.1", 7350, "gorvanekey"};
    // One transport (one HTTP worker) for every client; each socket has its own I/O thread.
    auto transport = net::MakeNetworkTransport(endpoint, options);
    auto stats = std::make_shared<Stats>();
    const std::string run = std::to_string(Clock::now().time_since_epoch().count() % 1000000007);
    std::vector<tasks::Task<void>> players;
    for (int i = 0; i < clients; ++i)
        players.push_back(Player(gameserver::CreateClient(endpoint, transport),
                                 "load-" + run + "-" + std::to_string(i), stats));

    auto frames = [&](double forSeconds, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::duration<double>(forSeconds);
        auto last = Clock::now();
        while (Clock::now() < until && !done()) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const auto now = Clock::now();
            world.Frame(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    };
    const auto started = Clock::now();
    frames(seconds, [] { return false; });
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    const std::size_t answered = stats->millis.size();
    stats->stop = true;
    frames(30, [&] { return stats->running == 0; });

    std::vector<double> sorted = stats->millis;
    std::sort(sorted.begin(), sorted.end());
    auto percentile = [&](double p) {
        if (sorted.empty())
            return 0.0;
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
    };
    std::printf(
        "clients=%d seconds=%.1f requests=%zu failures=%d requests/s=%.0f p50=%.2fms "
        "p99=%.2fms\n",
        clients, elapsed, answered, stats->failures, answered / elapsed, percentile(0.5),
        percentile(0.99));
    if (!stats->lastFailure.empty())
        std::printf("last failure: %s\n", stats->lastFailure.c_str());
    return 0;
}
