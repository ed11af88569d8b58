#pragma once
// Where an authoritative match's handler runs: each match has a strand, a serial executor of its
// own with its own timers and clock. The server hands a match's joins, leaves, states and
// signals to its strand; the strand never runs two pieces of its work at once.
//
// The inline executor (the default, and the client's) runs every piece at once on the thread
// that hands it over, the main thread with the server's lock held, and its timers are the main
// thread's (frame-driven, deterministic on a virtual clock). A pooled executor
// (ServerApp/MatchStrandPool.h) runs the strands on worker threads without the server's lock:
// a handler's calls into the server then take the lock one by one, and what must see one state
// and commit together goes through EmbeddedServer::Atomically.
#include <functional>
#include <memory>

namespace gorvane::gameserver::embedded {

class IMatchStrand {
public:
    virtual ~IMatchStrand() = default;
    // Runs `work` after the work handed over before it. Inline: at once, on the calling thread.
    virtual void Post(std::function<void()> work) = 0;
    // Runs `work` once the work running now has returned (inline: at the next frame of the main
    // thread); false when it cannot be taken (no running world, or the strand is closed).
    virtual bool Defer(std::function<void()> work) = 0;
    // Runs `work` on the strand `seconds` later (unscaled), unless the strand was closed by
    // then. Inline: dropped outside a running world.
    virtual void After(double seconds, std::function<void()> work) = 0;
    // The strand's clock in seconds (the main thread's unscaled time inline).
    virtual double Now() const = 0;
    // Whether work runs at once on the thread that hands it over.
    virtual bool Inline() const = 0;
    // Whether the calling thread runs this strand's work now (inline: always).
    virtual bool RunningHere() const = 0;
    // Ends the strand: the timers pending are dropped, `last` runs after the work handed over
    // before it, and nothing runs after it.
    virtual void Close(std::function<void()> last) = 0;
};

class IMatchExecutor {
public:
    virtual ~IMatchExecutor() = default;
    virtual std::shared_ptr<IMatchStrand> NewStrand() = 0;
};

// Every strand inline: the main thread, in the order of the server's calls.
std::shared_ptr<IMatchExecutor> InlineMatchExecutor();

}  // namespace gorvane::gameserver::embedded
