// The match service's protocol against a probe match on the embedded server: decoding by op
// code, what is dropped, the bodies it sends, and its connection reports.
#include <mutex>

#include "Platform/Device/Device.h"
#include "tests/Backend/Match/MatchFixture.h"

namespace gorvane {
namespace {

// A match handler that records what players send and sends what a test signals ("op|body").
class ProbeHandler : public gameserver::embedded::IMatchHandler {
public:
    struct Received {
        std::int64_t op;
        std::string body;
    };
    // The records are shared with the test, which can therefore still read them when the server
    // has dropped the handler.
    explicit ProbeHandler(std::shared_ptr<std::vector<Received>> received)
        : _received(std::move(received)) {}
    void OnState(gameserver::embedded::MatchContext&,
                 const gameserver::MatchState& state) override {
        _received->push_back({state.OpCode, state.State});
    }
    // Splits at the first bar only, so the body may contain bars itself. "99|{}" is broadcast as
    // op code 99 with the body {}.
    std::string OnSignal(gameserver::embedded::MatchContext& match,
                         const std::string& data) override {
        const auto bar = data.find('|');
        match.Broadcast(std::stoll(data.substr(0, bar)), data.substr(bar + 1));
        return {};
    }

private:
    std::shared_ptr<std::vector<Received>> _received;
};

// Puts the match service in a match whose server side does nothing by itself: messages reach the
// client when a test pushes them, and what the client sends ends up in `received`.
class MatchSystemTest : public testing::MatchTest {
protected:
    MatchSystemTest() {
        // The factory hands the same vector to each probe match, so the test needs no access to
        // the handler the server owns.
        server->RegisterMatchHandler(
            "probe", [this](const auto&) { return std::make_unique<ProbeHandler>(received); });
        // Automatic answers would add inputs to `received` and upset the exact counts the tests
        // check.
        answerTurns = false;
        listeners.Add<LostMatchConnectionEvent>([this](const auto&) { ++lost; });
    }

    // Signing in comes first because it creates the matchmaking service that joins. The flag is
    // passed on to the join, where true makes it a rejoin.
    void JoinProbe(bool isReconnection = false) {
        SignIn();
        matchId = server->CreateMatch("probe");
        Run(matchmaking->JoinMatchAsync(matchId, isReconnection));
        ASSERT_TRUE(Match());
    }

    // The server sends one message; the test waits until it has been handled.
    void Push(OpCode op, const std::string& body) {
        server->SignalMatch(matchId, std::to_string(static_cast<int>(op)) + "|" + body);
        // Steps three frames whatever happens; the ping spacing test subtracts them from its own
        // count.
        Settle([] { return false; }, 3);
    }

    std::shared_ptr<std::vector<ProbeHandler::Received>> received =
        std::make_shared<std::vector<ProbeHandler::Received>>();
    std::string matchId;
    int lost = 0;
};

// Two of the three flags are true, so one message gives two events. The later pushes show that
// all-false and missing flags give none, which leaves the total at 2 until the last message adds
// one.
TEST_F(MatchSystemTest, ABeginRoundRaisesItsEventOncePerMonsterThatTakesInput) {
    JoinProbe();
    Push(OpCode::BeginRound,
         R"({"currentMonsterAction":"1","availableMonsterInput":[true,false,true]})");
    EXPECT_EQ(turns.size(), 2u);
    Push(OpCode::BeginRound, R"({"currentMonsterAction":"2","availableMonsterInput":[false]})");
    EXPECT_EQ(turns.size(), 2u) << "no true entry, no event";
    Push(OpCode::BeginRound, R"({"currentMonsterAction":"3"})");
    EXPECT_EQ(turns.size(), 2u) << "a body without the flags raises nothing";
    Push(
        OpCode::BeginRound,
        R"({"currentmonsteraction":"4","availableMonsterInput":[true],"timelineState":{"ticks":3,"rounds":1,"spots":[]}})");
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[2].CurrentMonsterAction, "4") << "names are read without regard to case";
    ASSERT_TRUE(turns[2].TimelineState);
    EXPECT_EQ(turns[2].TimelineState->Ticks, 3);
    // No mode was chosen and no loading message was pushed, so this is the value the service holds
    // without either.
    EXPECT_EQ(Match()->FetchBattleMode(), 2);
}

// Unreadable bodies come first and readable ones with the same op codes after them, which proves
// that a failure neither publishes anything nor stops later decoding.
TEST_F(MatchSystemTest, AMalformedBodyDropsOnlyThatMessage) {
    JoinProbe();
    Push(OpCode::ActionOutput, R"({"actions":[{"type":"not a number"}]})");
    Push(OpCode::EndMatch, "not json at all");
    Push(OpCode::Debug, "[1, 2]");
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(ends.empty());
    Push(OpCode::ActionOutput, R"({"actions":[{"type":5,"magnitude":0}]})");
    Push(OpCode::EndMatch, R"({"isWinner":true,"missionsProgress":[]})");
    ASSERT_EQ(outputs.size(), 1u);
    // Type 5 in the body is the number of PassTurn.
    EXPECT_EQ(outputs[0].Actions[0]->Type, ActionType::PassTurn);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].IsWinner);
    EXPECT_TRUE(errors.empty()) << "a dropped message is not reported";
}

TEST_F(MatchSystemTest, ANoticeOfAnotherMatchAndCodesTheClientOnlySendsAreDropped) {
    JoinProbe();
    gameserver::MatchState other;
    other.MatchId = "another-match";
    other.OpCode = static_cast<std::int64_t>(OpCode::BeginMatch);
    other.State = R"({"selfMonsters":[],"enemyMonsters":[]})";
    // Handed straight to the service, since the probe broadcasts only to its own match and could
    // not deliver a foreign id.
    Match()->HandleReceivedMatchState(other);
    EXPECT_TRUE(beginMatches.empty());
    for (OpCode op : {OpCode::ActionInput, OpCode::Cheat, OpCode::Quit, OpCode::LoadingReady,
                      static_cast<OpCode>(99)})
        Push(op, R"({"selfMonsters":[]})");
    // A code without a name is logged as its number, a known one by its name.
    EXPECT_TRUE(logs.Contains("HandleReceivedMatchState: 99"));
    EXPECT_TRUE(logs.Contains("HandleReceivedMatchState: Quit"));
    // The same body is accepted under the joined match's id, so it was the id and not the content
    // that got the first one dropped.
    Push(OpCode::BeginMatch, other.State);
    EXPECT_EQ(beginMatches.size(), 1u) << "the joined match's own message still arrives";
}

TEST_F(MatchSystemTest, TheSendsCarryTheirBodies) {
    JoinProbe();
    auto match = Match();
    Run(match->SendInputPlayerIsDone("test"));
    Run(match->SendRequestToReceiveNewLoadMessage());
    // A payload left as constructed has no list and is written as null, while the empty list below
    // is written as []; the two must stay distinct.
    ActionInputPayload none;
    Run(match->SendInputAsync(none));
    ActionInputPayload empty;
    empty.Actions = json::List<ActionInputDbo>::Empty();
    Run(match->SendInputAsync(empty));
    match->PingMatch().Forget();
    // The ping is not awaited, so this waits for it as the fifth message and keeps it ahead of the
    // quit in the record.
    Settle([&] { return received->size() >= 5; });
    Run(match->QuitMatch());
    ASSERT_EQ(received->size(), 6u);
    // Op code and body in sending order. The body "\"\"" is two quote characters, an empty JSON
    // string, whereas the ping's body has no characters at all.
    const std::vector<std::pair<std::int64_t, std::string>> expected{
        {8, "\"\""}, {16, "\"\""}, {3, R"({"actions":null})"}, {3, R"({"actions":[]})"},
        {12, ""},    {9, "\"\""}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*received)[i].op, expected[i].first) << i;
        EXPECT_EQ((*received)[i].body, expected[i].second) << i;
    }
    EXPECT_EQ(forcedEnds, 1) << "a completed quit ends the battle screen";
}

// The test sends nothing itself, so the single message with op code 10 comes from the service
// starting as a rejoin.
TEST_F(MatchSystemTest, ARejoinSendsReconnectAsTheServiceStarts) {
    JoinProbe(true);
    Settle([&] { return !received->empty(); });
    ASSERT_EQ(received->size(), 1u);
    EXPECT_EQ((*received)[0].op, 10);
    EXPECT_EQ((*received)[0].body, "\"\"");
}

TEST_F(MatchSystemTest, AnInputWhileOfflineIsReportedAndStillSent) {
    JoinProbe();
    device::SetInternetReachability(device::NetworkReachability::NotReachable);
    ActionInputPayload input;
    input.Actions = json::List<ActionInputDbo>::Empty();
    Run(Match()->SendInputAsync(input));
    // Reachability is set through a free function and not through the fixture, so the test puts it
    // back itself.
    device::SetInternetReachability(device::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(lost, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], MatchSystem::CheckConnectionMessage);
    // Only the reported reachability changed and the socket is still open, so the input reaches
    // the server.
    EXPECT_EQ(received->size(), 1u);
}

TEST_F(MatchSystemTest, AClosedSocketIsReportedWithARetryThatHandsOverToTheReauthentication) {
    JoinProbe();
    std::function<void()> retry;
    // A second listener beside the fixture's, needed because the fixture keeps only the text of an
    // error and not its callback.
    listeners.Add<ResponseErrorEvent>(
        [&](const ResponseErrorEvent& e) { retry = e.ErrorCallback; });
    server->DisconnectUser(userId);
    Settle([&] { return lost > 0; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], MatchSystem::ConnectionProblemMessage);
    ASSERT_TRUE(retry);
    // Held here because the service leaves the locator when it ends, and its state is read after
    // that.
    auto match = Match();
    std::vector<std::string> rejoins;
    listeners.Add<MatchRejoinNeededEvent>(
        [&](const MatchRejoinNeededEvent& e) { rejoins.push_back(e.MatchId.Str()); });
    // Online, socket closed: the session service connects again (here, by hand: there is no
    // session service); once the socket is back the match goes on only through a rejoin, and
    // this service ends.
    retry();
    EXPECT_FALSE(match->IsDisposed()) << "a connect that fails leaves Reconnect to try again";
    Run(socket->ConnectAsync(session, true, 30));
    EXPECT_TRUE(Settle([&] { return match->IsDisposed(); }));
    // Exactly one rejoin request, naming the match that was interrupted.
    EXPECT_EQ(rejoins, std::vector<std::string>{match->FetchMatch()->MatchId});
    EXPECT_FALSE(services::GetService<IMatchService>());
}

TEST_F(MatchSystemTest, LeavingEndsTheServiceAndReleasesItsEvents) {
    JoinProbe();
    auto match = Match();
    EXPECT_TRUE(bus().IsLocked<ForceEndMatchEvent>());
    Run(matchmaking->LeaveMatchAsync());
    EXPECT_TRUE(match->IsDisposed());
    EXPECT_FALSE(bus().IsLocked<ForceEndMatchEvent>());
    gameserver::MatchState late;  // posted before the leave, handled after it
    late.MatchId = matchId;
    late.OpCode = static_cast<std::int64_t>(OpCode::BeginMatch);
    late.State = R"({"selfMonsters":[]})";
    // Calls the ended service directly through the pointer kept above; the match id is the right
    // one, so only the disposal can explain the drop.
    match->HandleReceivedMatchState(late);
    EXPECT_TRUE(beginMatches.empty()) << "an ended service decodes nothing";
}

// Every server ping starts a keep-alive chain whose start clears the received flag; with pings
// every 5 s a start falls on the frame of a newer ping, on either side of it. A server that
// keeps pinging must never be quit, whichever way those frames fall.
TEST_F(MatchSystemTest, ServerPingsEveryFiveSecondsKeepTheMatchWhateverTheFrameOrder) {
    JoinProbe();
    for (const int spacing : {299, 300, 301}) {  // frames between server pings
        for (int i = 0; i < 16; ++i) {
            Push(OpCode::Ping, "{}");
            // Push has already stepped three frames, so 299 gives 3 + 296 between pings. At 60
            // frames a second, 300 is exactly five seconds, and the other two values fall one
            // frame to either side.
            Settle([] { return false; }, spacing - 3);
        }
        // Sixteen pings cover about 80 seconds for each spacing, long enough for a wrongly kept
        // chain to reach its quit.
        EXPECT_EQ(forcedEnds, 0) << spacing;
        EXPECT_FALSE(logs.Contains("Failed to Ping 3x")) << spacing;
    }
}

}  // namespace
}  // namespace gorvane
