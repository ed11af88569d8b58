/*
 * Runs the sign-in paths against the embedded server and checks what each leaves behind: session,
 * socket, stored tokens, events and log text. A test prepares accounts, faults or settings, starts
 * a login, steps frames until the task ends and then compares the recorded events with the state
 * of the service. Failures come in two kinds: some complete the task and raise error events,
 * others fault the task and raise none. Which kind applies depends on the login method and on how
 * far the login got, so the tests check both the task and the recorders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Backend/Auth/SessionTokens.h"
#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/CustomAuthCredentials.h"
#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Server/DefaultEmbeddedServer.h"
#include "tests/Backend/Systems/AuthTestSupport.h"

namespace gorvane {
namespace {

using gameserver::embedded::FaultMode;
using testing::AuthTest;

// An OAuth id token of the wallet service for `subject` (signature not checked here).
std::string IdTokenFor(const std::string& subject) {
    // The subject is pasted in unescaped, so pass plain text without quotes or backslashes.
    const std::string claims = R"({"sub":")" + subject + R"(","iss":"wallet"})";
    // The length macro counts the terminating zero that the encoder writes, so the buffer is
    // longer than the text.
    std::string encoded(
        sodium_base64_ENCODED_LEN(claims.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(claims.data()), claims.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // Cuts the terminating zero off. Left in, it would sit inside the token, just before the
    // second dot.
    encoded.resize(std::strlen(encoded.c_str()));
    // Three parts joined by dots, as in a JWT. Only the middle one varies, so equal subjects give
    // equal id tokens.
    return "eyJhbGciOiJSUzI1NiJ9." + encoded + ".c2lnbmF0dXJl";
}

// Two calls with the same subject and different `access` stand for one user whose tokens were
// renewed: access and refresh tokens differ ("access-one" gives "wallet-refresh-access-one"), the
// id token stays the same.
KavrinCredentials WalletCredentials(const std::string& subject, const std::string& access) {
    KavrinCredentials c;
    c.access_token = access;
    c.refresh_token = "wallet-refresh-" + access;
    c.id_token = IdTokenFor(subject);
    c.scope = "openid";
    c.expires_in = "3600";
    c.token_type = "Bearer";
    return c;
}

class AuthenticationSignInTest : public AuthTest {};

TEST_F(AuthenticationSignInTest, GuestLoginAnnouncesTheLoginOnceWithEverythingInPlace) {
    // Per-login services are created while the event is delivered: record what they see then.
    bool socketConnected = false;
    bool accountFetched = false;
    // Starts at a value the check below rejects, so a handler that never ran cannot pass as "0
    // entered before the event".
    std::size_t enteredBeforeEvent = 99;
    bool serviceRegisteredBeforeReturn = false;
    // Captures locals by reference, so a login may be announced only while this test body is
    // running.
    listeners.Add<AfterLoginEvent>([&](const AfterLoginEvent& e) {
        socketConnected = e.Socket && e.Socket->IsConnected();
        accountFetched = e.Account && !e.Account->User.Id.empty();
        enteredBeforeEvent = rpcs->EnteredOnline().size();
        locator().Register<gameserver::IClient>(e.Client);  // stands for a per-login service
    });

    auto login = auth->LoginWithDeviceIdAsync("device-0001", "Mira");
    // Attached before any frame is stepped, so it runs as the login completes. Finding the service
    // there proves that the event was delivered before the login's caller could continue.
    login.OnCompleted(
        [&] { serviceRegisteredBeforeReturn = locator().Get<gameserver::IClient>() != nullptr; });
    Run(login);

    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(socketConnected);
    EXPECT_TRUE(accountFetched);
    EXPECT_EQ(enteredBeforeEvent, 0u) << "raised before userEnterOnlineStatusRpc was sent";
    EXPECT_TRUE(serviceRegisteredBeforeReturn);
    EXPECT_TRUE(loginErrors.empty());

    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_EQ(logins[0].Session, auth->FetchUserSession());
    EXPECT_EQ(logins[0].Socket, auth->FetchUserSocket());
    EXPECT_EQ(auth->FetchApiAccount()->User.Username, "Mira");
    // Exactly one entry, for this user. Together with the count of 0 seen by the handler, it fixes
    // the order: event first, then the online RPC.
    EXPECT_EQ(rpcs->EnteredOnline(), std::vector<std::string>{auth->FetchUserSession()->UserId()});
    EXPECT_EQ(server->OnlineUserCount(), 1) << "presence set to Online";

    // The login variables travel with the session.
    const auto& vars = auth->FetchUserSession()->Vars();
    EXPECT_EQ(vars.at("DeviceOS"), device::OperatingSystem());
    EXPECT_EQ(vars.at("DeviceModel"), device::DeviceModel());
    EXPECT_EQ(vars.at("GameVersion"), device::ApplicationVersion());

    // The tokens are stored in the secure store.
    EXPECT_EQ(SessionTokens::AuthToken(), auth->FetchUserSession()->AuthToken());
    EXPECT_EQ(SessionTokens::RefreshToken(), auth->FetchUserSession()->RefreshToken());

    // Nobody else may announce a login.
    EXPECT_EQ(bus().Invoke(AfterLoginEvent{}), services::RaiseResult::RefusedLocked);
    EXPECT_EQ(bus().Invoke(AfterLogoutEvent{}), services::RaiseResult::RefusedLocked);
    // The refused events did not reach the listeners either, so the count has not moved.
    EXPECT_EQ(logins.size(), 1u);
}

TEST_F(AuthenticationSignInTest, EmailSignUpThenLogin) {
    // The last argument carries extra variables of the caller, which are sent along with the
    // default ones.
    const auto result = Run(auth->RegisterWithEmailAndPasswordAsync(
        "mira@example.com", "s3cret-passw0rd", "mira", {{"referral", "FRIEND42"}}));
    EXPECT_EQ(result, "success");
    EXPECT_FALSE(auth->IsLoggedIn()) << "a sign-up does not log in";
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(SessionTokens::AuthToken(), "");

    // The same credentials now sign in, which shows that the sign-up did create the account on the
    // server.
    Run(auth->LoginWithEmailAndPasswordAsync("mira@example.com", "s3cret-passw0rd"));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_EQ(auth->FetchApiAccount()->User.Username, "mira");
    EXPECT_EQ(auth->FetchApiAccount()->Email, "mira@example.com");
}

TEST_F(AuthenticationSignInTest, SignUpFailures) {
    // The helper's default user name is "mira", which is the name the second sign-up below
    // collides with.
    AddEmailUser("taken@example.com", "original-password");
    // Taken e-mail (with another password): the server's message, not "success".
    const auto taken = Run(auth->RegisterWithEmailAndPasswordAsync(
        "taken@example.com", "another-password", "newname", {}));
    EXPECT_EQ(taken, "Invalid credentials.");
    // Taken user name.
    const auto name = Run(
        auth->RegisterWithEmailAndPasswordAsync("fresh@example.com", "good-password", "mira", {}));
    EXPECT_EQ(name, "Username is already in use.");
    EXPECT_TRUE(loginErrors.empty()) << "a sign-up reports through its result only";
    EXPECT_FALSE(auth->IsLoggedIn());

    // A caller variable that repeats a default one fails before anything is sent.
    auto repeated = auth->RegisterWithEmailAndPasswordAsync("x@example.com", "good-password", "x",
                                                            {{"GameVersion", "9.9"}});
    // No frame has been stepped since the call, so the task must come back already finished: the
    // variables are checked before any request goes out.
    ASSERT_TRUE(repeated.IsCompleted());
    EXPECT_THROW(repeated.Result(), std::invalid_argument);
    // Confirms on the server's side that no account was made.
    EXPECT_FALSE(server->FindUserIdByUsername("x").has_value());
}

// Refused sign-ins complete without a session and report the server's message once.
TEST_F(AuthenticationSignInTest, RefusedSignInsAreReportedAndLeaveNoSession) {
    AddEmailUser("mira@example.com", "right-password");
    struct Case {
        const char* name;
        // A function and not a task, because calling it starts the login. That has to happen
        // inside the loop, one case at a time, after the recorders are cleared.
        std::function<tasks::Task<void>(AuthenticationSystem&)> login;
        const char* message;
    };
    const std::vector<Case> cases{
        {"wrong password",
         [](AuthenticationSystem& a) {
             return a.LoginWithEmailAndPasswordAsync("mira@example.com", "wrong-password");
         },
         "Invalid credentials."},
        {"unknown e-mail",
         [](AuthenticationSystem& a) {
             return a.LoginWithEmailAndPasswordAsync("nobody@example.com", "any-password");
         },
         "User account not found."},
        {"empty wallet token",
         [](AuthenticationSystem& a) { return a.LoginWithKavrinAsync("", ""); },
         "Custom ID is invalid."},
        {"wallet credentials without an access token",
         [](AuthenticationSystem& a) {
             // The prefix marks the text as wallet credentials, so the refusal is about the
             // credentials. The case before has no text at all and is refused for its custom id.
             return a.LoginWithKavrinAsync(R"(kavrin|{"access_token":""})", "");
         },
         "Invalid credentials."},
        {"empty device id",
         [](AuthenticationSystem& a) { return a.LoginWithDeviceIdAsync("", "Mira"); },
         "Device ID is invalid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the comparisons below demand exactly one message from
        // this login.
        loginErrors.clear();
        popovers.clear();
        // Run would rethrow a failure, so getting past this line shows that a refused login
        // completes normally.
        Run(c.login(*auth));
        EXPECT_EQ(loginErrors, std::vector<std::string>{c.message});
        EXPECT_EQ(popovers, std::vector<std::string>{c.message});
        EXPECT_FALSE(auth->IsLoggedIn());
        EXPECT_EQ(auth->FetchUserSession(), nullptr);
        EXPECT_TRUE(logins.empty());
        EXPECT_EQ(SessionTokens::AuthToken(), "") << "no tokens written";
        EXPECT_TRUE(logs.Contains(std::string("file: AuthenticationSystem:427  errorMessage: ") +
                                  c.message));
    }
    EXPECT_TRUE(logs.Contains("file: AuthenticationSystem:167  exception: Invalid credentials."));
}

TEST_F(AuthenticationSignInTest, UnreachableServer) {
    AddEmailUser("mira@example.com", "right-password");
    // The account exists and the password used below is right, so only the unreachable server can
    // make these logins fail.
    server->SetFaults(FaultMode{.Unreachable = true});

    // The guest and custom logins report every failure and complete without a session...
    Run(auth->LoginWithDeviceIdAsync("device-0001", "Mira"));
    EXPECT_EQ(loginErrors.size(), 1u);
    EXPECT_EQ(popovers.size(), 1u);
    EXPECT_FALSE(auth->IsLoggedIn());

    // ...while the e-mail login fails with the transport failure and reports nothing.
    loginErrors.clear();
    auto email = auth->LoginWithEmailAndPasswordAsync("mira@example.com", "right-password");
    // Settle is used in place of Run, which would throw the failure here before the faulted state
    // could be checked.
    Settle([&] { return email.IsCompleted(); });
    ASSERT_TRUE(email.IsFaulted());
    EXPECT_THROW(email.Result(), gameserver::TransportException);
    EXPECT_TRUE(loginErrors.empty());
    EXPECT_TRUE(logins.empty());
}

TEST_F(AuthenticationSignInTest, SocketConnectTimeoutFailsTheLoginAndKeepsNothing) {
    // Set before the login starts, so that the socket is already going to hang when the login
    // reaches it.
    server->SetFaults(FaultMode{.HangSocketConnect = true});
    auto login = auth->LoginWithDeviceIdAsync("device-0001", "Mira");

    // Nothing gives up before the 30 seconds have passed on the frame clock.
    StepSeconds(29.0, 0.5f);
    EXPECT_FALSE(login.IsCompleted());
    // The steps bracket the limit: still pending at 29 seconds, finished at 31. Large frames of
    // half a second keep the number of steps low.
    StepSeconds(2.0, 0.5f);
    ASSERT_TRUE(login.IsCompleted());
    EXPECT_THROW(login.Result(), gameserver::SocketException);

    EXPECT_TRUE(logins.empty());
    EXPECT_TRUE(loginErrors.empty()) << "a failure after authentication is not reported";
    // Authentication had succeeded by then, but its session is not kept: a login either has
    // session and socket or has neither.
    EXPECT_EQ(auth->FetchUserSession(), nullptr);
    EXPECT_EQ(auth->FetchUserSocket(), nullptr);
    EXPECT_EQ(SessionTokens::AuthToken(), "");
}

TEST_F(AuthenticationSignInTest, WalletAndCarvLoginsKeyTheAccountByTheTokenSubject) {
    const KavrinCredentials first = WalletCredentials("wallet-user-7", "access-one");
    const KavrinCredentials rotated = WalletCredentials("wallet-user-7", "access-two");

    // Web-view form, then the wallet client's event form with fresh tokens: the same account.
    Run(auth->LoginWithKavrinAsync(AuthenticationSystem::KavrinPrefix + json::ToJson(first), ""));
    ASSERT_TRUE(auth->IsLoggedIn());
    const std::string walletUser = auth->FetchUserSession()->UserId();
    // The account key is the provider's name, a colon and the `sub` claim of the id token. Access
    // tokens play no part in it, which is why renewed tokens below lead to the same user.
    EXPECT_EQ(auth->FetchApiAccount()->CustomId, "kavrin:wallet-user-7")
        << "the account keeps no token";
    Run(auth->LoginWithKavrinAsync(json::ToJson(rotated), "ignored"));
    EXPECT_EQ(auth->FetchUserSession()->UserId(), walletUser);

    // Carv: the event's CustomAuthCredentials form, prefixed by the service.
    CustomAuthCredentials custom;
    // The Carv tokens travel one level down, inside a record whose authType names the kind of
    // credentials it carries.
    custom.authType = CustomAuthCredentials::CarvAuthType;
    CarvCredentials carv;
    carv.access_token = "carv-access";
    carv.id_token = IdTokenFor("carv-user-3");
    carv.code = "code-1";
    custom.carvCredentials = carv;
    Run(auth->LoginWithCarvLoginAsync(json::ToJson(custom), ""));
    ASSERT_TRUE(auth->IsLoggedIn());
    EXPECT_EQ(auth->FetchApiAccount()->CustomId, "carv:carv-user-3");
    // The provider's name is part of the key, so even equal subjects from the two providers would
    // be separate accounts.
    EXPECT_NE(auth->FetchUserSession()->UserId(), walletUser);
    // Three logins with no logout between them, each announced once.
    EXPECT_EQ(logins.size(), 3u);
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(AuthenticationSignInTest, ALaterLoginReplacesTheSessionAndClosesTheOldSocket) {
    Run(auth->LoginWithDeviceIdAsync("device-0001", "Mira"));
    // Holding the old socket and session keeps both alive, so a new object cannot reuse their
    // address and the pointer comparisons below mean something.
    auto firstSocket = auth->FetchUserSocket();
    auto firstSession = auth->FetchUserSession();

    Run(auth->LoginWithDeviceIdAsync("device-0002", "Tova"));
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_NE(auth->FetchUserSession(), firstSession);
    EXPECT_NE(auth->FetchUserSocket(), firstSocket);
    EXPECT_FALSE(firstSocket->IsConnected());
    EXPECT_TRUE(auth->IsLoggedIn());
    // One connection for two logins: the first socket is closed on the server's side too, not just
    // forgotten by the client.
    EXPECT_EQ(server->ConnectionCount(), 1u);
    EXPECT_EQ(logouts, 0) << "a replaced login is not a logout";
}

TEST_F(AuthenticationSignInTest, TheClientIsRebuiltOnlyWhenTheServerSettingsChange) {
    auth->EnsureClientAssigned();
    auto client = auth->FetchUserClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Scheme(), "http");
    EXPECT_EQ(client->Host(), "127.0.0.1");
    EXPECT_EQ(client->Port(), 7350);

    // Compared by pointer: the second call must hand back the very same client, not an equal one.
    auth->EnsureClientAssigned();
    EXPECT_EQ(auth->FetchUserClient(), client) << "unchanged settings keep the client";

    // The login screen's selector changes the shared instance.
    settings->SetHostType(ServerSettings::HostType::Staging);
    // Changing the settings does not touch the client by itself. The difference is noticed at the
    // next call, which then builds a new client.
    auth->EnsureClientAssigned();
    ASSERT_NE(auth->FetchUserClient(), client);
    EXPECT_EQ(auth->FetchUserClient()->Scheme(), "https");
    EXPECT_EQ(auth->FetchUserClient()->Host(), "staging.test");
}

TEST_F(AuthenticationSignInTest, WithoutAChosenTransportTheSampleWorldServes) {
    // With no factory set, a service falls back to the default embedded server, the same one
    // fetched on the next line.
    AuthenticationSystem::SetTransportFactory(nullptr);
    auto world = DefaultEmbeddedServer();
    ASSERT_NE(world, nullptr);
    auth->Dispose();
    // The sample world has its own key, so the fixture's settings are replaced by ones that carry
    // it. This comes before the new service is provided.
    settings = MakeSettings(ServerSettings::HostType::Local, world->ServerKey());
    data::SettingsRegistry::Shared().Register(settings);
    auto service = AuthenticationSystem::Provide();

    auto login = service->LoginWithEmailAndPasswordAsync("player@example.com", "sample-password");
    // Settle would wait for the fixture's own server. The deliveries here come from `world`, so
    // the wait is written out.
    ASSERT_TRUE(RunUntil([&] {
        world->WaitForDelivery();
        return login.IsCompleted();
    }));
    login.Result();
    // The recorders listen on the shared bus and not to one service, so they also see a login made
    // by this second one.
    EXPECT_EQ(logins.size(), 1u);
    EXPECT_TRUE(service->IsLoggedIn());
    EXPECT_EQ(service->FetchApiAccount()->User.Username, "player");
    // The logout is run to its end before disposal, so that the service is not torn down with the
    // request still under way.
    auto logout = service->Logout();
    RunUntil([&] {
        world->WaitForDelivery();
        return logout.IsCompleted();
    });
    service->Dispose();
}

TEST_F(AuthenticationSignInTest, MissingServerSettingsFailTheLogin) {
    // Registering null takes the settings away. The fixture's service is disposed of so that a new
    // one meets the empty registry.
    data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
    auth->Dispose();
    auto lonely = AuthenticationSystem::Provide();
    auto login = lonely->LoginWithDeviceIdAsync("device-0001", "Mira");
    Settle([&] { return login.IsCompleted(); });
    ASSERT_TRUE(login.IsFaulted());
    // Missing settings fault the task even for the guest login, which reports a server it cannot
    // reach as an event instead.
    EXPECT_THROW(login.Result(), std::logic_error);
    EXPECT_TRUE(logs.Contains("SERVER SETTINGS IS NULL"));
    EXPECT_TRUE(logs.Contains("CLIENT IS NULL"));
    lonely->Dispose();
}

TEST_F(AuthenticationSignInTest, IsLoggedInNeedsInternetReachability) {
    Run(auth->LoginWithDeviceIdAsync("device-0001", "Mira"));
    ASSERT_TRUE(auth->IsLoggedIn());
    // Only the reported reachability changes. Session and socket stay, so the answer turns true
    // again below without another login.
    device::SetInternetReachability(device::NetworkReachability::NotReachable);
    EXPECT_FALSE(auth->IsLoggedIn());
    device::SetInternetReachability(device::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(auth->IsLoggedIn());
}

TEST_F(AuthenticationSignInTest, SecretsNeverReachTheLogOrThePlainPreferences) {
    const std::string password = "pa55-word-never-logged";
    const KavrinCredentials wallet = WalletCredentials("wallet-user-9", "wallet-access-secret");

    Run(auth->RegisterWithEmailAndPasswordAsync("mira@example.com", password, "mira", {}));
    // The wrong password contains the right one, so the search for `password` also catches a leak
    // from this refused attempt.
    Run(auth->LoginWithEmailAndPasswordAsync("mira@example.com", "wrong-" + password));
    Run(auth->LoginWithEmailAndPasswordAsync("mira@example.com", password));
    ASSERT_TRUE(auth->IsLoggedIn());
    // Collected now because the wallet login below replaces the session, and with it both tokens.
    std::vector<std::string> secrets{password, testing::kServerKey,
                                     auth->FetchUserSession()->AuthToken(),
                                     auth->FetchUserSession()->RefreshToken()};
    Run(auth->LoginWithKavrinAsync(AuthenticationSystem::KavrinPrefix + json::ToJson(wallet), ""));
    ASSERT_TRUE(auth->IsLoggedIn());
    secrets.push_back(auth->FetchUserSession()->AuthToken());
    secrets.push_back(auth->FetchUserSession()->RefreshToken());
    secrets.push_back(wallet.access_token.Str());
    secrets.push_back(wallet.refresh_token.Str());
    secrets.push_back(wallet.id_token.Str());
    // Logging out before the log is copied brings the logout's own lines into the search.
    Run(auth->Logout());

    // Something was logged, but no secret.
    const std::string text = logs.Text();
    EXPECT_TRUE(logs.Contains("after authenticate finished"));
    // The preferences are read as raw file text, so a secret is found under whatever key it was
    // stored.
    std::ifstream in(prefs::Preferences::Instance()->File());
    std::stringstream plain;
    plain << in.rdbuf();
    for (const auto& secret : secrets) {
        // An empty string is found in every text, so an empty secret would fail the searches below
        // for the wrong reason.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(text.find(secret), std::string::npos) << "logged: " << secret;
        EXPECT_EQ(plain.str().find(secret), std::string::npos) << "in preferences: " << secret;
    }
    EXPECT_FALSE(prefs::Preferences::Instance()->HasKey("server.authToken"));
    EXPECT_FALSE(prefs::Preferences::Instance()->HasKey("server.refreshToken"));
    // The token's entry is in the secure store only, and it is still there after the logout above.
    EXPECT_TRUE(prefs::SecureStore::Instance()->HasKey("server.authToken"));
}

}  // namespace
}  // namespace gorvane
