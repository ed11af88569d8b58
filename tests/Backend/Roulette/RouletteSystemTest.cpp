// The prize wheel service over a connected socket: what each call sends, how it reads the
// answers, and which failures it logs, passes on or swallows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Backend/Rpc/WheelRpcs.h"
#include "Backend/Systems/Roulette/RouletteSystem.h"
#include "tests/UI/PrizeWheel/PrizeWheelFixture.h"

namespace gorvane::testing {
namespace {

class RouletteSystemTest : public PrizeWheelTest {
protected:
    RouletteSystemTest() {
        // Signing in comes first because the service is built on the socket of the signed-in user.
        // Member initializers run before this body, so `wheel` starts on a null socket and is
        // replaced here.
        SignIn();
        wheel = RouletteSystem(authentication->socket);
    }
    RouletteSystem wheel{nullptr};
};

TEST_F(RouletteSystemTest, ASpinGivesTheAnswersTextWhateverItsSuccessFlag) {
    struct Case {
        const char* answer;
        std::optional<std::string> response;  // none: no text
    };
    // The flag decides nothing: success false with "2" still gives "2". A missing response and an
    // explicit null both give a null Text, not an error.
    for (const Case& c : {Case{R"({"success": true, "response": "3"})", "3"},
                          Case{R"({"success": false, "response": "2"})", "2"},
                          Case{R"({"success": true})", std::nullopt},
                          Case{R"({"success": true, "response": null})", std::nullopt}}) {
        SCOPED_TRACE(c.answer);
        // Scripting again for each case gives a fresh payload list, which is why exactly one entry
        // is expected every time.
        auto payloads = Script(rpcs::WheelOfFortune.IdText(), c.answer);
        const json::Text text = Run(wheel.WheelOfFortuneRpc());
        EXPECT_EQ(text.IsNull(), !c.response);
        if (c.response)
            EXPECT_EQ(text.Str(), *c.response);
        ASSERT_EQ(payloads->size(), 1u);
        EXPECT_EQ(payloads->front(), "");
    }
}

TEST_F(RouletteSystemTest, BuyingSendsTheOfferIdAsABareNumber) {
    auto payloads = Script(rpcs::BuyWheelTickets.IdText(), R"({"success": true, "response": "6"})");
    EXPECT_EQ(Run(wheel.BuyWheelTicketsRpc(12)).Str(), "6");
    EXPECT_EQ(Run(wheel.BuyWheelTicketsRpc(3)).Str(), "6");
    // One scripted answer serves both calls, and the payloads are kept in call order as plain
    // numbers with no object around them.
    EXPECT_EQ(*payloads, (std::vector<std::string>{"12", "3"}));
}

TEST_F(RouletteSystemTest, AServerErrorIsLoggedAndPassedOnAnAnswerThatIsNotJsonOnlyPassedOn) {
    // Scripting no answer makes the server fail the call.
    Script(rpcs::WheelOfFortune.IdText(), std::nullopt);
    EXPECT_TRUE(Fails(wheel.WheelOfFortuneRpc()));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "wheelOfFortuneRpc failed"));

    // Cleared so that lines from the first failure cannot count in the check below.
    logs.Clear();
    Script(rpcs::BuyWheelTickets.IdText(), "not json");
    EXPECT_TRUE(Fails(wheel.BuyWheelTicketsRpc(1)));
    EXPECT_FALSE(logs.Contains("RouletteSystem"));
}

TEST_F(RouletteSystemTest, TheDailyTicketNeverFailsItsCaller) {
    auto payloads = Script(rpcs::DailyTicket.IdText(), std::nullopt);
    // Run rethrows the failure of a task, so not throwing means the service swallowed it. The
    // single payload shows that the request was still sent.
    EXPECT_NO_THROW(Run(wheel.DailyTicketRpc()));
    EXPECT_EQ(payloads->size(), 1u);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "dailyTicketRpc failed"));

    // Without a socket the two calls differ in the same way: the daily ticket completes, while the
    // spin fails its caller.
    RouletteSystem withoutSocket{nullptr};
    EXPECT_NO_THROW(Run(withoutSocket.DailyTicketRpc()));
    EXPECT_TRUE(Fails(withoutSocket.WheelOfFortuneRpc()));
}

}  // namespace
}  // namespace gorvane::testing
