/*
 * Runs the client's sockets against the embedded server for two signed-in users and checks what
 * one sees of the other's actions: notifications, presence, chat, match data and matchmaking.
 * Control takes two paths. The answer to a request settles while the test steps frames through Run
 * or Settle, whereas a notice is delivered on a receive thread into an Inbox. A test therefore
 * subscribes before it causes the notice, and waits for the expected count before it indexes the
 * inbox.
 */
#include <gtest/gtest.h>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Wire.h"
#include "tests/Platform/GameServer/GameServerFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::gameserver::testing {
namespace {

// Both users are signed in but have no socket yet, so a test decides when each connects and with
// which listeners.
class RealtimeTest : public GameServerTest {
protected:
    RealtimeTest() {
        alice = SignInDevice("device-alice", "alice");
        bob = SignInDevice("device-bob", "bob");
    }

    SessionPtr alice;
    SessionPtr bob;
};

TEST_F(RealtimeTest, ANotificationPushedLiveArrivesOnTheReceiveThreadAndIsKept) {
    Inbox<Notification> received;
    Inbox<bool> connected;
    auto socket = client->NewSocket();
    // Both listeners are added before ConnectAsync; added afterwards, the connected notice could
    // already have passed.
    gorvane::testing::KeepForTest(socket->ReceivedNotification().Add(received.Listener()));
    gorvane::testing::KeepForTest(socket->Connected().Add([&] { connected.Add(true); }));
    Run(socket->ConnectAsync(alice, false, 30));
    ASSERT_TRUE(connected.WaitFor(1));
    EXPECT_TRUE(socket->IsConnected());

    const std::string id =
        server->SendNotification(alice->UserId(), "Level up!", R"({"type":21})", 1, bob->UserId());
    ASSERT_TRUE(received.WaitFor(1));
    const Notification live = received.Items()[0];
    EXPECT_EQ(live.Id, id);
    EXPECT_EQ(live.Subject, "Level up!");
    EXPECT_EQ(live.Content, R"({"type":21})");
    EXPECT_EQ(live.Code, 1);
    EXPECT_EQ(live.SenderId, bob->UserId());
    EXPECT_TRUE(live.Persistent);
    // Handlers run off the main thread, so code that subscribes to a socket must not touch
    // main-thread state from them directly.
    EXPECT_NE(received.Threads()[0], std::this_thread::get_id());
    EXPECT_NE(connected.Threads()[0], std::this_thread::get_id());

    // The last argument makes it non-persistent: it still arrives live as the second notice, but
    // the listing below has to hold the first one alone.
    server->SendNotification(alice->UserId(), "Gone", "{}", 1, "", false);
    ASSERT_TRUE(received.WaitFor(2));
    auto stored = Run(client->ListNotificationsAsync(alice, 100));
    ASSERT_EQ(stored.Notifications.size(), 1u) << "only persistent notifications are kept";
    Run(client->DeleteNotificationsAsync(alice, {id}));
    EXPECT_TRUE(Run(client->ListNotificationsAsync(alice, 100)).Notifications.empty());
    // Bad content makes the server call itself throw; there is no task to wait for here.
    EXPECT_THROW(server->SendNotification(alice->UserId(), "Bad", "not json", 1),
                 ApiResponseException);
}

TEST_F(RealtimeTest, NotificationListingPagesWithACacheableCursor) {
    // Alice has no socket in this test, so the notifications are stored for the listing without a
    // live delivery.
    for (int i = 0; i < 230; ++i)
        server->SendNotification(alice->UserId(), "n" + std::to_string(i), "{}", 1);
    std::vector<std::size_t> pages;
    std::string cursor;
    std::string lastSubject;
    // The loop ends on an empty page and not on a short one: the page of 30 still hands out a
    // cursor, and one more request shows that nothing follows it.
    for (;;) {
        auto page = Run(client->ListNotificationsAsync(alice, 100, cursor));
        pages.push_back(page.Notifications.size());
        if (page.Notifications.empty()) {
            EXPECT_EQ(page.CacheableCursor, cursor) << "an empty page keeps the cursor";
            break;
        }
        lastSubject = page.Notifications.back().Subject;
        EXPECT_FALSE(page.CacheableCursor.empty());
        cursor = page.CacheableCursor;
    }
    EXPECT_EQ(pages, (std::vector<std::size_t>{100, 100, 30, 0}));
    EXPECT_EQ(lastSubject, "n229");
    server->SendNotification(alice->UserId(), "later", "{}", 1);
    // The cursor was kept from the empty page, so the 230 older notifications are not listed
    // again.
    auto later = Run(client->ListNotificationsAsync(alice, 100, cursor));
    ASSERT_EQ(later.Notifications.size(), 1u) << "the cached cursor resumes after what was read";
    EXPECT_EQ(later.Notifications[0].Subject, "later");
}

TEST_F(RealtimeTest, ASocketFailsRequestsWhenNotConnectedAndWhenTheServerClosesIt) {
    Inbox<std::string> closed;
    auto socket = client->NewSocket();
    // The socket has not been connected yet, and the request has to fail through its task.
    EXPECT_THROW(std::rethrow_exception(Failure(socket->RpcAsync("x"))), SocketException);

    gorvane::testing::KeepForTest(socket->Closed().Add(closed.Listener()));
    Run(socket->ConnectAsync(alice, false, 30));
    // Holds answers back for 100 frames, so that the status update below is still unanswered when
    // the server drops the user.
    server->SetFaults({.AnswerDelayFrames = 100});
    auto waiting = socket->UpdateStatusAsync("Online");
    server->DisconnectUser(alice->UserId(), "kicked");
    ASSERT_TRUE(closed.WaitFor(1));
    EXPECT_EQ(closed.Items()[0], "kicked");
    EXPECT_NE(closed.Threads()[0], std::this_thread::get_id());
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_THROW(std::rethrow_exception(Failure(waiting)), SocketException)
        << "a request waiting when the socket closes fails";
    // Steps past the 100-frame delay, so that the held-back answer falls due while the socket is
    // already closed and the test still runs.
    Step(120);
}

TEST_F(RealtimeTest, AClosedSocketNotifiesOnceAndConnectsAgain) {
    Inbox<std::string> closed;
    auto socket = Connect(alice);
    gorvane::testing::KeepForTest(socket->Closed().Add(closed.Listener()));
    Run(socket->CloseAsync());
    EXPECT_FALSE(socket->IsConnected());
    ASSERT_TRUE(closed.WaitFor(1));
    // Closing a closed socket has to complete without an error and without a second notice, which
    // the count below checks.
    Run(socket->CloseAsync());
    EXPECT_EQ(closed.Size(), 1u);
    EXPECT_EQ(server->ConnectionCount(), 0u);

    // The same socket object is used again; a close does not use it up.
    Run(socket->ConnectAsync(alice, false, 30));
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

// A socket lives no longer than the session it was opened with: its next request is refused
// as the token would be (401) and it closes; idle sockets of expired sessions close at the next
// request anyone makes. A new session's socket serves again.
TEST_F(RealtimeTest, ASocketWhoseSessionExpiredIsRefusedAndClosed) {
    Inbox<std::string> aliceClosed;
    Inbox<std::string> bobClosed;
    auto aliceSocket = Connect(alice);
    auto bobSocket = Connect(bob);
    gorvane::testing::KeepForTest(aliceSocket->Closed().Add(aliceClosed.Listener()));
    gorvane::testing::KeepForTest(bobSocket->Closed().Add(bobClosed.Listener()));
    Run(aliceSocket->UpdateStatusAsync("Online"));

    // The server and the session clock both follow `clock`, so they agree that two hours outlast
    // the sessions.
    clock.AdvanceSeconds(2 * 60 * 60);
    // This one request closes both sockets: alice's because she sent it on an expired session, and
    // bob's because the server clears out idle expired sockets on the way. Bob himself sends
    // nothing.
    EXPECT_EQ(ApiStatus(aliceSocket->UpdateStatusAsync("Still here")), 401);
    ASSERT_TRUE(aliceClosed.WaitFor(1));
    EXPECT_EQ(aliceClosed.Items()[0], "the session expired");
    ASSERT_TRUE(bobClosed.WaitFor(1));
    EXPECT_EQ(bobClosed.Items()[0], "the session expired");
    EXPECT_EQ(server->ConnectionCount(), 0u);

    // The same device id leads back to alice's account, this time with a fresh session.
    const SessionPtr renewed = SignInDevice("device-alice");
    auto socket = Connect(renewed);
    Run(socket->UpdateStatusAsync("Back"));
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

TEST_F(RealtimeTest, StatusPresenceAndStreamNoticesReachTheirUsers) {
    Inbox<StatusPresenceEvent> presence;
    Inbox<StreamState> stream;
    auto aliceSocket = Connect(alice);
    auto bobSocket = Connect(bob);
    gorvane::testing::KeepForTest(aliceSocket->ReceivedStatusPresence().Add(presence.Listener()));

    // The result lists who is online at the moment of following; later changes come as presence
    // notices.
    Status followed = Run(aliceSocket->FollowUsersAsync({bob->UserId()}));
    EXPECT_TRUE(followed.Presences.empty()) << "bob connected without appearing online";
    Run(bobSocket->UpdateStatusAsync("Online"));
    ASSERT_TRUE(presence.WaitFor(1));
    ASSERT_EQ(presence.Items()[0].Joins.size(), 1u);
    EXPECT_EQ(presence.Items()[0].Joins[0].UserId, bob->UserId());
    EXPECT_EQ(presence.Items()[0].Joins[0].Status, "Online");
    // Alice is connected too but has set no status, so the count is of users who appear online and
    // not of open sockets.
    EXPECT_EQ(server->OnlineUserCount(), 1);
    EXPECT_TRUE(Run(client->GetUsersAsync(alice, {bob->UserId()}))[0].Online);

    // An empty optional takes the status back. Followers see that as a leave although bob's socket
    // stays open, and he no longer counts as online.
    Run(bobSocket->UpdateStatusAsync(std::nullopt));
    ASSERT_TRUE(presence.WaitFor(2));
    EXPECT_EQ(presence.Items()[1].Leaves.size(), 1u);
    EXPECT_EQ(server->OnlineUserCount(), 0);

    gorvane::testing::KeepForTest(aliceSocket->ReceivedStreamState().Add(stream.Listener()));
    // Sent to alice by user id; she has joined no stream beforehand.
    server->SendStreamState(alice->UserId(), StreamState{{2, "lobby", "", ""}, {}, "busy"});
    ASSERT_TRUE(stream.WaitFor(1));
    EXPECT_EQ(stream.Items()[0].State, "busy");
    EXPECT_EQ(stream.Items()[0].Stream.Subject, "lobby");
}

TEST_F(RealtimeTest, ChatMessagesReachMembersAndPersistentOnesArePagedBack) {
    Inbox<ChannelMessage> bobReceived;
    Inbox<ChannelPresenceEvent> alicePresence;
    auto aliceSocket = Connect(alice);
    auto bobSocket = Connect(bob);
    gorvane::testing::KeepForTest(bobSocket->ReceivedChannelMessage().Add(bobReceived.Listener()));
    gorvane::testing::KeepForTest(
        aliceSocket->ReceivedChannelPresence().Add(alicePresence.Listener()));

    // The id is built from the channel's kind and its target, so two users who name the same room
    // meet in the same channel.
    Channel room = Run(aliceSocket->JoinChatAsync("global-room", ChannelType::Room));
    EXPECT_EQ(room.Id, "2.global-room.");
    Run(bobSocket->JoinChatAsync("global-room", ChannelType::Room));
    // Alice was in the room first, and the first presence notice she gets is bob's arrival, not
    // her own.
    ASSERT_TRUE(alicePresence.WaitFor(1));
    EXPECT_EQ(alicePresence.Items()[0].Joins[0].Username, "bob");

    ChannelMessageAck ack = Run(aliceSocket->WriteChatMessageAsync(room.Id, R"({"content":"hi"})"));
    EXPECT_EQ(ack.Username, "alice");
    ASSERT_TRUE(bobReceived.WaitFor(1));
    EXPECT_EQ(bobReceived.Items()[0].Content, R"({"content":"hi"})");
    EXPECT_EQ(bobReceived.Items()[0].SenderId, alice->UserId());
    EXPECT_NE(bobReceived.Threads()[0], std::this_thread::get_id());
    // The content has to be JSON; plain text is refused through the task and not by a throw from
    // the call.
    EXPECT_EQ(ApiStatus(aliceSocket->WriteChatMessageAsync(room.Id, "plain text")), 400);

    // A direct channel joined with persistence keeps its history; 200 messages are
    // read back as two full pages and an empty one.
    Channel direct =
        Run(aliceSocket->JoinChatAsync(bob->UserId(), ChannelType::DirectMessage, true, true));
    // The id holds both user ids in sorted order, so it comes out the same whichever of the two
    // opens the channel.
    const auto [one, two] = std::minmax(alice->UserId(), bob->UserId());
    EXPECT_EQ(direct.Id, "4." + one + "." + two + ".");
    // Each write is awaited before the next, which fixes the order of the history from 0 to 199.
    for (int i = 0; i < 200; ++i)
        Run(aliceSocket->WriteChatMessageAsync(direct.Id,
                                               R"({"content":")" + std::to_string(i) + "\"}"));
    std::vector<std::size_t> pages;
    std::string cursor;
    std::string lastContent;
    for (;;) {
        // Bob reads the history without having joined; the channel's id names him as one of its
        // two users.
        auto page = Run(client->ListChannelMessagesAsync(bob, direct.Id, 100, true, cursor));
        pages.push_back(page.Messages.size());
        // The last page is empty, and calling back() on an empty vector is undefined.
        if (!page.Messages.empty())
            lastContent = page.Messages.back().Content;
        cursor = page.CacheableCursor;
        // Any page that is not full ends the loop. 200 is an exact multiple of 100, so the second
        // page is still full and a third request is needed to find the end.
        if (page.Messages.size() != 100)
            break;
    }
    EXPECT_EQ(pages, (std::vector<std::size_t>{100, 100, 0}));
    EXPECT_EQ(lastContent, R"({"content":"199"})");
    EXPECT_FALSE(cursor.empty());
    EXPECT_TRUE(Run(client->ListChannelMessagesAsync(alice, room.Id, 100)).Messages.empty())
        << "messages of a channel joined without persistence are not kept";

    // A third user who is not named in the direct channel's id may not read it.
    SessionPtr eve = SignInDevice("device-eve", "eve");
    EXPECT_EQ(ApiStatus(client->ListChannelMessagesAsync(eve, direct.Id, 10)), 403);
}

// A scripted match: answers each message to its sender with the op code plus
// 100, and greets each player who joins.
class EchoMatch final : public embedded::IMatchHandler {
public:
    // Addressed to the joining player alone, with op code 13, which the test looks for as the
    // first message.
    void OnJoin(embedded::MatchContext& match, const UserPresence& presence) override {
        match.Broadcast(13, R"({"welcome":")" + presence.Username + "\"}", {presence});
    }
    // Dereferences the sender, so it relies on the state having come from a player. Op code 8 is
    // answered as 108 with the same body, to the sender alone.
    void OnState(embedded::MatchContext& match, const MatchState& state) override {
        match.Broadcast(state.OpCode + 100, state.State, {*state.UserPresence});
    }
};

TEST_F(RealtimeTest, MatchStateIsRelayedOrRunByTheScriptedHandler) {
    Inbox<MatchState> aliceStates;
    Inbox<MatchState> bobStates;
    Inbox<MatchPresenceEvent> alicePresence;
    auto aliceSocket = Connect(alice);
    auto bobSocket = Connect(bob);
    gorvane::testing::KeepForTest(aliceSocket->ReceivedMatchState().Add(aliceStates.Listener()));
    gorvane::testing::KeepForTest(bobSocket->ReceivedMatchState().Add(bobStates.Listener()));
    gorvane::testing::KeepForTest(
        aliceSocket->ReceivedMatchPresence().Add(alicePresence.Listener()));

    // Relayed: every message goes to the other players, byte for byte.
    const std::string relayed = server->CreateRelayedMatch();
    Match joined = Run(aliceSocket->JoinMatchAsync(relayed));
    EXPECT_FALSE(joined.Authoritative);
    EXPECT_EQ(joined.Self.UserId, alice->UserId());
    // Bob's join result lists the players already there, which is alice and not himself; she in
    // turn learns of him through a presence notice.
    Match second = Run(bobSocket->JoinMatchAsync(relayed));
    ASSERT_EQ(second.Presences.size(), 1u);
    EXPECT_EQ(second.Presences[0].UserId, alice->UserId());
    ASSERT_TRUE(alicePresence.WaitFor(1));
    EXPECT_EQ(alicePresence.Items()[0].Joins[0].UserId, bob->UserId());

    // The length is given because the text has a zero byte inside: 7 characters of JSON, the zero
    // and 3 more make 11. Built from the pointer alone, the string would stop after the 7.
    const std::string body("{\"a\":1}\0raw", 11);
    Run(aliceSocket->SendMatchStateAsync(relayed, 3, body));
    ASSERT_TRUE(bobStates.WaitFor(1));
    const MatchState got = bobStates.Items()[0];
    EXPECT_EQ(got.MatchId, relayed);
    EXPECT_EQ(got.OpCode, 3);
    EXPECT_EQ(got.State, body);
    ASSERT_TRUE(got.UserPresence.has_value());
    EXPECT_EQ(got.UserPresence->UserId, alice->UserId());
    EXPECT_NE(bobStates.Threads()[0], std::this_thread::get_id());
    EXPECT_EQ(aliceStates.Size(), 0u) << "the sender does not get its own message";

    // Scripted: the handler registered by name answers.
    server->RegisterMatchHandler("echo", [](const auto&) { return std::make_unique<EchoMatch>(); });
    // Makes the match from the server's side and returns its id as the payload, so a client can
    // ask for a scripted match and then join it.
    server->RegisterRpc("createMatchRpc",
                        [](const embedded::RpcContext& context, const std::string&) {
                            return context.Server->CreateMatch("echo");
                        });
    const std::string scripted = *Run(aliceSocket->RpcAsync("createMatchRpc")).Payload;
    EXPECT_TRUE(Run(aliceSocket->JoinMatchAsync(scripted)).Authoritative);
    // The inbox is still empty from the relayed part, so the greeting is item 0 and the echo
    // further down is item 1.
    ASSERT_TRUE(aliceStates.WaitFor(1));
    EXPECT_EQ(aliceStates.Items()[0].OpCode, 13);
    EXPECT_FALSE(aliceStates.Items()[0].UserPresence.has_value()) << "the server sent it";
    Run(aliceSocket->SendMatchStateAsync(scripted, 8, "\"\""));
    ASSERT_TRUE(aliceStates.WaitFor(2));
    EXPECT_EQ(aliceStates.Items()[1].OpCode, 108);
    EXPECT_EQ(aliceStates.Items()[1].State, "\"\"");

    // A match that exists but was not joined gives 403, while an unknown id gives 404.
    EXPECT_EQ(ApiStatus(bobSocket->SendMatchStateAsync(scripted, 8, "{}")), 403)
        << "bob never joined";
    EXPECT_EQ(ApiStatus(bobSocket->JoinMatchAsync("no-such-match")), 404);
    // Both players have to leave before the relayed match ends. The scripted one still has alice
    // in it.
    Run(aliceSocket->LeaveMatchAsync(relayed));
    Run(bobSocket->LeaveMatchAsync(relayed));
    EXPECT_FALSE(server->MatchExists(relayed)) << "an empty relayed match ends";
    EXPECT_TRUE(server->MatchExists(scripted));
}

TEST_F(RealtimeTest, AChannelThatTakesOnlyTextSendsAndGetsMatchDataAsEnvelopes) {
    // What a host that forwards envelopes over the network sees: base64 bodies in JSON text.
    Inbox<std::string> texts;
    auto channel = server->Transport()->NewRealtimeChannel();
    // With the text slot alone filled, match data has no other way in and has to come as an
    // envelope.
    channel->SetCallbacks({nullptr, texts.Listener(), nullptr});
    Run(channel->ConnectAsync({alice->AuthToken()}));
    auto bobSocket = Connect(bob);
    Inbox<MatchState> bobStates;
    gorvane::testing::KeepForTest(bobSocket->ReceivedMatchState().Add(bobStates.Listener()));
    const std::string relayed = server->CreateRelayedMatch();
    Run(bobSocket->JoinMatchAsync(relayed));
    channel->Send(
        Json{{"Cid", "1"}, {"Op", rt::kMatchJoin}, {"Body", {{"MatchId", relayed}}}}.dump());
    // Waits for the first text after the raw join before bob sends, because the relay reaches
    // those already in the match.
    ASSERT_TRUE(texts.WaitFor(1));

    // The byte 0xff is not valid UTF-8 and could not stand in a JSON string as it is, which is why
    // the body has to travel as base64.
    const std::string body("\xff\0{}", 4);
    Run(bobSocket->SendMatchStateAsync(relayed, 5, body));
    Json notice;
    ASSERT_TRUE(Settle([&] {
        // The channel also gets texts that are not match data, such as the answer to the join, so
        // the texts are searched by operation; `notice` stays null until one fits.
        for (const auto& text : texts.Items())
            if (auto envelope = Json::parse(text); envelope.value("Op", "") == rt::kMatchData)
                notice = envelope["Body"];
        return !notice.is_null();
    }));
    EXPECT_EQ(notice["State"], detail::Base64Encode(body));
    EXPECT_EQ(notice["OpCode"], 5);
    EXPECT_EQ(notice["UserPresence"]["UserId"], bob->UserId());

    // The way back: the server decodes the base64 "AAE=" to the two bytes 0 and 1, and bob's
    // socket gets those raw bytes.
    channel->Send(Json{{"Cid", "2"},
                       {"Op", rt::kMatchData},
                       {"Body", {{"MatchId", relayed}, {"OpCode", 6}, {"State", "AAE="}}}}
                      .dump());
    ASSERT_TRUE(bobStates.WaitFor(1));
    EXPECT_EQ(bobStates.Items()[0].State, std::string("\0\1", 2));
    EXPECT_EQ(bobStates.Items()[0].UserPresence->UserId, alice->UserId());
    channel->Close();
}

// Throws from each of its three callbacks, so that a test can see what a failing script does to a
// join, a message and a close.
class FailingMatch final : public embedded::IMatchHandler {
public:
    void OnJoin(embedded::MatchContext&, const UserPresence&) override {
        throw std::runtime_error("join script");
    }
    void OnLeave(embedded::MatchContext&, const UserPresence&) override {
        throw std::runtime_error("leave script");
    }
    void OnState(embedded::MatchContext&, const MatchState&) override {
        throw std::runtime_error("state script");
    }
};

TEST_F(RealtimeTest, AFailingMatchHandlerAnswersAnErrorAndNeverBreaksAClose) {
    server->RegisterMatchHandler("failing",
                                 [](const auto&) { return std::make_unique<FailingMatch>(); });
    const std::string matchId = server->CreateMatch("failing");
    auto socket = Connect(alice);
    // The handler throws on joining, yet the player is in the match and gets a normal result.
    EXPECT_EQ(Run(socket->JoinMatchAsync(matchId)).MatchId, matchId);
    // For a message the exception does reach the sender, as an answer with status 500.
    EXPECT_EQ(ApiStatus(socket->SendMatchStateAsync(matchId, 1, "{}")), 500);
    // Closing takes alice out of the match and so runs the throwing leave callback. The close
    // still has to finish and free the connection, and the log is where the exception shows.
    Run(socket->CloseAsync());
    EXPECT_EQ(server->ConnectionCount(), 0u);
    EXPECT_TRUE(logs.Contains("leave script"));
    // No rpc named "x" is registered, so 404 is the ordinary answer here.
    EXPECT_EQ(ApiStatus(client->RpcAsync(alice, "x")), 404) << "the server still answers";
}

TEST_F(RealtimeTest, TheMatchmakerPairsTicketsAndThePairingHookDecides) {
    Inbox<MatchmakerMatched> aliceMatched;
    Inbox<MatchmakerMatched> bobMatched;
    auto aliceSocket = Connect(alice);
    auto bobSocket = Connect(bob);
    gorvane::testing::KeepForTest(
        aliceSocket->ReceivedMatchmakerMatched().Add(aliceMatched.Listener()));
    gorvane::testing::KeepForTest(
        bobSocket->ReceivedMatchmakerMatched().Add(bobMatched.Listener()));

    const std::string query = "+properties.battleMode:3 +properties.lootPot:25000";
    MatchmakerTicket a = Run(
        aliceSocket->AddMatchmakerAsync(query, 2, 2, {{"battleMode", "3"}}, {{"lootPot", 25000}}));
    Run(bobSocket->AddMatchmakerAsync("+properties.battleMode:1", 2, 2));
    // The condition is never true, so this steps five frames and returns false, which is ignored.
    // It gives a wrong pairing time to happen before the check.
    Settle([] { return false; }, 5);
    EXPECT_EQ(aliceMatched.Size(), 0u) << "different queries do not pair";
    // Bob's second ticket carries no properties of its own and still pairs, because its query
    // equals alice's; his earlier ticket with another query stays out of it.
    MatchmakerTicket b = Run(bobSocket->AddMatchmakerAsync(query, 2, 2));
    ASSERT_TRUE(aliceMatched.WaitFor(1));
    ASSERT_TRUE(bobMatched.WaitFor(1));
    const MatchmakerMatched seen = aliceMatched.Items()[0];
    // Each player is told of their own ticket, but both get the same match id, which is what
    // brings them together.
    EXPECT_EQ(seen.Ticket, a.Ticket);
    EXPECT_EQ(bobMatched.Items()[0].Ticket, b.Ticket);
    EXPECT_EQ(seen.MatchId, bobMatched.Items()[0].MatchId);
    EXPECT_EQ(seen.Users.size(), 2u);
    EXPECT_EQ(seen.Self.NumericProperties.at("lootPot"), 25000);
    EXPECT_NE(aliceMatched.Threads()[0], std::this_thread::get_id());
    Run(aliceSocket->JoinMatchAsync(seen.MatchId));
    EXPECT_EQ(ApiStatus(aliceSocket->RemoveMatchmakerAsync(a.Ticket)), 404)
        << "a matched ticket is gone";

    // A pairing hook that never pairs leaves tickets waiting until removed.
    server->SetMatchmakerPairing(
        [](const auto&) { return std::vector<std::vector<embedded::MatchmakerEntry>>{}; });
    // Repeats the query that paired before, so the hook is the one thing that keeps these two
    // tickets apart.
    MatchmakerTicket c = Run(aliceSocket->AddMatchmakerAsync(query, 2, 2));
    Run(bobSocket->AddMatchmakerAsync(query, 2, 2));
    Settle([] { return false; }, 5);
    // The one notice is from the first pairing.
    EXPECT_EQ(aliceMatched.Size(), 1u);
    // Bob gets the same 404 as for a ticket that does not exist.
    EXPECT_EQ(ApiStatus(bobSocket->RemoveMatchmakerAsync(c.Ticket)), 404)
        << "only its owner removes a ticket";
    // This removal has to succeed, which shows that the ticket was still waiting and that bob's
    // attempt did not touch it.
    Run(aliceSocket->RemoveMatchmakerAsync(c.Ticket));
}

}  // namespace
}  // namespace gorvane::gameserver::testing
