/*
 * Checks that a WorldContext keeps one object per type, made at the first request and destroyed
 * newest first, and that a World makes its own context the current one. Stored objects report
 * their destruction by adding their name to a list they hold by reference, so each test declares
 * that list before the context or world that must not outlive it.
 */
#include "Platform/Context/WorldContext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/World.h"

namespace gorvane::context {
namespace {

// Records its destruction in a shared list.
struct Noted {
    Noted(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    ~Noted() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};
struct First : Noted {
    using Noted::Noted;
};
struct Second : Noted {
    using Noted::Noted;
};
// Reaches the context while it is destroyed.
struct Reaching {
    explicit Reaching(WorldContext& context) : context(context) {}
    ~Reaching() { context.GetOrEmplace<Second>(*log, "made while clearing"); }
    WorldContext& context;
    // Null until the test sets it, which must happen before the context goes, since the destructor
    // dereferences it.
    std::vector<std::string>* log = nullptr;
};

TEST(WorldContext, SlotsAreTypedMadeOnceAndDestroyedNewestFirst) {
    std::vector<std::string> destroyed;
    {
        WorldContext context;
        EXPECT_EQ(context.Find<First>(), nullptr);
        First& first = context.GetOrEmplace<First>(destroyed, "first");
        EXPECT_EQ(&context.GetOrEmplace<First>(destroyed, "not made"), &first);
        EXPECT_EQ(context.Find<First>(), &first);
        // Made after First, so destroyed before it. Its destructor then adds Second, now the
        // newest slot, which goes next and leaves First for last.
        context.GetOrEmplace<Reaching>(context).log = &destroyed;
        EXPECT_EQ(context.Find<Second>(), nullptr);
        EXPECT_TRUE(destroyed.empty());
    }
    // The slot made by a destructor during the clearing goes too.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"made while clearing", "first"}));
}

TEST(WorldContext, AWorldInstallsItsOwnContextAndEmptiesItOnTeardown) {
    EXPECT_EQ(WorldContext::Current(), nullptr);
    EXPECT_THROW(WorldContext::Running(), std::logic_error);
    std::vector<std::string> destroyed;
    {
        engine::World world;
        EXPECT_EQ(&WorldContext::Running(), &world.context());
        world.context().GetOrEmplace<First>(destroyed, "first");
        {
            // Another context made meanwhile and never installed changes nothing.
            WorldContext other;
        }
        EXPECT_EQ(WorldContext::Current(), &world.context());
        world.Teardown();
        EXPECT_EQ(destroyed, std::vector<std::string>{"first"});
        // Teardown empties the context but the world still owns it, so it can be asked.
        EXPECT_EQ(world.context().Find<First>(), nullptr);
    }
    EXPECT_EQ(WorldContext::Current(), nullptr);
}

}  // namespace
}  // namespace gorvane::context
