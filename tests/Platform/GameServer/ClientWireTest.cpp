// The client against a scripted transport: what it makes of answers that are
// malformed, late or refused.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Tasks/CompletionSource.h"
#include "tests/Platform/GameServer/GameServerFixture.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::gameserver::testing {
namespace {

// A realtime channel whose traffic the test scripts; deliveries run on a
// thread of their own, as a real receive thread would.
class ScriptedChannel final : public IRealtimeChannel {
public:
    void SetCallbacks(Callbacks callbacks) override { this->callbacks = std::move(callbacks); }
    tasks::Task<void> ConnectAsync(RealtimeConnectRequest) override {
        open = true;
        return tasks::CompletedTask();
    }
    void Send(std::string envelope) override { sent.push_back(std::move(envelope)); }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }

    void Deliver(const std::string& envelope) {
        // Joined at once, so the callback has finished when Deliver returns and the test can read
        // its effects without waiting. It still ran off the main thread.
        std::thread([this, envelope] { callbacks.received(envelope); }).join();
    }

    Callbacks callbacks;
    // Atomic because the channel may be asked for its state from a delivery thread as well as from
    // the test.
    std::atomic<bool> open{false};
    std::vector<std::string> sent;
};

// A transport that answers each request with the next scripted answer, or never.
class ScriptedTransport final : public ITransport {
public:
    tasks::Task<TransportResponse> SendAsync(TransportRequest request) override {
        requests.push_back(std::move(request));
        // With no answer left the caller gets a task that never completes, which is how a test
        // brings about a timeout.
        if (answers.empty())
            return never.GetTask();
        TransportResponse answer = answers.front();
        answers.erase(answers.begin());
        return tasks::FromResult(answer);
    }
    // Hands out the same channel each time, so a test can reach the one its socket uses through
    // the transport.
    std::shared_ptr<IRealtimeChannel> NewRealtimeChannel() override { return channel; }

    std::vector<TransportResponse> answers;
    std::vector<TransportRequest> requests;
    tasks::CompletionSource<TransportResponse> never;
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
};

class ClientWireTest : public gorvane::testing::WorldTest {
protected:
    ClientWireTest() {
        // The session is built from a token made here, so no sign-in is needed and the transport's
        // list holds only the requests a test sends itself.
        session = Session::Restore(EncodeToken({"user-1", "one", {}, 0, 4'000'000'000}), "");
        client = CreateClient(Endpoint{"https", "example.test", 7350, "key"}, transport);
    }

    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<IClient> client;
    SessionPtr session;
};

TEST_F(ClientWireTest, AnswersTheClientCannotUseFailWithTheirKind) {
    struct Case {
        const char* name;
        TransportResponse answer;
        int apiStatus;  // 0: a TransportException
    };
    const Case cases[] = {
        {"not JSON", {200, "{oops"}, 0},
        {"a member of the wrong type", {200, R"({"User":{"Id":5}})"}, 0},
        {"an error with its message", {404, R"({"Error":{"Code":5,"Message":"Gone."}})"}, 404},
        {"an error without a body", {502, "<html>"}, 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->answers = {c.answer};
        auto task = client->GetAccountAsync(session);
        // The scripted answer is a finished task, so the client's own task completes inside the
        // call, without a frame step.
        ASSERT_TRUE(task.IsCompleted());
        try {
            task.Result();
            ADD_FAILURE() << "must fail";
        } catch (const ApiResponseException& e) {
            // An answer with an error status keeps that status even if its body is not JSON, as in
            // the 502 row. A 200 with an unusable body has no status to report and becomes a
            // TransportException instead.
            EXPECT_EQ(e.StatusCode(), c.apiStatus);
        } catch (const TransportException&) {
            EXPECT_EQ(c.apiStatus, 0);
        }
    }
    EXPECT_EQ(transport->requests.back().Operation, ops::kAccountGet);
    EXPECT_EQ(transport->requests.back().Credential, CredentialKind::Session);
    EXPECT_EQ(transport->requests.back().Secret, session->AuthToken());
}

TEST_F(ClientWireTest, ARequestWithoutAnAnswerTimesOutOnTheFrameClock) {
    client->SetTimeout(2);
    auto task = client->RpcAsync(session, "slowRpc");
    // Just under the two second limit; the next step brings the total to 2.1 and passes it.
    StepSeconds(1.9);
    EXPECT_FALSE(task.IsCompleted());
    StepSeconds(0.2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), TransportException);
    // A call made without a payload still sends the member, with null as its value.
    EXPECT_EQ(Json::parse(transport->requests[0].Body).at("Payload"), nullptr);
}

TEST_F(ClientWireTest, AMalformedSocketMessageIsReportedAndTheNextOneStillArrives) {
    auto socket = client->NewSocket();
    Inbox<SocketError> errors;
    Inbox<Notification> notifications;
    gorvane::testing::KeepForTest(socket->ReceivedError().Add(errors.Listener()));
    gorvane::testing::KeepForTest(socket->ReceivedNotification().Add(notifications.Listener()));
    auto connect = socket->ConnectAsync(session, false, 5);
    ASSERT_TRUE(connect.IsCompleted());

    auto& channel = *transport->channel;
    // Of the four messages, the first is not JSON and the second has text where a number belongs,
    // which makes the two errors. The third is dropped without an error, and the fourth arrives as
    // the one notification.
    channel.Deliver("not json");
    channel.Deliver(R"({"Op":"notifications","Body":{"Notifications":[{"Code":"x"}]}})");
    channel.Deliver(R"({"Cid":"999","Body":{}})");  // an answer nobody waits for
    channel.Deliver(R"({"Op":"notifications","Body":{"Notifications":[{"Id":"n1","Code":1}]}})");
    // No frame has been stepped: errors and notifications reach their listeners during the
    // delivery, unlike the answers to requests further down.
    ASSERT_EQ(errors.Size(), 2u);
    ASSERT_EQ(notifications.Size(), 1u);
    EXPECT_EQ(notifications.Items()[0].Id, "n1");

    auto rpc = socket->RpcAsync("pingRpc", "{}");
    ASSERT_EQ(channel.sent.size(), 1u);
    const Json request = Json::parse(channel.sent[0]);
    EXPECT_EQ(request.at("Op"), rt::kRpc);
    // The answer repeats the Cid of the request that was sent, which is how the socket finds the
    // waiting call. A fixed number would tie the test to how the ids are chosen.
    channel.Deliver(
        Json{{"Cid", request.at("Cid")}, {"Body", {{"Id", "pingRpc"}, {"Payload", "pong"}}}}
            .dump());
    EXPECT_FALSE(rpc.IsCompleted()) << "answers complete on the main thread";
    Step();
    ASSERT_TRUE(rpc.IsCompleted());
    EXPECT_EQ(rpc.Result().Payload, "pong");
}

}  // namespace
}  // namespace gorvane::gameserver::testing
