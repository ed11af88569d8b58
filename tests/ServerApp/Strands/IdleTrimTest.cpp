// When the server's main thread collects its heap after a load, on a virtual clock: the main
// loop turns every 10 ms, and the match workers' work may go on after the main thread's ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "ServerApp/IdleTrim.h"

namespace {

using gorvane::serverapp::IdleTrim;

struct Case {
    const char* name;
    int mainWorksUntilMs;           // the main thread works in every turn before
    int workersWorkUntilMs;         // the workers' figure grows in every turn before
    std::vector<int> collectsAtMs;  // the turns that collect, in the first 30 s
};

TEST(IdleTrimTest, CollectsOnceQuietAndAgainWhileTheMatchWorkersFreeWhatTheMainThreadMade) {
    const std::vector<Case> cases = {
        {"no workers: once, two seconds after the last work", 5000, 0, {7000}},
        {"workers done while the main thread works", 5000, 3000, {7000}},
        {"workers on after it: every quarter second, and once after their last work",
         5000,
         8100,
         {7000, 7250, 7500, 7750, 8000, 8250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IdleTrim::Clock::time_point start{};
        IdleTrim trim(start);
        std::uint64_t strandWork = 0;
        std::vector<int> collects;
        for (int at = 10; at <= 30000; at += 10) {
            if (at < c.workersWorkUntilMs)
                ++strandWork;
            if (trim.Turn(start + std::chrono::milliseconds(at), at < c.mainWorksUntilMs,
                          strandWork))
                collects.push_back(at);
        }
        EXPECT_EQ(collects, c.collectsAtMs);
    }
}

}  // namespace
