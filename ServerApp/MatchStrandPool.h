#pragma once
// The standalone server's match strands: every authoritative match runs its handler on a strand
// of its own, and a small pool of worker threads runs the strands, each strand's work in order and
// one piece at a time, different matches side by side. Timers wait in the pool's timer queue
// (steady clock) and are handed to their strand when due; a closed strand's are dropped at once.
// Everything shared (accounts, storage, presences, pairing, the active matches) stays behind the
// embedded server's lock, which a handler's calls take (MatchStrand.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/GameServer/Embedded/MatchStrand.h"

namespace gorvane::serverapp {

class MatchStrandPool final : public gameserver::embedded::IMatchExecutor {
public:
    // `threadIdle` (may be empty) runs on a worker out of work that has worked, at most once a
    // second.
    explicit MatchStrandPool(std::size_t threads, std::function<void()> threadIdle = {});
    ~MatchStrandPool() override;  // Stop()
    MatchStrandPool(const MatchStrandPool&) = delete;
    MatchStrandPool& operator=(const MatchStrandPool&) = delete;

    std::shared_ptr<gameserver::embedded::IMatchStrand> NewStrand() override;
    // Grows whenever a worker has run work (a turn of a strand or a due timer); any thread.
    std::uint64_t WorkDone() const;
    // Ends the workers once the pieces running now have returned; what waits is dropped and
    // strands take nothing more.
    void Stop();

    struct Core;

private:
    std::shared_ptr<Core> _core;
    std::vector<std::thread> _workers;
};

}  // namespace gorvane::serverapp
