/*
 * Follows a logged-in player through the authentication service: socket checks, token renewal,
 * reconnect requests, logout, socket errors and small server calls. Apart from the disposal test,
 * each test logs in, changes one condition on the embedded server, the clock or the device, and
 * then drives the service. Calls that finish by themselves go through Run, while effects that
 * arrive later, such as a socket noticing its closure, are awaited with Settle. Outcomes are read
 * from the fixture's recorded logins, logouts, login errors, popovers and log entries, so a test
 * that checks twice has to clear or account for earlier entries.
 */
#include <gtest/gtest.h>

#include "Backend/Auth/SessionTokens.h"
#include "Backend/Events/SessionEvents.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Prefs/SecureStore.h"
#include "core/Core/BootstrapperSystem.h"
#include "tests/Backend/Systems/AuthTestSupport.h"

namespace gorvane {
namespace {

using gameserver::ApiResponseException;
using gameserver::ErrorKind;
using gameserver::embedded::FaultMode;
using gameserver::embedded::RpcContext;
using testing::AuthTest;
using testing::RecordingUIService;

class AuthenticationUpkeepTest : public AuthTest {
protected:
    // ASSERT_TRUE returns from this helper only. After a failed login the calling test is marked
    // as failed but still runs on.
    void LogIn() {
        Run(auth->LoginWithDeviceIdAsync("device-0001", "Mira"));
        ASSERT_TRUE(auth->IsLoggedIn());
    }

    // Counts the re-authentications started (each logs its start once).
    int Reauthentications() const {
        // The whole message has to match, so rewording that log line turns every count into 0: the
        // check that expects one re-authentication would fail, while the one that expects none
        // would go on passing.
        int count = 0;
        for (const auto& entry : logs.Entries())
            if (entry.message == "file: AuthenticationSystem:192  ReauthenticateAsync")
                ++count;
        return count;
    }
};

TEST_F(AuthenticationUpkeepTest, PlayersOnlineAndTheSocketCheck) {
    LogIn();
    // The server's own handler answers here, with one player logged in. Registering the same id
    // again replaces it, so the next call gives the fixed 17.
    EXPECT_EQ(Run(auth->UsersOnlineStatusCountRpc()), "1");
    server->RegisterRpc(
        "getUsersCountOnlineStatusRpc",
        [](const RpcContext&, const std::string&) -> std::optional<std::string> { return "17"; });
    EXPECT_EQ(Run(auth->UsersOnlineStatusCountRpc()), "17");

    // An exchange that fails otherwise than at the transport starts no re-authentication.
    server->RegisterRpc("getUsersCountOnlineStatusRpc",
                        [](const RpcContext&, const std::string&) -> std::optional<std::string> {
                            throw ApiResponseException(ErrorKind::Internal, "count failed");
                        });
    // Neither call lets the handler's exception out: the check completes, and the count comes back
    // as an empty string with the cause in the log.
    Run(auth->CheckSocketStatus());
    EXPECT_EQ(Run(auth->UsersOnlineStatusCountRpc()), "");
    EXPECT_TRUE(logs.Contains("file: AuthenticationSystem:549  ex: count failed"));
    EXPECT_EQ(Reauthentications(), 0);

    // A dead socket: the check completes and starts exactly one re-authentication, which
    // connects the same socket again.
    auto socket = auth->FetchUserSocket();
    // The socket learns of the disconnection some time later. Without the wait on the next line
    // the check could still meet a connected socket and start nothing.
    server->DisconnectUser(auth->FetchUserSession()->UserId());
    Settle([&] { return !socket->IsConnected(); });
    auto check = auth->CheckSocketStatus();
    Run(check);
    EXPECT_TRUE(logs.Contains("SOCKET EXCEPTION TRY RECONNECTION"));
    // The completed check does not mean the re-authentication has finished, so the connection is
    // awaited separately.
    Settle([&] { return socket->IsConnected(); });
    EXPECT_EQ(Reauthentications(), 1);
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_EQ(auth->FetchUserSocket(), socket) << "no new socket";
    EXPECT_EQ(logins.size(), 1u) << "no new login";
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(AuthenticationUpkeepTest, ExpiredSessionIsRenewedWithTheRefreshToken) {
    LogIn();
    auto socket = auth->FetchUserSocket();
    const std::string oldToken = auth->FetchUserSession()->AuthToken();
    server->DisconnectUser(auth->FetchUserSession()->UserId());
    Settle([&] { return !socket->IsConnected(); });
    // Three hours are 10,800 seconds: the auth token has expired, but the refresh token is still
    // accepted. The next test moves the clock by eight days to get past both.
    clock.AdvanceSeconds(3 * 60 * 60);  // past the auth token's lifetime
    ASSERT_TRUE(auth->FetchUserSession()->IsExpired());

    Run(auth->ReauthenticateAsync());
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_FALSE(auth->FetchUserSession()->IsExpired());
    EXPECT_NE(auth->FetchUserSession()->AuthToken(), oldToken);
    // The stored token has to follow the session's token; otherwise a later reader of
    // SessionTokens would get the expired one.
    EXPECT_EQ(SessionTokens::AuthToken(), auth->FetchUserSession()->AuthToken());
    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(AuthenticationUpkeepTest, ReauthenticationFailures) {
    LogIn();
    auto socket = auth->FetchUserSocket();
    const std::string userId = auth->FetchUserSession()->UserId();

    // The refresh token has expired too: the server refuses it.
    server->DisconnectUser(userId);
    Settle([&] { return !socket->IsConnected(); });
    clock.AdvanceSeconds(8 * 24 * 60 * 60);
    // The refusal does not end the call. It is reported once as a login error and once as a
    // popover, and then the connect is tried with the expired session and fails too.
    Run(auth->ReauthenticateAsync());
    EXPECT_EQ(loginErrors, std::vector<std::string>{"Auth token has already expired"});
    EXPECT_EQ(popovers, std::vector<std::string>{"Auth token has already expired"});
    EXPECT_FALSE(socket->IsConnected()) << "the server refuses the expired session";
    EXPECT_TRUE(logs.Contains("ReauthenticateAsync connect failed"));
    EXPECT_FALSE(auth->IsLoggedIn());

    // No stored auth token: "Invalid token", and the connect is still tried.
    loginErrors.clear();
    // Emptying the log keeps the first attempt's "connect failed" entry from satisfying the check
    // below.
    logs.Clear();
    prefs::SecureStore::Instance()->DeleteKey("server.authToken");
    Run(auth->ReauthenticateAsync());
    EXPECT_EQ(loginErrors, std::vector<std::string>{"Invalid token"});
    EXPECT_TRUE(logs.Contains("ReauthenticateAsync connect failed"));
}

TEST_F(AuthenticationUpkeepTest, ReconnectWithInternetLogsOutAndReturnsToTheLoginScreen) {
    auto ui = std::make_shared<RecordingUIService>();
    locator().Register<IUIService>(ui);
    auto loginScreen = std::make_shared<ScreenData>();
    loginScreen->_sceneName = "Login";
    auth->SetLoginScreenData(loginScreen);
    LogIn();
    auto socket = auth->FetchUserSocket();

    bool closedAtLogout = false;
    // 99 is a count the UI service does not reach here, so a listener that never ran fails the
    // later comparison with 0.
    std::size_t opensAtLogout = 99;
    // The state is sampled inside the event, because afterwards the order can no longer be told:
    // by then the socket is gone and the login screen has opened.
    listeners.Add<AfterLogoutEvent>([&](const AfterLogoutEvent&) {
        closedAtLogout = !socket->IsConnected();
        opensAtLogout = ui->calls.size();
    });
    bus().Invoke(ReconnectEvent{});
    // Opening the screen is the last step of a reconnect, so once a call is recorded the logout
    // before it can be checked as well.
    Settle([&] { return !ui->calls.empty(); });

    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(closedAtLogout);
    EXPECT_EQ(opensAtLogout, 0u) << "the login screen opens after every service disposed";
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_EQ(auth->FetchUserSession(), nullptr);
    EXPECT_EQ(auth->FetchUserSocket(), nullptr);
    EXPECT_EQ(server->OnlineUserCount(), 0);
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(ui->calls[0].screenSpec.Data, loginScreen);
    EXPECT_FALSE(ui->calls[0].screenSpec.IsAdditive);
    EXPECT_TRUE(ui->calls[0].showLoadingScreen);
    EXPECT_EQ(ui->calls[0].loadingType, LoadingType::Splash);
    // The optional has to hold false; an empty optional would not compare equal.
    EXPECT_EQ(ui->calls[0].doubleScene, std::optional<bool>(false));

    // The player signs in again; a later request is heard again (one listener).
    LogIn();
    EXPECT_EQ(logins.size(), 2u);
    // A second request shows that the service outlived its own logout. A lost listener would leave
    // the calls at 1, and a doubled one would show in the logout and listener counts.
    bus().Invoke(ReconnectEvent{});
    Settle([&] { return ui->calls.size() == 2; });
    EXPECT_EQ(logouts, 2);
    EXPECT_EQ(bus().ListenerCount<ReconnectEvent>(), 1u);
}

TEST_F(AuthenticationUpkeepTest, ReconnectFallsBackToTheBootstrappersFirstScreen) {
    auto ui = std::make_shared<RecordingUIService>();
    locator().Register<IUIService>(ui);
    auto first = std::make_shared<ScreenData>();
    auto bootstrapper = engine::GameObject::Create("Bootstrapper");
    // SetLoginScreenData is not called in this test, so the service takes the screen from the
    // BootstrapperSystem component instead.
    bootstrapper->AddComponent<BootstrapperSystem>()->_firstScreenData = first;
    LogIn();

    bus().Invoke(ReconnectEvent{});
    Settle([&] { return !ui->calls.empty(); });
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(ui->calls[0].screenSpec.Data, first);
}

TEST_F(AuthenticationUpkeepTest, ReconnectWithoutInternetLeavesTheLoginAlone) {
    LogIn();
    auto socket = auth->FetchUserSocket();
    auto session = auth->FetchUserSession();
    // The network goes only after the login, which needs the server. The embedded server itself
    // stays up, so the socket can be expected to remain connected.
    device::SetInternetReachability(device::NetworkReachability::NotReachable);
    bus().Invoke(ReconnectEvent{});
    // An absent logout gives nothing to wait for, so a fixed number of steps gives an unwanted one
    // time to appear.
    Step(5);
    EXPECT_EQ(logouts, 0);
    EXPECT_EQ(auth->FetchUserSocket(), socket);
    EXPECT_EQ(auth->FetchUserSession(), session);
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_EQ(popovers,
              std::vector<std::string>{"Please, check your internet connection and try again!"});
    EXPECT_EQ(loginErrors, popovers);
}

TEST_F(AuthenticationUpkeepTest, LogoutOfADeadSocketStillLogsOut) {
    LogIn();
    auto socket = auth->FetchUserSocket();
    // This fault both drops the socket and leaves the server unable to answer the logout, which
    // still has to complete and clear the session.
    server->SetFaults(FaultMode{.Unreachable = true});
    Settle([&] { return !socket->IsConnected(); });
    Run(auth->Logout());
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(auth->FetchUserSession(), nullptr);
    EXPECT_NE(auth->FetchApiAccount(), nullptr) << "the account stays";
    EXPECT_NE(SessionTokens::AuthToken(), "") << "the stored tokens stay";

    // With nothing to close, a logout still announces itself.
    Run(auth->Logout());
    EXPECT_EQ(logouts, 2);
}

TEST_F(AuthenticationUpkeepTest, ASocketErrorIsReportedFromTheMainThread) {
    LogIn();
    // A default-constructed id stands for no thread, so the comparison below also fails if the
    // popover is never raised.
    std::thread::id raisedOn;
    listeners.Add<SimplePopoverEvent>(
        [&](const SimplePopoverEvent&) { raisedOn = std::this_thread::get_id(); });
    // The socket's notices come from its receive thread.
    std::thread receiver([&] {
        auth->FetchUserSocket()->ReceivedError().Invoke(gameserver::SocketError{"stream broke"});
    });
    // Joining first means the notice has been fully delivered before the empty list is checked,
    // with no race on popovers.
    receiver.join();
    EXPECT_TRUE(popovers.empty()) << "nothing raised from the receive thread";
    // The notice waits for the main thread's next step, which raises it there.
    Step();
    EXPECT_EQ(popovers, std::vector<std::string>{"stream broke"});
    EXPECT_EQ(loginErrors, popovers);
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
    EXPECT_TRUE(logs.Contains("file: AuthenticationSystem:333  exception.Message: stream broke"));
}

TEST_F(AuthenticationUpkeepTest, ErrorLogsWalletLinkAndVersionCheck) {
    LogIn();
    // A non-empty result means the upload was stored; a failed one gives an empty string, as the
    // test with the unreachable server shows.
    EXPECT_NE(Run(auth->SaveErrorLogsAsync("The catalogue failed to load")), "");
    ASSERT_EQ(rpcs->ErrorLogs().size(), 1u);
    EXPECT_EQ(rpcs->ErrorLogs()[0].Description, "The catalogue failed to load");
    EXPECT_EQ(rpcs->ErrorLogs()[0].UserId, auth->FetchUserSession()->UserId());

    const std::string linked = Run(auth->LinkWallet("0xAbC123"));
    // The reply comes back as a string passed through json::ToJson, not as the bare object text.
    EXPECT_EQ(linked, json::ToJson(std::string(R"({"address":"0xAbC123","success":true})")));
    const auto account = server->FindAccount(auth->FetchUserSession()->UserId());
    EXPECT_NE(account->User.Metadata.find(R"("walletAddress":"0xAbC123")"), std::string::npos);

    struct Case {
        const char* application;
        const char* server;
        bool matches;
    };
    // Only the first two parts have to agree: 1.4.2 matches 1.4.0 despite the different third
    // part, 1.5.0 differs in the second and 2.4.0 in the first. A lone "1" has no second part and
    // does not match.
    for (const Case& c : {Case{"1.4.2", "1.4.0", true}, Case{"1.5.0", "1.4.0", false},
                          Case{"2.4.0", "1.4.0", false}, Case{"1", "1.4.0", false}}) {
        SCOPED_TRACE(std::string(c.application) + " against " + c.server);
        device::OverrideApplicationVersion(c.application);
        const std::string version = c.server;
        server->RegisterRpc(
            "getServerVersionRpc", [version](const RpcContext&, const std::string&) {
                return std::optional<std::string>(R"({"success":true,"response":")" + version +
                                                  R"("})");
            });
        EXPECT_EQ(Run(auth->CheckClientVersionAsync()), c.matches);
    }
    // A JSON null in place of the answer object counts as no match and is not reported as a login
    // error.
    server->RegisterRpc("getServerVersionRpc", [](const RpcContext&, const std::string&) {
        return std::optional<std::string>("null");
    });
    EXPECT_FALSE(Run(auth->CheckClientVersionAsync()));
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(AuthenticationUpkeepTest, SessionCallsFailQuietlyWhenTheServerIsGone) {
    LogIn();
    // The same transport failure is treated in two ways: the upload gives an empty string and
    // stays silent, while the version check gives false and raises one popover.
    server->SetFaults(FaultMode{.Unreachable = true});
    EXPECT_EQ(Run(auth->SaveErrorLogsAsync("lost")), "");
    EXPECT_TRUE(popovers.empty()) << "error-log uploads never reach the player";
    EXPECT_FALSE(Run(auth->CheckClientVersionAsync()));
    EXPECT_EQ(popovers.size(), 1u) << "a failed version check is reported";
}

TEST_F(AuthenticationUpkeepTest, DisposeReleasesTheLocksAndTheListener) {
    // No login is needed, since the listener is already connected once the service has been set
    // up.
    EXPECT_EQ(bus().ListenerCount<ReconnectEvent>(), 1u);
    auth->Dispose();
    EXPECT_EQ(bus().ListenerCount<ReconnectEvent>(), 0u);
    EXPECT_FALSE(bus().IsLocked<AfterLoginEvent>());
    EXPECT_FALSE(bus().IsLocked<AfterLogoutEvent>());
    EXPECT_EQ(locator().Get<IAuthenticationService>(), nullptr);
}

}  // namespace
}  // namespace gorvane
