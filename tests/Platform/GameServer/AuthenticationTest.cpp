/*
 * Drives sign-in, session refresh and socket connects through the public client against an
 * embedded server, with a test clock and frame steps in place of real time. Run waits for a task
 * that should succeed, while ApiStatus and Failure take the outcome of one that should fail.
 * Faults set on the server make it unreachable, slow or silent. The last tests build or load
 * worlds from files and check what their seed data gives to the accounts that sign in.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/Tasks/Cancellation.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Platform/GameServer/GameServerFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::gameserver::testing {
namespace {

class AuthenticationTest : public GameServerTest {};

TEST_F(AuthenticationTest, EveryPathCreatesOnceAndFindsTheSameAccountAgain) {
    const Variables vars{{"DeviceOS", "Linux"}, {"GameVersion", "0.1.0"}};
    struct Path {
        const char* name;
        // The flag says whether an unknown account may be created, so one entry serves both for
        // the first sign-in and for the later one that must find the account.
        std::function<tasks::Task<SessionPtr>(bool create)> authenticate;
    };
    const std::vector<Path> paths = {
        {"device",
         [&](bool create) {
             return client->AuthenticateDeviceAsync("device-0001", "guest", create, vars);
         }},
        {"email",
         [&](bool create) {
             // Mixed case on purpose: the end of the test expects the server to hold this address
             // in lower case.
             return client->AuthenticateEmailAsync("Someone@Example.com", "password-1", "mailer",
                                                   create, vars);
         }},
        {"custom",
         [&](bool create) {
             return client->AuthenticateCustomAsync("kavrin|{\"id_token\":\"x\"}", "", create,
                                                    vars);
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        SessionPtr created = Run(path.authenticate(true));
        EXPECT_TRUE(created->Created());
        EXPECT_FALSE(created->UserId().empty());
        EXPECT_FALSE(created->Username().empty());
        EXPECT_EQ(created->Vars(), vars);
        // A session lasts two hours, 7200 seconds, counted from the test clock and not from the
        // system time.
        EXPECT_EQ(created->ExpireTime(), clock.NowSeconds() + 2 * 60 * 60);
        EXPECT_FALSE(created->IsExpired());

        // With creation off, success proves that the account was stored by the first call. The
        // user id must match, while the token must be a new one.
        SessionPtr again = Run(path.authenticate(false));
        EXPECT_FALSE(again->Created());
        EXPECT_EQ(again->UserId(), created->UserId());
        EXPECT_NE(again->AuthToken(), created->AuthToken());

        Account account = Run(client->GetAccountAsync(again));
        EXPECT_EQ(account.User.Id, created->UserId());
        EXPECT_EQ(account.User.Username, created->Username());
        EXPECT_EQ(account.CustomId.find("id_token"), std::string::npos)
            << "a custom id (it may carry sign-in tokens) is kept only as a digest";
    }
    EXPECT_EQ(server->FindAccount(Run(paths[1].authenticate(false))->UserId())->Email,
              "someone@example.com");
}

TEST_F(AuthenticationTest, RefusedSignInsAnswerWithTheirStatus) {
    // The rows for a wrong password and for a user name in use rely on this account, so it has to
    // exist before the table runs.
    Run(client->AuthenticateEmailAsync("taken@example.com", "right-password", "taken"));
    struct Case {
        const char* name;
        std::function<tasks::Task<SessionPtr>()> authenticate;
        int status;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         [&] {
             return client->AuthenticateEmailAsync("taken@example.com", "wrong-password", "",
                                                   false);
         },
         401},
        {"unknown e-mail, login",
         [&] {
             return client->AuthenticateEmailAsync("nobody@example.com", "right-password", "",
                                                   false);
         },
         404},
        {"existing e-mail, sign-up with a wrong password",
         [&] {
             // Creation is allowed, but the address exists, so this counts as a login and the
             // password decides: 401 and not 409.
             return client->AuthenticateEmailAsync("taken@example.com", "other-password", "x",
                                                   true);
         },
         401},
        {"sign-up with a user name in use",
         [&] {
             // Here the address is new and only the user name clashes, which gives 409.
             return client->AuthenticateEmailAsync("new@example.com", "right-password", "taken",
                                                   true);
         },
         409},
        {"malformed e-mail",
         [&] { return client->AuthenticateEmailAsync("no-at-sign", "right-password"); }, 400},
        {"short password",
         [&] { return client->AuthenticateEmailAsync("short@example.com", "short"); }, 400},
        {"empty custom id", [&] { return client->AuthenticateCustomAsync(""); }, 400},
        {"unknown device, login",
         [&] { return client->AuthenticateDeviceAsync("device-9", "", false); }, 404},
        {"wrong server key",
         [&] {
             // Uses the same transport as the fixture's server, so the request arrives there and
             // is turned down for its key alone.
             auto other =
                 CreateClient(Endpoint{"http", "127.0.0.1", 7350, "wrongkey"}, server->Transport());
             return other->AuthenticateDeviceAsync("device-10");
         },
         401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApiStatus(c.authenticate()), c.status);
    }
    // The name x was asked for in the row that signs up with an existing address and a wrong
    // password.
    EXPECT_FALSE(server->FindUserIdByUsername("x").has_value())
        << "a refused sign-up creates nothing";
}

TEST_F(AuthenticationTest, AnExpiredSessionIsRefusedUntilRefreshed) {
    SessionPtr session = SignInDevice("device-expiring");
    // Advances by exactly the session's lifetime. The expiry second itself already counts as
    // expired, so no extra second is needed.
    clock.AdvanceSeconds(2 * 60 * 60);
    EXPECT_TRUE(session->IsExpired());
    EXPECT_EQ(ApiStatus(client->GetAccountAsync(session)), 401);
    auto socket = client->NewSocket();
    try {
        // Failure hands back the stored exception, and throwing it again lets the handlers check
        // both its type and its status. An exception of another type ends in the last handler and
        // fails the test.
        std::rethrow_exception(Failure(socket->ConnectAsync(session, false, 30)));
    } catch (const SocketException& e) {
        EXPECT_EQ(e.StatusCode(), 401);
    } catch (...) {
        ADD_FAILURE() << "a refused connect fails with SocketException";
    }

    // The refresh token outlives the session token, so an expired session can still be renewed.
    // The extra variable passed here must show up in the new session, which keeps the same user.
    SessionPtr refreshed = Run(client->SessionRefreshAsync(session, {{"Extra", "1"}}));
    EXPECT_FALSE(refreshed->IsExpired());
    EXPECT_EQ(refreshed->UserId(), session->UserId());
    EXPECT_EQ(refreshed->Vars().at("Extra"), "1");
    EXPECT_EQ(Run(client->GetAccountAsync(refreshed)).User.Id, session->UserId());
}

TEST_F(AuthenticationTest, ABadOrExpiredRefreshTokenIsRefused) {
    SessionPtr session = SignInDevice("device-refresh");
    // Restoring does not check the refresh token against the server, so a damaged one gets this
    // far and is refused only when it is used.
    auto forged = Session::Restore(session->AuthToken(), session->RefreshToken() + "x");
    EXPECT_EQ(ApiStatus(client->SessionRefreshAsync(forged)), 401);
    // A genuine token of the wrong kind: the session token must not pass where a refresh token is
    // expected.
    auto authAsRefresh = Session::Restore(session->AuthToken(), session->AuthToken());
    EXPECT_EQ(ApiStatus(client->SessionRefreshAsync(authAsRefresh)), 401);

    // Seven days, 604800 seconds, is enough to end the refresh token too, and after that the
    // session cannot be renewed.
    clock.AdvanceSeconds(7 * 24 * 60 * 60);
    EXPECT_TRUE(session->IsRefreshExpired());
    EXPECT_EQ(ApiStatus(client->SessionRefreshAsync(session)), 401);
}

TEST_F(AuthenticationTest, ASessionRestoresFromItsTokensAndItsTextHidesThem) {
    SessionPtr session = Run(client->AuthenticateEmailAsync(
        "restore@example.com", "secret-words", "restorer", true, {{"GameVersion", "1.4"}}));
    // Everything compared below has to come out of the two token strings, as nothing else of the
    // old session is passed on.
    auto restored = Session::Restore(session->AuthToken(), session->RefreshToken());
    EXPECT_EQ(restored->UserId(), session->UserId());
    EXPECT_EQ(restored->Username(), "restorer");
    EXPECT_EQ(restored->Vars(), session->Vars());
    EXPECT_EQ(restored->ExpireTime(), session->ExpireTime());
    EXPECT_EQ(restored->RefreshExpireTime(), session->RefreshExpireTime());
    // Pins the boundary: at the expiry second the session has expired, one second earlier it has
    // not.
    EXPECT_TRUE(restored->HasExpired(session->ExpireTime()));
    EXPECT_FALSE(restored->HasExpired(session->ExpireTime() - 1));
    EXPECT_EQ(Run(client->GetAccountAsync(restored)).User.Username, "restorer");

    for (const char* bad : {"", "not-a-token", "e30.abc"}) {
        try {
            // The failure is thrown by the call itself, before any request, and has the same text
            // for each bad token.
            Session::Restore(bad, "");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid token");
        }
    }

    // Joined so that one search per secret covers both texts. Finding the user name further down
    // shows that the text is not simply empty.
    const std::string text = session->ToString() + client->ToString();
    EXPECT_EQ(text.find(session->AuthToken()), std::string::npos);
    EXPECT_EQ(text.find(session->RefreshToken()), std::string::npos);
    EXPECT_EQ(text.find("testkey"), std::string::npos);
    EXPECT_NE(text.find("restorer"), std::string::npos);
    const std::string logged = logs.Text();
    // The log is searched as well, this time including the password typed at sign-up.
    for (const std::string& secret : {session->AuthToken(), session->RefreshToken(),
                                      std::string("secret-words"), std::string("testkey")})
        EXPECT_EQ(logged.find(secret), std::string::npos);
}

TEST_F(AuthenticationTest, AnUnreachableServerFailsRequestsAndConnectsAsTransportFailures) {
    Inbox<std::string> closed;
    SessionPtr session = SignInDevice("device-offline");
    auto socket = Connect(session);
    gorvane::testing::KeepForTest(socket->Closed().Add(closed.Listener()));

    // Set while the socket is open, so the test sees both the drop of a live connection and the
    // refusal of new calls.
    server->SetFaults({.Unreachable = true});
    EXPECT_TRUE(closed.WaitFor(1)) << "going unreachable closes open sockets";
    EXPECT_FALSE(socket->IsConnected());

    auto failed = client->GetAccountAsync(session);
    try {
        std::rethrow_exception(Failure(failed));
    } catch (const SocketException&) {
        // A request must fail with the transport kind and not the socket kind, so SocketException
        // is picked out before the other handler can take it.
        ADD_FAILURE() << "a request is not a socket";
    } catch (const TransportException& e) {
        EXPECT_STREQ(e.what(), "The game server is unreachable");
    }
    EXPECT_THROW(std::rethrow_exception(Failure(socket->ConnectAsync(session, false, 30))),
                 SocketException);
    EXPECT_THROW(std::rethrow_exception(Failure(socket->RpcAsync("anything"))), SocketException)
        << "a closed socket refuses requests";

    // An empty set of faults replaces the earlier one and makes the server reachable again. The
    // same socket object is then reused, not a new one.
    server->SetFaults({});
    Run(socket->ConnectAsync(session, false, 30));
    EXPECT_TRUE(socket->IsConnected()) << "a closed socket connects again";
}

TEST_F(AuthenticationTest, AHangingConnectTimesOutOnTheFrameClock) {
    SessionPtr session = SignInDevice("device-hang");
    server->SetFaults({.HangSocketConnect = true});
    auto socket = client->NewSocket();
    auto connect = socket->ConnectAsync(session, false, 30);
    // Stops just short of the 30 second limit. The next 0.2 seconds bring the total to 30.1 and
    // pass it.
    StepSeconds(29.9);
    EXPECT_FALSE(connect.IsCompleted());
    EXPECT_TRUE(socket->IsConnecting());
    StepSeconds(0.2);
    // An assertion and not an expectation, because the result below may be read only from a
    // finished task.
    ASSERT_TRUE(connect.IsCompleted());
    try {
        connect.Result();
        ADD_FAILURE() << "the connect must time out";
    } catch (const SocketException& e) {
        EXPECT_STREQ(e.what(), "The socket connection timed out");
    }
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_FALSE(socket->IsConnecting());
    // The attempt that timed out must leave no connection behind on the server.
    EXPECT_EQ(server->ConnectionCount(), 0u);
}

TEST_F(AuthenticationTest, DelayedAnswersArriveThatManyFramesLaterOnTheMainThread) {
    server->SetFaults({.AnswerDelayFrames = 5});
    auto task = client->AuthenticateDeviceAsync("device-slow");
    // With a delay of five frames the task is still open after five steps and finishes in the
    // sixth.
    Step(5);
    EXPECT_FALSE(task.IsCompleted());
    Step(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result()->Created());

    tasks::CancellationTokenSource cancel;
    auto canceled = client->GetAccountAsync(task.Result(), cancel.Token());
    // Two frames in, the answer is still on its way, so the cancel comes first. It takes effect at
    // once, without another step.
    Step(2);
    cancel.Cancel();
    EXPECT_TRUE(canceled.IsCanceled());
    Step(10);  // the late answer is dropped
}

TEST_F(AuthenticationTest, TheSampleWorldSignsInItsPlayerWithoutNetwork) {
    auto world = embedded::CreateEmbeddedServer(
        std::filesystem::path(GORVANE_SOURCE_DIR) / "data/ServerWorld/Default.json",
        embedded::TestServerOptions(""));
    auto sample =
        CreateClient(Endpoint{"http", "127.0.0.1", 7350, world->ServerKey()}, world->Transport());
    EXPECT_FALSE(world->ServerKey().empty());

    // The seed password is hashed at the first e-mail sign-in, whether that one fails or not.
    EXPECT_EQ(ApiStatus(sample->AuthenticateEmailAsync("player@example.com", "sample-passwore", "",
                                                       false)),
              401);
    SessionPtr session =
        Run(sample->AuthenticateEmailAsync("player@example.com", "sample-password", "", false));
    Account account = Run(sample->GetAccountAsync(session));
    EXPECT_EQ(account.User.Username, "player");
    // The wallet arrives as JSON text inside the account, so it is parsed before a member is read.
    EXPECT_EQ(Json::parse(account.Wallet).at("credits"), 500);
    // By now the password has been hashed, so this refusal is decided against the hash, after a
    // good sign-in has already passed.
    EXPECT_EQ(ApiStatus(sample->AuthenticateEmailAsync("player@example.com", "wrong-password", "",
                                                       false)),
              401);

    // The objects belong to the system user, not to the player, who can read them all the same.
    auto tips = Run(sample->ListStorageObjectsAsync(session, "Tips", kSystemUserId, 100));
    EXPECT_EQ(tips.Objects.size(), 2u) << "seed files beside the world load too";
    EXPECT_EQ(world->Setting("serverVersion"), "0.1.0") << "the world's settings load";
    auto tournaments =
        Run(sample->ListTournamentsAsync(session, 0, 10, std::nullopt, std::nullopt, 1));
    ASSERT_EQ(tournaments.Tournaments.size(), 1u);
    // The active period is one week, 604800 seconds. The unsigned factor keeps both sides of the
    // comparison unsigned.
    EXPECT_EQ(tournaments.Tournaments[0].EndActive - tournaments.Tournaments[0].StartActive,
              7u * 24 * 60 * 60);
}

TEST_F(AuthenticationTest, AnAccountsSignInSeedsLoadAtItsFirstSessionOnly) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() /
                      ("gorvane-signin-world-" + std::to_string(::getpid()));
    // The folder carries the world file's name without its extension and sits beside it. Below
    // SignIn there is one file per account, named by user id.
    std::filesystem::create_directories(root / "World" / "SignIn");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the server reads it.
    std::ofstream(root / "World.json")
        << R"({"accounts": [{"userId": "u-1", "username": "one", "deviceIds": ["device-one"]},
                            {"userId": "u-2", "username": "two", "deviceIds": ["device-two"]}]})";
    std::ofstream(root / "World" / "SignIn" / "u-1.json")
        << R"({"storage": [{"collection": "Roster", "key": "a", "userId": "u-1",
                            "value": {"z": 1, "a": [true]}, "permissionRead": 1,
                            "permissionWrite": 1}]})";
    // The collection is a number where a name belongs. The world still loads, because this file is
    // read only when u-2 signs in.
    std::ofstream(root / "World" / "SignIn" / "u-2.json") << R"({"storage": [{"collection": 5}]})";
    auto world =
        embedded::CreateEmbeddedServer(root / "World.json", embedded::TestServerOptions("key"));
    auto sample = CreateClient(Endpoint{"http", "127.0.0.1", 7350, "key"}, world->Transport());
    EXPECT_FALSE(world->ReadStorage("Roster", "a", "u-1")) << "not before the account signs in";

    SessionPtr session = Run(sample->AuthenticateDeviceAsync("device-one"));
    const auto seeded = world->ReadStorage("Roster", "a", "u-1");
    ASSERT_TRUE(seeded);
    // The stored value is compact and has its keys in order, so a comes before z although the file
    // lists z first.
    EXPECT_EQ(seeded->Value, R"({"a":[true],"z":1})");
    WriteStorageObject changed{
        "Roster", "a", R"({"z":2})", "", ReadPermission::OwnerRead, WritePermission::OwnerWrite};
    // The player overwrites the seeded value. If the next sign-in loaded the seed again, this
    // write would be lost.
    Run(sample->WriteStorageObjectsAsync(session, {changed}));
    Run(sample->AuthenticateDeviceAsync("device-one"));
    EXPECT_EQ(world->ReadStorage("Roster", "a", "u-1")->Value, R"({"z":2})")
        << "loaded once: a later sign-in keeps what the player wrote";

    EXPECT_TRUE(Run(sample->AuthenticateDeviceAsync("device-two")))
        << "a broken seed file fails only itself";
    EXPECT_TRUE(logs.Contains("u-2.json"));
    std::filesystem::remove_all(root);
}

TEST_F(AuthenticationTest, AWorldFileThatCannotBeReadNamesItself) {
    const auto file = std::filesystem::temp_directory_path() / "gorvane-broken-world.json";
    {
        // The inner scope closes the stream, so the text is on disk before LoadWorld opens the
        // file.
        std::ofstream out(file);
        out << "{\"accounts\": [{\"email\": \"a@b.c\", \"password\": 5}]}";
    }
    try {
        server->LoadWorld(file);
        ADD_FAILURE() << "a broken world must fail";
    } catch (const std::runtime_error& e) {
        // Only the file name is looked for, which leaves the rest of the message free to change.
        EXPECT_NE(std::string(e.what()).find("gorvane-broken-world.json"), std::string::npos);
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace gorvane::gameserver::testing
