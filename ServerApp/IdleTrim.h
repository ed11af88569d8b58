#pragma once
// When the server's main thread gives back the heap a load grew: once it has been quiet for two
// seconds after work, and again, at most every quarter of a second, while the match workers go on
// freeing blocks the main thread made (a match's handler and the work handed to its strand are made
// here and freed on a worker, and this thread's heap keeps them until it collects; the last matches
// end half a minute after the load, their players' disconnect wait).
#include <chrono>
#include <cstdint>

namespace gorvane::serverapp {

class IdleTrim {
public:
    using Clock = std::chrono::steady_clock;

    explicit IdleTrim(Clock::time_point now) : _lastWork(now), _lastTrim(now) {}

    // One turn of the main loop at `now`: whether the main thread worked in it, and the match
    // workers' figure of work done (MatchStrandPool::WorkDone; 0 without workers). Gives whether
    // the main thread collects its heap now.
    bool Turn(Clock::time_point now, bool worked, std::uint64_t strandWork) {
        if (worked) {
            _lastWork = now;
            _trimmed = false;
        }
        if (strandWork != _strandWork) {
            _strandWork = strandWork;
            _trimmed = false;
        }
        if (_trimmed || now - _lastWork <= std::chrono::seconds(2) ||
            now - _lastTrim < std::chrono::milliseconds(250))
            return false;
        _trimmed = true;
        _lastTrim = now;
        return true;
    }

private:
    Clock::time_point _lastWork;
    Clock::time_point _lastTrim;
    std::uint64_t _strandWork = 0;
    bool _trimmed = true;
};

}  // namespace gorvane::serverapp
