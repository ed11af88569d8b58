// gorvane-server: the embedded world of the data folder hosted on a port, one world for every
// client that connects. Prints "listening on HOST:PORT" once the port is bound; SIGINT or
// SIGTERM stops it. SIGUSR1 stops serving (every connection closes, as when the server goes
// away) and, sent again, serves the same world again on the same port ("paused" and
// "listening on ..." are printed): the clients' reconnect paths, with the matches still there.
#include <malloc.h>
#if GORVANE_SERVER_MIMALLOC
#include <mimalloc.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Net/NetWire.h"
#include "Server/DefaultEmbeddedServer.h"
#include "ServerApp/GameServerHost.h"
#include "ServerApp/IdleTrim.h"
#include "ServerApp/MatchStrandPool.h"
#include "ServerApp/SqliteWorldStore.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> pauseToggles{0};

void OnSignal(int) {
    stopRequested = true;
}

void OnPauseSignal(int) {
    ++pauseToggles;
}

// Gives the system back the heap pages a load spike grew and no longer uses (mimalloc: those of
// the calling thread's heap, and the blocks other threads freed into it).
void ReturnFreedMemory() {
#if GORVANE_SERVER_MIMALLOC
    mi_collect(true);
#else
    ::malloc_trim(0);
#endif
}

const char* kUsage =
    "usage: gorvane-server [--host ADDRESS] [--port N] [--threads N] [--cert FILE --key FILE]\n"
    "                      [--data FILE] [--match-threads N]\n"
    "  --host ADDRESS  the address to listen on (default 127.0.0.1)\n"
    "  --port N        the port (default 7350; 0 picks a free one)\n"
    "  --threads N     network I/O threads (default 2)\n"
    "  --match-threads N  run each match on a strand of its own on N worker threads (default 0:\n"
    "                  the matches run on the main thread)\n"
    "  --cert FILE     PEM certificate chain: every connection speaks TLS\n"
    "  --key FILE      PEM private key of the certificate\n"
    "  --data FILE     keep the world in this database (made when missing); without it the\n"
    "                  world lives in memory and a restart starts from the sample world\n"
    "A host that is not loopback needs --cert and --key: tokens travel only over TLS.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace gorvane;
#if GORVANE_SERVER_MIMALLOC
    // Freed pages go back to the system when they are freed, not after a delay that only a later
    // allocation on the same thread ends (an I/O thread idle after a load makes none).
    mi_option_set(mi_option_decommit_delay, 0);
    mi_option_set(mi_option_segment_decommit_delay, 0);
    mi_option_enable(mi_option_page_reset);
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    serverapp::GameServerHost::Options options;
    std::string dataFile;
    int matchThreads = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        try {
            if (argument == "--help" || argument == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (argument == "--host" && hasValue) {
                options.address = arguments[++i];
            } else if (argument == "--port" && hasValue) {
                const int port = std::stoi(arguments[++i]);
                if (port < 0 || port > 65535)
                    throw std::out_of_range("port");
                options.port = static_cast<unsigned short>(port);
            } else if (argument == "--match-threads" && hasValue) {
                matchThreads = std::max(0, std::min(64, std::stoi(arguments[++i])));
            } else if (argument == "--threads" && hasValue) {
                options.threads = std::max(1, std::min(64, std::stoi(arguments[++i])));
            } else if (argument == "--cert" && hasValue) {
                options.certificateFile = arguments[++i];
            } else if (argument == "--key" && hasValue) {
                options.privateKeyFile = arguments[++i];
            } else if (argument == "--data" && hasValue) {
                dataFile = arguments[++i];
            } else {
                std::cerr << "gorvane-server: bad option '" << argument << "'\n" << kUsage;
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "gorvane-server: bad value for " << argument << "\n" << kUsage;
            return 2;
        }
    }
    const bool tls = !options.certificateFile.empty() && !options.privateKeyFile.empty();
    if (options.certificateFile.empty() != options.privateKeyFile.empty()) {
        std::cerr << "gorvane-server: --cert and --key go together\n";
        return 2;
    }
    if (!tls && !net::IsLoopbackHost(options.address)) {
        std::cerr << "gorvane-server: " << options.address
                  << " is not a loopback address; give --cert and --key (tokens travel only "
                     "over TLS)\n";
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGUSR1, OnPauseSignal);

    engine::World world;
    auto server = DefaultEmbeddedServer();
    if (!server) {
        std::cerr << "gorvane-server: the world cannot be loaded\n";
        return 1;
    }
    try {
        if (!dataFile.empty())
            server->UseWorldStore(std::make_shared<serverapp::SqliteWorldStore>(dataFile));
    } catch (const std::exception& e) {
        std::cerr << "gorvane-server: " << e.what() << "\n";
        return 1;
    }
    // An I/O thread's heap keeps what the main thread frees of its blocks until the thread
    // itself collects: each collects once it is quiet after a load.
    options.ioThreadIdle = ReturnFreedMemory;
    // Each match's handler and timers run on a strand of its own on these workers; the shared
    // world stays behind the server's lock.
    // On request each match's handler and timers run on a strand of its own on worker threads,
    // each giving back its heap as the I/O threads do. Off by default: a load's memory then
    // stays resident long after the load (see docs/PERFORMANCE.md).
    std::shared_ptr<serverapp::MatchStrandPool> strands;
    if (matchThreads > 0) {
        strands = std::make_shared<serverapp::MatchStrandPool>(
            static_cast<std::size_t>(matchThreads), ReturnFreedMemory);
        server->UseMatchExecutor(strands);
    }
    serverapp::GameServerHost host(server, options);
    try {
        host.Start();
    } catch (const std::exception& e) {
        std::cerr << "gorvane-server: " << e.what() << "\n";
        return 1;
    }
    std::cout << "listening on " << options.address << ":" << host.Port() << (tls ? " (TLS)" : "")
              << std::endl;

    // The world's frames drive the server's timers (battle turns, pings, delays).
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    serverapp::IdleTrim idleTrim(last);
    int toggles = 0;
    bool serving = true;
    while (!stopRequested) {
        if (pauseToggles.load() != toggles) {
            ++toggles;
            serving = !serving;
            try {
                if (serving) {
                    host.Start();
                    std::cout << "listening on " << options.address << ":" << host.Port()
                              << std::endl;
                } else {
                    host.Stop();
                    std::cout << "paused" << std::endl;
                }
            } catch (const std::exception& e) {
                std::cerr << "gorvane-server: " << e.what() << "\n";
                return 1;
            }
        }
        // Woken by posted work (a request, a socket's message) or the next timer; a frame at
        // least every 10 ms otherwise (a signal is seen within that).
        const bool worked = world.scheduler().WaitForWork(std::chrono::milliseconds(10));
        const Clock::time_point now = Clock::now();
        // The heap a load spike grew goes back to the system once the load has ended.
        if (idleTrim.Turn(now, worked, strands ? strands->WorkDone() : 0))
            ReturnFreedMemory();
        const double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        world.Frame(static_cast<float>(std::min(delta, 0.1)));
    }
    host.Stop();
    if (strands)
        strands->Stop();
    std::cout << "stopped" << std::endl;
    return 0;
}
