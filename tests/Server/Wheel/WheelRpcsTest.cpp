// The embedded server's prize wheel: the daily ticket once per UTC day, tickets bought for
// credits, and spins that take a ticket, grant the prize and answer its slice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "tests/UI/PrizeWheel/PrizeWheelFixture.h"

namespace gorvane::testing {
namespace {

// Runs the wheel's RPCs over the signed-in socket of the wheel fixture, on a clock that the tests
// move by hand.
class WheelRpcsTest : public PrizeWheelTest {
protected:
    WheelRpcsTest() {
        // The server reads `now` each time it asks for the time, so adding to it is enough to move
        // the day. Set before the sign-in, so that the session too begins at the test's time.
        server->SetClock([this] { return now; });
        SignIn();
    }

    // An empty text sends no payload at all, which is how a missing argument is tested. An answer
    // without a payload becomes JSON null.
    Json Call(const std::string& id, const std::string& payload = "") {
        const auto rpc = Run(authentication->socket->RpcAsync(
            id, payload.empty() ? std::nullopt : std::optional<std::string>(payload)));
        return Json::parse(rpc.Payload.value_or("null"));
    }

    static constexpr std::int64_t kDay = 86'400'000;
    // A whole number of days plus 23 hours, so midnight is one hour away.
    std::int64_t now = 20'000 * kDay + 23 * 3'600'000;  // 23:00 UTC
};

// The steps add up on one clock and one wallet; each expected count is the total so far.
TEST_F(WheelRpcsTest, TheDailyTicketComesOncePerUtcDay) {
    SetWallet({{"casinoTicket", 2}});
    struct Step {
        std::int64_t advance;  // milliseconds
        bool given;
        int tickets;
    };
    // At 23:00 the ticket is given, and at 23:00 again and at 23:59 it is not. One minute later it
    // is midnight and the next one comes, only an hour after the first, so the calendar day counts
    // and not 24 hours. The last two steps test the same border to the millisecond.
    for (const Step& step : {Step{0, true, 3}, Step{0, false, 3}, Step{59 * 60'000, false, 3},
                             Step{60'000, true, 4}, Step{kDay - 1, false, 4}, Step{1, true, 5}}) {
        now += step.advance;
        if (step.advance > 0)
            SignIn();  // a socket lives no longer than its session: the client signs in again
        const Json answer = Call("dailyTicketRpc");
        EXPECT_EQ(answer["success"], step.given) << answer;
        EXPECT_EQ(Wallet()["casinoTicket"], step.tickets) << answer;
    }
}

TEST_F(WheelRpcsTest, TicketsAreBoughtForTheOffersCostInCredits) {
    AddOffer(1, 100, 1);
    AddOffer(2, 450, 5);
    // Enough for the second offer but not for both: 500 - 450 = 50, which is less than the 100 the
    // first one costs.
    SetWallet({{"credits", 500}, {"casinoTicket", 0}});
    struct Case {
        std::string payload;
        bool success;
        const char* response;
        int credits;
        int tickets;
    };
    // The offer's id is sent as a bare number, and an object holding it counts as no offer. A
    // success answers the number of tickets bought; every refusal leaves the wallet at 50 credits
    // and 5 tickets.
    for (const Case& c :
         {Case{"2", true, "5", 50, 5}, Case{"1", false, "Not enough credits.", 50, 5},
          Case{"9", false, "This offer is not sold.", 50, 5},
          Case{R"({"id": 2})", false, "No offer was given.", 50, 5},
          Case{"", false, "No offer was given.", 50, 5}}) {
        SCOPED_TRACE(c.payload);
        const Json answer = Call("buyWheelTicketsRpc", c.payload);
        EXPECT_EQ(answer["success"], c.success);
        EXPECT_EQ(answer["response"], c.response);
        EXPECT_EQ(Wallet()["credits"], c.credits);
        EXPECT_EQ(Wallet()["casinoTicket"], c.tickets);
    }
}

TEST_F(WheelRpcsTest, ASpinTakesATicketGrantsThePrizeAndAnswersItsPlaceByOrderOfSlice) {
    // Stored out of slice order; the prizes of slices 3 and 1 grant nothing, so are never won.
    WriteCatalogue(WheelRpcs::PrizesCollection, "a", Json{{"key", "a"}, {"slice", 3}});
    WriteCatalogue(WheelRpcs::PrizesCollection, "b", Json{{"key", "b"}, {"slice", 1}});
    // Sorted by slice the prizes are b, c, a, so c has place 1 although its slice is 2. It is the
    // only one with a reward, which makes the result of each spin certain.
    AddPrize("c", 2, "Two", Json::array({{{"coin", 6}, {"quantity", 50}}}));
    SetWallet({{"credits", 10}, {"casinoTicket", 2}});

    for (int spin = 1; spin <= 2; ++spin) {
        const Json answer = Call("wheelOfFortuneRpc");
        EXPECT_EQ(answer, (Json{{"success", true}, {"response", "1"}}));
        EXPECT_EQ(Wallet()["credits"], 10 + 50 * spin);
        EXPECT_EQ(Wallet()["casinoTicket"], 2 - spin);
    }
    // The two tickets are gone, so the third spin is refused and the credits stay at 10 + 2 * 50 =
    // 110.
    EXPECT_EQ(Call("wheelOfFortuneRpc"),
              (Json{{"success", false}, {"response", "Not enough tickets."}}));
    EXPECT_EQ(Wallet()["credits"], 110);
}

// One ticket is enough for both refusals, because neither may take it. The empty wheel has to be
// tried before the prize is added.
TEST_F(WheelRpcsTest, APrizeThatCannotBeGivenKeepsTheTicketAndAWheelWithoutPrizesRefuses) {
    SetWallet({{"casinoTicket", 1}});
    EXPECT_EQ(Call("wheelOfFortuneRpc"),
              (Json{{"success", false}, {"response", "The wheel has no prizes."}}));
    // This prize names a reward, so it can be drawn, but the item does not exist and granting it
    // fails.
    AddPrize("broken", 0, "Broken", Json::array({{{"item", "no-such-item"}}}));
    EXPECT_EQ(Call("wheelOfFortuneRpc"),
              (Json{{"success", false}, {"response", "This prize cannot be given."}}));
    EXPECT_EQ(Wallet()["casinoTicket"], 1);
}

// The weights are 3 and 1. How often each prize comes up is left unchecked, as a random draw could
// miss any fixed share.
TEST_F(WheelRpcsTest, EverySpinLandsOnAPrizeOfTheSampleWeights) {
    AddPrize("p0", 0, "Small", Json::array({{{"coin", 6}, {"quantity", 1}}}), 3);
    AddPrize("p1", 1, "Big", Json::array({{{"coin", 6}, {"quantity", 100}}}), 1);
    SetWallet({{"credits", 0}, {"casinoTicket", 40}});
    std::set<std::string> slices;
    int credits = 0;
    for (int spin = 0; spin < 40; ++spin) {
        const Json answer = Call("wheelOfFortuneRpc");
        ASSERT_EQ(answer["success"], true);
        const std::string slice = answer["response"];
        slices.insert(slice);
        // Adds up what the answered slices are worth. Comparing the sum with the wallet shows that
        // each spin granted the prize it announced.
        credits += slice == "0" ? 1 : 100;
    }
    EXPECT_TRUE(slices.count("0") || slices.count("1"));
    // Equal only if nothing but "0" and "1" was answered; a third slice would make the set larger
    // than the two counts.
    EXPECT_EQ(slices.size(), slices.count("0") + slices.count("1"));
    EXPECT_EQ(Wallet()["credits"], credits);
    EXPECT_EQ(Wallet()["casinoTicket"], 0);
}

}  // namespace
}  // namespace gorvane::testing
