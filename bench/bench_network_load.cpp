// Load on one standalone game server: N headless clients (the game-server client library, no
// screens) sign in by device over the network transport, connect their sockets, enter online
// (which grants a new player's starter monster) and then, for
// the given time, each repeats a player's round of calls: the account (HTTP), the matchmaking
// properties (socket RPC), a computer match (HTTP RPC "createMatchWithNpcRpc"), joining it and
// leaving it (socket). Prints requests per second and the answer times (median, 99th percentile).
// Run by hand against a running gorvane-server (scripts/run-load-bench.sh does both):
//   bench_network_load --address 127.0.0.1:7350 --clients 100 [--seconds 20] [--accounts NAME]
// Each run signs up new device accounts; with --accounts the devices are named after NAME, so a
// second run with the same NAME signs in the accounts of the first.
// With --idle N it holds N idle sockets instead (one signed-in player's token, every socket on
// one I/O thread of this process): each sends a WebSocket ping every 5 s, and the pong times
// (median, 99th percentile) are printed, with the server's resident memory per socket when
// --server-pid is given.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Log/Log.h"
#include "Platform/Net/Detail/Beast.h"
#include "Platform/Net/NetworkTransport.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tasks/Try.h"

namespace {

using namespace gorvane;
using Clock = std::chrono::steady_clock;

// Works in one of two modes chosen in main. In the load mode, main starts one Player coroutine per
// client and drives them by calling world.Frame in a loop. The players add their times and
// failures to one shared Stats, which main prints after it has set stop and given them time to
// finish. In the idle mode, main signs in once and hands the token to idle::Run, whose sockets
// work by callbacks on a separate I/O thread and report through Pongs under its mutex. Stats has
// no lock, so the players and main must use it from one thread.
struct Stats {
    std::vector<double> millis;  // one per answered request
    int failures = 0;
    // Player raises this on entry and lowers it on each of its three exits, so main can wait for
    // zero after it has set stop.
    int running = 0;
    // Player reads this only between rounds, so a round under way is finished before the socket is
    // closed.
    bool stop = false;
    std::string lastFailure;
};

// Times one call; a failure is counted, not thrown.
template <class T>
tasks::Task<bool> Timed(std::shared_ptr<Stats> stats, tasks::Task<T> task) {
    // The caller has already made the call to build the argument. The time ends when this
    // coroutine resumes, so it includes any wait between the answer's arrival and the resumption.
    const auto started = Clock::now();
    // Try gives a failure back as an outcome, so one failed call does not end the player's loop.
    tasks::Outcome<T> outcome = co_await tasks::Try(task);
    if (!outcome) {
        ++stats->failures;
        try {
            // Rethrown only to read its text. A failed call adds nothing to millis, so the
            // percentiles describe answered calls alone.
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

// The parameters are taken by value because they are copied into the coroutine's frame: main
// passes temporaries, and references to them would dangle after the first suspension.
tasks::Task<void> Player(std::shared_ptr<gameserver::IClient> client, std::string deviceId,
                         std::shared_ptr<Stats> stats) {
    ++stats->running;
    tasks::Task<gameserver::SessionPtr> signIn = client->AuthenticateDeviceAsync(deviceId);
    tasks::Outcome<gameserver::SessionPtr> session = co_await tasks::Try(signIn);
    // A player that cannot sign in drops out and is not tried again; the others go on, so the real
    // load is then smaller than the number of clients printed.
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
        // running has to fall on this exit too, or main's final wait would last its full 30
        // seconds.
        --stats->running;
        co_return;
    }
    // As the client does after a login: the server grants a new player's starter monster here.
    tasks::Task<bool> online = Timed(stats, socket->RpcAsync("userEnterOnlineStatusRpc"));
    // The result is not looked at: Timed has already counted a failure, and the player goes on to
    // its rounds. This call's time is among the printed requests, one per player.
    co_await online;
    // A full round is five requests, each awaited before the next is made. A player therefore has
    // at most one request open, and a slower server receives fewer requests instead of a growing
    // queue.
    while (!stats->stop) {
        tasks::Task<bool> account = Timed(stats, client->GetAccountAsync(session.Value()));
        co_await account;
        tasks::Task<bool> properties =
            Timed(stats, socket->RpcAsync("getMatchmakingPropertiesRpc", std::nullopt));
        co_await properties;
        tasks::Task<gameserver::ApiRpc> create =
            client->RpcAsync(session.Value(), "createMatchWithNpcRpc", R"({"IsTraining":true})");
        // Timed by hand because Timed returns only success or failure, and the match id in the
        // answer is needed below.
        const auto started = Clock::now();
        tasks::Outcome<gameserver::ApiRpc> created = co_await tasks::Try(create);
        // An answer without a payload counts as a failure too, since there is no match id to join
        // with. The payload is examined only when the call succeeded.
        if (!created || !created.Value().Payload) {
            ++stats->failures;
            stats->lastFailure = created ? "no match id" : created.Message();
            // Skips joining and leaving; the loop condition checks stop before the next round
            // begins.
            continue;
        }
        stats->millis.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const std::string matchId = *created.Value().Payload;
        tasks::Task<bool> join = Timed(stats, socket->JoinMatchAsync(matchId));
        // Leaving is tried whether or not joining succeeded.
        co_await join;
        tasks::Task<bool> leave = Timed(stats, socket->LeaveMatchAsync(matchId));
        co_await leave;
    }
    tasks::Task<void> close = socket->CloseAsync();
    // A failed close is not counted, so it does not change the figures of the load.
    co_await tasks::IgnoringFailure(close);
    --stats->running;
}

// ---- idle sockets ------------------------------------------------------------------------------

namespace idle {

using namespace gorvane::net::detail;

// Reads the resident size from the Linux proc file system. For a line such as "VmRSS:   51200 kB",
// substr(6) drops the label, and stol skips the blanks, stops at the unit and gives 51200. Returns
// 0 when the file cannot be opened or has no such line.
long ResidentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Shared by the socket callbacks on the I/O thread and by Run on the main thread, so each access
// takes the mutex. A socket adds one to either connected or failed when its connection attempt
// ends.
struct Pongs {
    std::mutex mutex;
    std::vector<double> millis;
    int connected = 0;
    int failed = 0;
};

// One WebSocket connection that runs two chains of callbacks: Read, which keeps a read pending,
// and PingAfter, which waits, pings and schedules itself again. Each callback holds a shared_ptr
// to the object, so it has to be created by make_shared before Start is called.
class IdleSocket : public std::enable_shared_from_this<IdleSocket> {
public:
    // The timer takes its executor from the stream, so the handlers of both run on one strand and
    // never overlap. This needs _ws to be declared before _timer.
    IdleSocket(asio::io_context& ioc, std::shared_ptr<Pongs> pongs)
        : _ws(asio::make_strand(ioc)), _timer(_ws.get_executor()), _pongs(std::move(pongs)) {}

    void Start(const tcp::endpoint& server, const std::string& token, int phaseMs) {
        auto self = shared_from_this();
        // The decorator adds the token to the upgrade request, so it must be set before the
        // handshake.
        _ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
            r.set(bhttp::field::authorization, "Bearer " + token);
        }));
        // Beast calls this only while a read is in progress, so without the chain started by Read
        // no pong would be noticed.
        _ws.control_callback([self](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::pong)
                return;
            std::lock_guard lock(self->_pongs->mutex);
            self->_pongs->millis.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - self->_pinged).count());
        });
        // Limits the TCP connect to 30 seconds; a timeout arrives in the handler as an error and
        // counts as failed.
        beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(_ws).async_connect(server, [self, phaseMs](beast::error_code ec) {
            if (ec)
                return self->Failed();
            // The deadline belongs to the whole TCP stream. If it stayed set, it would also cut
            // off the long idle phase.
            beast::get_lowest_layer(self->_ws).expires_never();
            self->_ws.async_handshake("127.0.0.1", "/v1/socket?lang=en&status=false",
                                      [self, phaseMs](beast::error_code ec) {
                                          if (ec)
                                              return self->Failed();
                                          {
                                              std::lock_guard lock(self->_pongs->mutex);
                                              ++self->_pongs->connected;
                                          }
                                          self->Read();
                                          // The first ping comes after this socket's own delay,
                                          // the later ones 5 seconds after the previous ping was
                                          // written.
                                          self->PingAfter(phaseMs);
                                      });
        });
    }
    // Called from the main thread, so the work is posted to the strand, where it cannot run at the
    // same time as the socket's handlers. Closing the socket makes the pending read fail, which
    // ends the Read chain.
    void Stop() {
        asio::post(_ws.get_executor(), [self = shared_from_this()] {
            // Cancelling has no effect on a wait that has already expired and whose handler is
            // queued. That handler sees no error, and this flag keeps it from sending another
            // ping.
            self->_stopped = true;
            self->_timer.cancel();
            beast::error_code ec;
            beast::get_lowest_layer(self->_ws).socket().close(ec);
        });
    }

private:
    void Failed() {
        std::lock_guard lock(_pongs->mutex);
        ++_pongs->failed;
    }
    void Read() {
        _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // Messages are thrown away unread; without this the buffer would grow with each one.
            // After an error no new read is started.
            self->_buffer.consume(self->_buffer.size());
            if (!ec)
                self->Read();
        });
    }
    void PingAfter(int ms) {
        _timer.expires_after(std::chrono::milliseconds(ms));
        _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->_stopped)
                return;
            // Taken before the ping is written, so the pong time includes the write.
            self->_pinged = Clock::now();
            self->_ws.async_ping({}, [self](beast::error_code ec) {
                if (!ec)
                    self->PingAfter(5000);
            });
        });
    }

    websocket::stream<beast::tcp_stream> _ws;
    asio::steady_timer _timer;
    std::shared_ptr<Pongs> _pongs;
    beast::flat_buffer _buffer;
    Clock::time_point _pinged;
    bool _stopped = false;
};

// Opens the sockets, waits for their connections, lets them idle for the given time and then stops
// them. The server's memory has to be read once before the first socket and once before Stop, or
// the difference would not be that of the held sockets.
int Run(const std::string& address, const std::string& token, int count, double seconds,
        int serverPid) {
    const auto colon = address.rfind(':');
    const tcp::endpoint server(asio::ip::make_address(address.substr(0, colon)),
                               static_cast<unsigned short>(std::stoi(address.substr(colon + 1))));
    const long before = serverPid > 0 ? ResidentKiB(serverPid) : 0;
    asio::io_context ioc;
    // Keeps ioc.run from returning while there is nothing to do yet, since the thread starts
    // before the first socket.
    auto work = asio::make_work_guard(ioc);
    std::thread io([&ioc] { ioc.run(); });
    auto pongs = std::make_shared<Pongs>();
    std::vector<std::shared_ptr<IdleSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_shared<IdleSocket>(ioc, pongs));
        // Spreads the first pings from 1 second to just under 5, so they do not reach the server
        // in one burst. With count 4 the delays are 1000, 2000, 3000 and 4000 ms.
        sockets.back()->Start(server, token, 1000 + (i * 4000) / count);
        if (i % 200 == 199)  // no more than the listener's backlog at once
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The wait ends early once each socket has either connected or failed; after 60 seconds the
    // run goes on with those that have connected.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::lock_guard lock(pongs->mutex);
        if (pongs->connected + pongs->failed >= count || Clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        std::lock_guard lock(pongs->mutex);
        pongs->millis.clear();  // the pongs of the connected load only
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long held = serverPid > 0 ? ResidentKiB(serverPid) : 0;
    std::vector<double> sorted;
    int connected = 0;
    int failed = 0;
    {
        std::lock_guard lock(pongs->mutex);
        // Copied under the lock because the sockets are still running and may add pongs.
        sorted = pongs->millis;
        connected = pongs->connected;
        failed = pongs->failed;
    }
    for (auto& socket : sockets)
        socket->Stop();
    // With the guard gone, run returns once the handlers of the stopped sockets have finished. The
    // join must come before ioc is destroyed.
    work.reset();
    io.join();
    std::sort(sorted.begin(), sorted.end());
    auto percentile = [&](double p) {
        // Takes the value at rank p * size of the sorted times. With 150 values, 0.5 gives index
        // 75 and 0.99 gives index 148; an empty list gives 0.
        return sorted.empty() ? 0.0
                              : sorted[std::min(sorted.size() - 1,
                                                static_cast<std::size_t>(p * sorted.size()))];
    };
    std::printf("idle=%d connected=%d failed=%d pongs=%zu p50=%.2fms p99=%.2fms", count, connected,
                failed, sorted.size(), percentile(0.5), percentile(0.99));
    // The growth is divided by the connected sockets only. From 50000 to 74000 KiB with 1000
    // connected is 24.0 KiB each; the check on connected prevents a division by zero.
    if (serverPid > 0 && connected > 0)
        std::printf(" server_rss_before=%ldKiB server_rss_held=%ldKiB per_socket=%.1fKiB", before,
                    held, static_cast<double>(held - before) / connected);
    std::printf("\n");
    return 0;
}

}  // namespace idle

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1:7350";
    int clients = 10;
    double seconds = 20;
    int idleSockets = 0;
    int serverPid = 0;
    std::string accounts;
    // Options are read in pairs of name and value. A last option without a value is ignored, and
    // so is an unknown name together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--address")
            address = argv[i + 1];
        else if (option == "--clients")
            clients = std::max(1, std::stoi(argv[i + 1]));
        else if (option == "--seconds")
            seconds = std::max(1.0, std::stod(argv[i + 1]));
        else if (option == "--idle")
            idleSockets = std::max(1, std::stoi(argv[i + 1]));
        else if (option == "--server-pid")
            serverPid = std::stoi(argv[i + 1]);
        else if (option == "--accounts")
            accounts = argv[i + 1];
    }
    log::SetConsoleLevel(log::Level::Error);
    // Declared before the transport and the players, so it is destroyed after them.
    engine::World world;
    net::NetworkOptions options;
    if (!net::ParseServerAddress(address, options)) {
        std::cerr << "bench_network_load: bad address " << address << "\n";
        return 2;
    }
    gameserver::Endpoint endpoint{"http", "127.0.0.1", 7350, "gorvanekey"};
    // One transport (one HTTP worker) for every client; each socket has its own I/O thread.
    auto transport = net::MakeNetworkTransport(endpoint, options);
    if (idleSockets > 0) {
        auto client = gameserver::CreateClient(endpoint, transport);
        tasks::Task<gameserver::SessionPtr> signIn = client->AuthenticateDeviceAsync(
            "idle-" + std::to_string(Clock::now().time_since_epoch().count() % 1000000007));
        const auto until = Clock::now() + std::chrono::seconds(10);
        // The world needs its frames during this wait as well, so the loop calls Frame about once
        // a millisecond for at most 10 seconds.
        while (!signIn.IsCompleted() && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world.Frame(0.001f);
        }
        // Checked before Result is read below: a sign-in that is late or failed ends the program
        // with code 1.
        if (!signIn.IsCompleted() || signIn.Error()) {
            std::cerr << "bench_network_load: the idle sockets' sign-in failed\n";
            return 1;
        }
        return idle::Run(address, signIn.Result()->AuthToken(), idleSockets, seconds, serverPid);
    }
    auto stats = std::make_shared<Stats>();
    // Becomes the middle part of the device names: with --accounts abc, client 3 signs in as
    // "load-abc-3".
    const std::string run =
        !accounts.empty() ? accounts
                          : std::to_string(Clock::now().time_since_epoch().count() % 1000000007);
    std::vector<tasks::Task<void>> players;
    for (int i = 0; i < clients; ++i)
        players.push_back(Player(gameserver::CreateClient(endpoint, transport),
                                 "load-" + run + "-" + std::to_string(i), stats));

    // Calls world.Frame until the time is up or done returns true. Each frame is given the time
    // really passed since the last one, because the sleep may take longer than asked.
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
    // Taken before stop is set, so requests/s counts only answers from the measured time. Answers
    // that arrive during the wait below still enter the percentiles.
    const std::size_t answered = stats->millis.size();
    stats->stop = true;
    // Lets the players finish their rounds and close their sockets, but waits no longer than 30
    // seconds if one hangs.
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
