// E-mail sign-ins hash and check their passwords on the server's worker thread: other requests
// are answered at once meanwhile, and the sign-in is answered later on the main thread with the
// same outcome as before (right password in, wrong one refused, seeded passwords too).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Wire.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::gameserver {
namespace {

using embedded::EmbeddedServer;
using Answer = std::shared_ptr<std::optional<TransportResponse>>;

// Builds on WorldTest directly, because GameServerTest would bring the test options and the manual
// clock. Ask returns an empty holder that the server's callback fills, either inside the call or
// in a later frame, and Wait steps frames until it is filled.
class PasswordHashingTest : public gorvane::testing::WorldTest {
protected:
    PasswordHashingTest() {
        embedded::ServerOptions options;  // the real hashing cost: a hash takes a while
        options.ServerKey = "testkey";
        server = EmbeddedServer::Create(options);
        embedded::NewAccount seeded;
        seeded.Email = "seeded@example.com";
        seeded.Password = "seeded-password";
        server->AddAccount(seeded);
    }

    // An empty token sends the request under the server key, any other one as a session. The
    // callback holds its own reference to the answer, so it can still write there after the server
    // is gone.
    Answer Ask(const std::string& op, const Json& body, const std::string& token = "") {
        auto answer = std::make_shared<std::optional<TransportResponse>>();
        server->HandleAsync(
            {op, token.empty() ? CredentialKind::ServerKey : CredentialKind::Session,
             token.empty() ? "testkey" : token, body.dump()},
            [answer](TransportResponse response) { *answer = std::move(response); });
        return answer;
    }
    // Runs frames on the wall clock until `answer` came (false after 20 s).
    bool Wait(const Answer& answer) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer->has_value() && std::chrono::steady_clock::now() < deadline) {
            // The hash takes real time on another thread; without the pause the loop would spin
            // through frames while it runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
        return answer->has_value();
    }
    // The same request signs up an unknown address and signs in a known one; "Created" in the
    // answer tells which happened.
    Answer SignIn(const std::string& email, const std::string& password) {
        return Ask(ops::kAuthenticateEmail, {{"Email", email}, {"Password", password}});
    }

    std::shared_ptr<EmbeddedServer> server;
};

TEST_F(PasswordHashingTest, OtherRequestsAreAnsweredWhileASignUpIsHashed) {
    const Answer device = Ask(ops::kAuthenticateDevice, {{"Id", "device-one"}});
    ASSERT_TRUE(device->has_value()) << "no password: answered at once";
    const std::string token = Json::parse((*device)->Body)["Token"];

    const Answer signUp = SignIn("new@example.com", "new-password");
    // No frame has been stepped since the request, so an answer here would mean that the hash ran
    // inside the call.
    EXPECT_FALSE(signUp->has_value());
    // Again no frame runs before the check, so this answer has to come from within HandleAsync.
    const Answer account = Ask(ops::kAccountGet, Json::object(), token);
    ASSERT_TRUE(account->has_value()) << "answered while the sign-up's hash runs";
    EXPECT_EQ((*account)->StatusCode, 200);

    ASSERT_TRUE(Wait(signUp));
    EXPECT_EQ((*signUp)->StatusCode, 200) << (*signUp)->Body;
    EXPECT_TRUE(Json::parse((*signUp)->Body)["Created"].get<bool>());
}

TEST_F(PasswordHashingTest, SignInsCheckThePasswordAsBefore) {
    // Creates the account that the first rows below sign in to.
    ASSERT_TRUE(Wait(SignIn("new@example.com", "new-password")));
    const struct {
        const char* email;
        const char* password;
        int status;
    } cases[] = {
        {"new@example.com", "new-password", 200},
        {"NEW@example.com", "new-password", 200},
        {"new@example.com", "wrong-password", 401},
        {"seeded@example.com", "wrong-password", 401},
        {"seeded@example.com", "seeded-password", 200},  // hashed at its first sign-in
        {"seeded@example.com", "seeded-password", 200},
        {"seeded@example.com", "seeded-passwore", 401},
    };
    for (const auto& c : cases) {
        const Answer answer = SignIn(c.email, c.password);
        ASSERT_TRUE(Wait(answer)) << c.email;
        EXPECT_EQ((*answer)->StatusCode, c.status) << c.email << " " << c.password;
        // A refusal carries no account to look at. For the rest, false shows that the existing
        // account was found and no second one was made.
        if (c.status == 200)
            EXPECT_FALSE(Json::parse((*answer)->Body)["Created"].get<bool>()) << c.email;
    }
}

// With two sign-ups on one worker thread, at most one is being hashed when the server goes and the
// other is still waiting its turn; both have to be answered.
TEST_F(PasswordHashingTest, ASignUpIsAnsweredUnavailableWhenTheServerGoesMeanwhile) {
    const Answer first = SignIn("first@example.com", "first-password");
    const Answer second = SignIn("second@example.com", "second-password");
    server.reset();
    // Wait needs no server: it steps the world's frames and looks at the holder, which the test
    // shares with the callback.
    ASSERT_TRUE(Wait(first));
    ASSERT_TRUE(Wait(second));
    EXPECT_EQ((*first)->StatusCode, 503);
    EXPECT_EQ((*second)->StatusCode, 503);
}

}  // namespace
}  // namespace gorvane::gameserver
