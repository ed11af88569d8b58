// Requests and envelopes sent straight to the embedded server with numbers or nesting no client
// sends: each is refused with an error answer (nothing converts out of range, nothing walks a
// value too deep), and the sums the server keeps hold at their limits.
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GameServer/Wire.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Platform/GameServer/GameServerFixture.h"

namespace gorvane::gameserver {
namespace {

using testing::GameServerTest;

// Signs one device in before a test body runs, so that a request carries a live session token and
// a 400 speaks about the body, not about the credentials.
class HostileRequestTest : public GameServerTest {
protected:
    // Skips the client's typed methods so that the body reaches the server as the exact text
    // given. The token is read from `session` at the call, so a test that assigns another session
    // changes what the next request is signed with.
    TransportResponse Request(const std::string& op, const std::string& body) {
        TransportRequest request{op, CredentialKind::Session, session->AuthToken(), body};
        auto task = server->Transport()->SendAsync(std::move(request));
        return Run(task);
    }

    // Sends each (operation, body) as an envelope on a new socket and checks that every one is
    // answered with an error of status 400.
    void ExpectEnvelopesRefused(const std::vector<std::pair<std::string, std::string>>& envelopes) {
        auto channel = server->Transport()->NewRealtimeChannel();
        // The text callback appends to `answers` while the condition given to Settle reads its
        // size, possibly on another thread, so both take this lock.
        std::mutex mutex;
        std::vector<Json> answers;
        channel->SetCallbacks({{},
                               [&](const std::string& text) {
                                   std::lock_guard lock(mutex);
                                   answers.push_back(Json::parse(text));
                               },
                               {}});
        auto connect = channel->ConnectAsync({session->AuthToken(), false, "en"});
        Run(connect);
        int cid = 0;
        // The envelope is spliced together as text, because a body with 200,000 levels should not
        // pass through a Json value on the test's side. The ids count up from 1, so the first
        // envelope starts with {"Cid": "1".
        for (const auto& [op, body] : envelopes)
            channel->Send(R"({"Cid": ")" + std::to_string(++cid) + R"(", "Op": ")" + op +
                          R"(", "Body": )" + body + "}");
        // Without this wait for the full number of answers, the loop below would pass on an empty
        // or partial list.
        ASSERT_TRUE(Settle([&] {
            std::lock_guard lock(mutex);
            return answers.size() >= envelopes.size();
        }));
        std::lock_guard lock(mutex);
        for (const Json& answer : answers) {
            SCOPED_TRACE(answer.dump().substr(0, 200));
            // `answer` is const, and indexing a const Json with a key it lacks is undefined, so
            // the key is asserted first.
            ASSERT_TRUE(answer.contains("Error"));
            EXPECT_EQ(answer["Error"]["Status"], 400);
        }
        channel->Close();
    }

    // Member initialisers run after the base constructor, which has by then made the `server` and
    // `client` that SignInDevice needs.
    SessionPtr session = SignInDevice("hostile-device-0001");
};

TEST_F(HostileRequestTest, NumbersOutOfRangeAreRefusedWithAnErrorAnswer) {
    // The closing brace is left off on purpose: a case appends one more field and then closes it,
    // as in , "PermissionRead": 1e300}]}.
    const std::string object = R"({"Collection": "c", "Key": "k", "Value": "{}")";
    struct Case {
        const char* op;
        std::string body;
    };
    // Some values fit no integer type, such as 1e300. Others fit 64 bits but not 32: 4294967297 is
    // 2^32 + 1, so a plain narrowing would turn it into a harmless-looking limit of 1. The row
    // with "Extra" has a good limit of 2 and is still refused for a number buried in a field
    // beside it.
    const Case refused[] = {
        {ops::kStorageList, R"({"Collection": "c", "Limit": 1e300})"},
        {ops::kStorageList, R"({"Collection": "c", "Limit": -1e300})"},
        {ops::kStorageList, R"({"Collection": "c", "Limit": 4294967297})"},  // wraps to 1
        {ops::kStorageList, R"({"Collection": "c", "Limit": 18446744073709551615})"},
        {ops::kStorageList, R"({"Collection": "c", "Limit": 3000000000.5})"},
        {ops::kStorageList, R"({"Collection": "c", "Limit": 2, "Extra": [{"x": 1e300}]})"},
        {ops::kTournamentList, R"({"CategoryStart": 1e300})"},
        {ops::kTournamentList, R"({"CategoryEnd": 4294967296})"},  // wraps to 0
        {ops::kFriendList, R"({"State": 1e300})"},
        {ops::kFriendList, R"({"State": 4294967297})"},  // wraps to 1
        {ops::kStorageWrite, R"({"Objects": [)" + object + R"(, "PermissionRead": 1e300}]})"},
        {ops::kStorageWrite, R"({"Objects": [)" + object + R"(, "PermissionWrite": 4294967296}]})"},
        {ops::kLeaderboardList, R"({"LeaderboardId": "none", "Limit": 9.3e18})"},
        {ops::kChannelMessages, R"({"ChannelId": "x", "Limit": 1e19})"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.body);
        const TransportResponse answer = Request(c.op, c.body);
        EXPECT_EQ(answer.StatusCode, 400) << answer.Body;
    }
    // Whole numbers written as floats still read as what they say.
    EXPECT_EQ(Request(ops::kStorageList, R"({"Collection": "c", "Limit": 5.0})").StatusCode, 200);
    // Completes the same open object with 2.0. Together with the 5.0 above it shows that the
    // refusals come from the size of a number and not from its decimal point.
    EXPECT_EQ(
        Request(ops::kStorageWrite, R"({"Objects": [)" + object + R"(, "PermissionRead": 2.0}]})")
            .StatusCode,
        200);
}

TEST_F(HostileRequestTest, EnvelopesWithNumbersOutOfRangeGetAnErrorAnswer) {
    const std::string match = server->CreateRelayedMatch();
    // The match exists but this session has not joined it, so a 400 also shows that the number is
    // refused ahead of any answer about membership. -9.3e18 lies just below the smallest 64-bit
    // integer, about -9.22e18, and 4294967298 would wrap to 2, a maximum that agrees with the
    // minimum beside it.
    ExpectEnvelopesRefused({
        {rt::kMatchData, R"({"MatchId": ")" + match + R"(", "OpCode": 1e300, "State": ""})"},
        {rt::kMatchData, R"({"MatchId": ")" + match + R"(", "OpCode": -9.3e18, "State": ""})"},
        {rt::kMatchmakerAdd, R"({"MinCount": 1e300})"},
        {rt::kMatchmakerAdd, R"({"MinCount": 2, "MaxCount": 4294967298})"},
        {rt::kMatchmakerAdd, R"({"NumericProperties": {"numberOfRounds": 4294967296}})"},
        {rt::kMatchmakerAdd, R"({"NumericProperties": {"lootPot": -3000000000}})"},
        {rt::kMatchmakerAdd, R"({"NumericProperties": {"lootPot": 2147483648.5}})"},
        {rt::kChannelJoin, R"({"Target": "room", "Type": 1e300})"},
        {rt::kChannelJoin, R"({"Target": "room", "Type": 4294967297})"},  // wraps to 1
    });
}

// `levels` nested arrays around a number.
std::string Nested(std::size_t levels) {
    // Nested(2) gives [[1]].
    return std::string(levels, '[') + "1" + std::string(levels, ']');
}

// Values nested deeper than any client sends are refused before the server copies or writes
// them out (both recurse); one level less than the limit is still read.
TEST_F(HostileRequestTest, DeeplyNestedValuesAreRefusedWithAnErrorAnswer) {
    // Gives the rpc cases a function that exists, so that the payload is what decides between 400
    // and 200.
    server->RegisterRpc("echo", [](const embedded::RpcContext&, const std::string& payload) {
        return std::optional<std::string>(payload);
    });
    const std::string deep = Nested(200'000);
    // Json made from a string is a string value, and dump() quotes and escapes it: {"v": [1]}
    // becomes "{\"v\": [1]}". The nesting then hides inside a text field, and the body around it
    // stays shallow until that text is parsed in turn.
    const std::string deepText = Json(R"({"v": )" + deep + "}").dump();
    const std::string deepObject = R"({"Collection": "c", "Key": "k", "Value": )" + deepText + "}";
    struct Case {
        const char* op;
        std::string body;
    };
    // Three cases nest the body itself and three nest the text inside a string field, so both
    // places need the depth check.
    const Case refused[] = {
        {ops::kStorageList, R"({"Collection": "c", "Extra": )" + deep + "}"},
        {ops::kStorageWrite, R"({"Objects": )" + deep + "}"},
        {ops::kStorageWrite, R"({"Objects": [)" + deepObject + "]}"},
        {ops::kRpc, R"({"Id": "echo", "Payload": )" + deepText + "}"},
        {ops::kPurchaseValidateGoogle, R"({"Receipt": )" + deepText + "}"},
        {ops::kAuthenticateDevice, R"({"Id": "device-deep-0001", "Vars": )" + deep + "}"},
    };
    for (const Case& c : refused) {
        // Traces the operation and not the body, which can run to hundreds of thousands of
        // characters.
        SCOPED_TRACE(c.op);
        const TransportResponse answer = Request(c.op, c.body);
        EXPECT_EQ(answer.StatusCode, 400) << answer.Body.substr(0, 200);
        // A 400 could also come from another complaint about these bodies, so the message is
        // checked as well.
        EXPECT_NE(answer.Body.find("nested too deeply"), std::string::npos);
    }
    // One object around kMaxJsonNesting - 1 arrays makes kMaxJsonNesting levels in all.
    const std::string fits = Json(R"({"v": )" + Nested(kMaxJsonNesting - 1) + "}").dump();
    EXPECT_EQ(Request(ops::kStorageWrite,
                      R"({"Objects": [{"Collection": "c", "Key": "k", "Value": )" + fits + "}]}")
                  .StatusCode,
              200);
    EXPECT_EQ(Request(ops::kRpc, R"({"Id": "echo", "Payload": )" + fits + "}").StatusCode, 200);

    // The same two forms over a realtime channel: nesting in the envelope's own body, and nesting
    // inside a string field.
    ExpectEnvelopesRefused({{rt::kStatusUpdate, R"({"Status": )" + deep + "}"},
                            {rt::kRpc, R"({"Id": "echo", "Payload": )" + deepText + "}"}});
}

TEST_F(HostileRequestTest, IncrementedScoresAndTokenExpiriesHoldAtTheirLimits) {
    server->CreateLeaderboard("sum", false, embedded::LeaderboardOperator::Increment);
    // The second write adds INT64_MAX to INT64_MAX. A wrapping sum would stand at -2 after it and
    // at 3 after the 5; the record has to stay at INT64_MAX instead.
    for (std::int64_t score : {INT64_MAX, INT64_MAX, std::int64_t{5}})
        server->WriteLeaderboardRecord("sum", session->UserId(), "high", score, INT64_MIN);
    server->WriteLeaderboardRecord("sum", session->UserId(), "high", 0, INT64_MIN);
    auto list = client->ListLeaderboardRecordsAsync(session, "sum");
    const LeaderboardRecordList records = Run(list);
    // The four writes share one owner and have to end up in one record.
    ASSERT_EQ(records.Records.size(), 1u);
    EXPECT_EQ(records.Records[0].Score, INT64_MAX);
    EXPECT_EQ(records.Records[0].Subscore, INT64_MIN);

    auto options = embedded::TestServerOptions("testkey");
    // Adding the current time to such a lifetime would overflow, and a wrapped expiry would lie in
    // the past, so the new session would count as expired at once.
    options.AuthTokenLifetimeSeconds = INT64_MAX;
    options.RefreshTokenLifetimeSeconds = INT64_MAX;
    server = embedded::EmbeddedServer::Create(options);
    // A new server needs the manual clock again, and the client has to be rebuilt because the old
    // one holds the former server's transport. The session clock was set from the same `clock` and
    // stays as it is.
    server->SetClock(clock.Milliseconds());
    client = CreateClient(Endpoint{"http", "127.0.0.1", 7350, "testkey"}, server->Transport());
    const SessionPtr lasting = SignInDevice("hostile-device-0002");
    EXPECT_FALSE(lasting->IsExpired());
    EXPECT_EQ(Request(ops::kAccountGet, "{}").StatusCode, 401);  // the old server's session
    // Request reads this member, so the same call now goes out with the new server's token.
    session = lasting;
    EXPECT_EQ(Request(ops::kAccountGet, "{}").StatusCode, 200);
    // No expectation follows: the two steps are here for the conversion itself, since turning
    // 1e300 into an integer type is undefined in C++ unless it is bounded first.
    clock.AdvanceSeconds(1e300);  // a clock step that large stays defined
    clock.AdvanceSeconds(-1e300);
}

}  // namespace
}  // namespace gorvane::gameserver
