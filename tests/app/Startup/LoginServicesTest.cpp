/*
 * Checks the table of services created at login, first as plain data and then at work. The order
 * check answers a list of rows with an empty string or a sentence naming the row that breaks the
 * order. The other test installs its own rows, raises events on the fixture's bus, and reads the
 * outcome from a vector the rows write to and from the captured log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/LoginServices.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using Login = std::function<void(const AfterLoginEvent&)>;
using CatalogueLoaded = std::function<void(const AfterStartGlobalIniatilizationEvent&)>;
using MatchJoined = std::function<void(const AfterJoinMatchEvent&)>;

// The client's table is in an order its needs allow, and the check refuses the orders that
// would make a service look for one not created yet.
TEST(LoginServicesOrder, TheClientsTableHoldsAndEveryBadOrderIsRefused) {
    EXPECT_EQ(app::CheckLoginServiceOrder(app::LoginServices()), "");

    // The bodies are empty because these rows are only checked, not installed; the event type each
    // callback takes is what places its row.
    const Login login = [](const AfterLoginEvent&) {};
    const CatalogueLoaded catalogue = [](const AfterStartGlobalIniatilizationEvent&) {};
    const MatchJoined match = [](const AfterJoinMatchEvent&) {};
    struct Case {
        const char* what;
        std::vector<app::LoginService> rows;
        std::string expected;
    };
    // In the second case B exists and shares A's event, yet standing below A is enough for a
    // refusal. In the last case neither row needs the other: A waits for the match and B for the
    // login, so the events alone are out of order.
    const std::vector<Case> cases{
        {"a need on an earlier event",
         {{"A", "a", {}, login}, {"B", "b", {"A"}, catalogue}, {"C", "c", {"A", "B"}, match}},
         ""},
        {"a need below",
         {{"A", "a", {"B"}, login}, {"B", "b", {}, login}},
         "A needs B, which is no row above it"},
        {"a need no row gives",
         {{"A", "a", {}, login}, {"B", "b", {"Z"}, login}},
         "B needs Z, which is no row above it"},
        {"rows not in the order of their events",
         {{"A", "a", {}, match}, {"B", "b", {}, login}},
         "B is created by an earlier event than A above it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::CheckLoginServiceOrder(c.rows), c.expected) << c.what;
}

class LoginServicesTest : public testing::WorldTest {};

// A service that fails to start is logged with its name and what it is; the services after it
// are still created, and the event's delivery goes on.
TEST_F(LoginServicesTest, AFailingServiceIsLoggedAndTheLaterOnesAreStillCreated) {
    std::vector<std::string> created;
    const std::vector<app::LoginService> rows{
        {"FirstSystem", "the first service", {}, Login([&](const AfterLoginEvent&) {
             created.push_back("first");
         })},
        {"BrokenSystem", "the broken service", {}, Login([](const AfterLoginEvent&) {
             throw std::runtime_error("no socket");
         })},
        {"LastSystem", "the last service", {"FirstSystem"}, Login([&](const AfterLoginEvent&) {
             created.push_back("last");
         })},
        {"MatchBrokenSystem", "the match service", {}, MatchJoined([](const AfterJoinMatchEvent&) {
             throw std::runtime_error("no match");
         })},
        {"MatchLastSystem", "the loader", {}, MatchJoined([&](const AfterJoinMatchEvent&) {
             created.push_back("match");
         })},
    };
    // The rows go in before the listener below, so its flag shows that delivery reached a later
    // subscriber despite the throw.
    app::InstallLoginServices(rows);
    bool heardAfter = false;
    services::ListenerSet listeners;
    listeners.Add<AfterLoginEvent>([&](const AfterLoginEvent&) { heardAfter = true; });

    bus().Invoke(AfterLoginEvent{});
    // Comparing the whole vector also shows that the match rows stay idle on the login event.
    EXPECT_EQ(created, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(heardAfter);
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "BrokenSystem: the broken service could not start: no socket"));

    bus().Invoke(AfterJoinMatchEvent{});
    EXPECT_EQ(created.back(), "match");
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "MatchBrokenSystem: the match service could not start: no match"));
}

}  // namespace
}  // namespace gorvane
