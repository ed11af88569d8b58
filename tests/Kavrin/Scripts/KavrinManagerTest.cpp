#include <gtest/gtest.h>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/UI/Label.h"
#include "tests/Kavrin/Scripts/KavrinTestSupport.h"

namespace gorvane::kavrin {
namespace {

using namespace std::chrono_literals;
using testing::KavrinWorldTest;
using testing::TestLogoutEvent;

// Tests write and inspect sign-in data through the shared instance, under the manager's own keys.
std::shared_ptr<prefs::SecureStore> Store() {
    return prefs::SecureStore::Instance();
}

class KavrinManagerTest : public KavrinWorldTest {
protected:
    // Signs the manager in from stored credentials whose token expires in `expiresIn`.
    std::shared_ptr<KavrinManager> StartSignedIn(std::chrono::seconds expiresIn = 3600s) {
        // Kept in a member so that a test can later compare the tokens in use with those the
        // session began with. A negative duration gives a token that has already expired.
        stored = standIn.IssueCredentialsJson(expiresIn);
        // Has to come before Initialize, which looks for stored credentials.
        Store()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS, stored);
        auto manager = MakeManager();
        manager->Initialize();
        return manager;
    }
    std::string stored;
};

TEST_F(KavrinManagerTest, ConfigurationIsCheckedInOrder) {
    struct Case {
        std::string url;
        std::string apiKey;
        LoginBehavior mode;
        std::string clientId;
        std::string scheme;
        bool allowLoopbackHttp;
        std::string reason;  // empty: valid
    };
    // The checks stop at the first failure, in the order URL, key, client id, scheme. The row with
    // both client id and scheme empty shows this, as it reports the client id. The last row shows
    // that SLIDEOUT needs neither of them.
    const Case cases[] = {
        {"https://api.example", "k", LoginBehavior::POPUP, "c", "s", false, ""},
        {"", "k", LoginBehavior::POPUP, "c", "s", false, "Kavrin Api URL is required"},
        {"ftp://api.example", "k", LoginBehavior::POPUP, "c", "s", false, "Kavrin Api URL invalid"},
        {"/relative/path", "k", LoginBehavior::POPUP, "c", "s", false, "Kavrin Api URL invalid"},
        // Plain http only for a loopback host, and only when allowed.
        {"http://api.example", "k", LoginBehavior::POPUP, "c", "s", true, "Kavrin Api URL invalid"},
        {"http://127.0.0.1:9", "k", LoginBehavior::POPUP, "c", "s", false,
         "Kavrin Api URL invalid"},
        {"http://127.0.0.1:9", "k", LoginBehavior::POPUP, "c", "s", true, ""},
        {"https://api.example", "", LoginBehavior::POPUP, "c", "s", false, "Api Key is required"},
        {"https://api.example", "k", LoginBehavior::POPUP, "", "", false, "Client Id is required"},
        {"https://api.example", "k", LoginBehavior::POPUP, "c", "", false, "Scheme is required"},
        {"https://api.example", "k", LoginBehavior::SLIDEOUT, "", "", false, ""},
    };
    // One manager serves all cases, so each case sets every field it depends on.
    auto manager = MakeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " / " + c.reason);
        manager->_kavrinApiUrl = c.url;
        manager->_apiKey = c.apiKey;
        manager->_loginMode = c.mode;
        manager->_clientId = c.clientId;
        manager->_scheme = c.scheme;
        manager->_allowLoopbackHttp = c.allowLoopbackHttp;
        if (c.reason.empty()) {
            EXPECT_NO_THROW(manager->ValidateConfiguration());
            continue;
        }
        // Caught by hand and not with a throw macro, because the message has to be compared too.
        try {
            manager->ValidateConfiguration();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "KavrinSDK: Invalid Configuration. " + c.reason);
        }
    }
    // EDITOR outside a development-editor run.
    manager->_environment = Environment::EDITOR;
    EXPECT_THROW(manager->ValidateConfiguration(), std::invalid_argument);
    // Checking a configuration does not make a manager the shared instance.
    EXPECT_FALSE(KavrinManager::Instance());
}

TEST_F(KavrinManagerTest, StoredSignInIsRestoredAndTheFourFetchesLoadTheData) {
    // The listeners, here and just below, are in place before the manager starts, because the
    // login and load events are already counted right after Initialize.
    Listen();
    std::vector<std::string> logins;
    int loads = 0;
    bus().Keep(bus().Connect<KavrinLoginEvent>(
        [&](const KavrinLoginEvent& e) { logins.push_back(e.Credentials.Str()); }));
    bus().Keep(bus().Connect<KavrinLoadCredentialsEvent>(
        [&](const KavrinLoadCredentialsEvent&) { ++loads; }));

    auto manager = StartSignedIn();
    EXPECT_EQ(KavrinManager::Instance(), manager);
    EXPECT_TRUE(manager->IsAuthenticated());
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(logins.size(), 1u);
    // The login event carries the credentials as JSON text, so they are parsed before the tokens
    // are compared.
    const auto sent = ReadJson<Credentials>(logins[0]);
    EXPECT_EQ(sent.access_token, ReadJson<Credentials>(stored).access_token);

    // Default headers in order, then the bearer token.
    std::vector<std::string> names;
    for (const auto& header : manager->Headers()) {
        names.push_back(header.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x-api-key", "kavrin-source", "kavrin-client-id",
                                               "Authorization"}));
    EXPECT_EQ(*manager->Headers().Get("Authorization"), "Bearer " + sent.access_token.Str());

    // Waits for the user, wallets, balances and NFTs together; the checks below depend on all four
    // having arrived.
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    ASSERT_TRUE(manager->User);
    EXPECT_EQ(manager->User->name, "Stand-in Player");
    ASSERT_EQ(manager->Wallets.size(), 2u);
    EXPECT_EQ(manager->Wallets[0].type, WalletType::SMARTWALLET);
    EXPECT_EQ(manager->Wallets[1].chains[0], SupportedChains::SOLANA);
    ASSERT_EQ(manager->Balances.size(), 2u);
    // Compared as text because 250 followed by 18 zeros does not fit into 64 bits.
    EXPECT_EQ(manager->Balances[0].amount.ToString(), "250000000000000000000");
    EXPECT_EQ(manager->TotalBalance.ToString(), "1234560000");
    ASSERT_EQ(manager->Nfts.size(), 1u);
    EXPECT_EQ(manager->Nfts[0].name, "Chickn #1");
    EXPECT_TRUE(logs.Contains(log::Level::Info, "KavrinSDK: User authenticated."));
    EXPECT_TRUE(logs.Contains(log::Level::Info, "KavrinSDK: Wallet loaded: 0x5a11e7"));
    EXPECT_TRUE(logs.Contains(log::Level::Info, "KavrinSDK: NFT loaded: Chickn #1"));
    // The log now covers sign-in and all fetches, so this shows that neither token was written at
    // any step.
    EXPECT_FALSE(logs.Contains(sent.access_token.Str()));
    EXPECT_FALSE(logs.Contains(sent.refresh_token.Str()));

    // Only the first balances request of the process asks for a refreshed cache.
    tasks::Task<json::List<Balance>> again = manager->FetchUserBalances();
    ASSERT_TRUE(RunRealUntil([&] { return again.IsCompleted(); }));
    // The first query is the one sent by the sign-in, the second the explicit call above.
    EXPECT_EQ(standIn.Queries("/getFundsAvailable"),
              (std::vector<std::string>{"refreshCache=true", "refreshCache=false"}));
}

TEST_F(KavrinManagerTest, AnExpiredTokenIsRefreshedBeforeTheCall) {
    // Listening starts only after this call, which is early enough because the answers come while
    // the wait below runs.
    auto manager = StartSignedIn(-60s);
    Listen();
    // Restored although expired: the fetches refresh it first.
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    EXPECT_TRUE(
        logs.Contains(log::Level::Info, "KavrinSDK: JWT Token is expired, attempting to refresh."));
    EXPECT_TRUE(manager->IsAuthenticated());
    const auto old = ReadJson<Credentials>(stored);
    // The stored text still has the old token, so a difference here proves that the refresh
    // replaced the one in use.
    EXPECT_NE(manager->CurrentCredentials()->access_token, old.access_token);
    EXPECT_EQ(*manager->Headers().Get("Authorization"),
              "Bearer " + manager->CurrentCredentials()->access_token.Str());
    // The form carries the stored refresh token and the client id; the store keeps the sign-in's
    // tokens.
    const auto requests = standIn.TokenRequests();
    // Guards the index in the next check.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], "grant_type=refresh_token&refresh_token=" + old.refresh_token.Str() +
                               "&client_id=" + standIn.options().clientId);
    EXPECT_EQ(ReadJson<Credentials>(Store()->GetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS))
                  .access_token,
              old.access_token);
}

TEST_F(KavrinManagerTest, ARefreshAnswerWithoutARefreshTokenKeepsTheOneHeld) {
    auto manager = StartSignedIn();
    Listen();
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    // The token every later refresh must still send, since no answer will bring a new one.
    const json::Text held = manager->CurrentCredentials()->refresh_token;

    standIn.OmitRefreshTokenInAnswers(true);
    // One round would only show that the token is still held. The second shows that the
    // credentials left by the first refresh can be refreshed again.
    for (int round = 0; round < 2; ++round) {
        // Works on a copy, so the credentials the manager holds do not change until they are
        // handed over.
        auto expired = std::make_shared<Credentials>(*manager->CurrentCredentials());
        expired->access_token = standIn.IssueAccessToken(1);
        // Puts the expired credentials in place as the current ones, so the check that follows has
        // something to refresh.
        manager->RefreshUserAuthentication(expired);
        tasks::Task<void> check = manager->CheckJwtExpiration();
        ASSERT_TRUE(RunRealUntil([&] { return check.IsCompleted(); }));
        // Would throw if the check had failed, which waiting for completion alone does not reveal.
        check.Result();
        EXPECT_TRUE(manager->IsAuthenticated());
        EXPECT_EQ(manager->CurrentCredentials()->refresh_token, held);
    }
    const auto requests = standIn.TokenRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Equal forms mean that the same refresh token was sent both times.
    EXPECT_EQ(requests[0], requests[1]);
}

TEST_F(KavrinManagerTest, ARefreshRefusedOrMalformedKeepsTheOldCredentials) {
    auto manager = StartSignedIn();
    Listen();
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    auto expired = std::make_shared<Credentials>(*manager->CurrentCredentials());
    expired->access_token = standIn.IssueAccessToken(1);
    // A refresh token the server never issued, so it refuses the request.
    expired->refresh_token = "unknown-refresh-token";
    manager->RefreshUserAuthentication(expired);

    // Refused: an error body without an access token.
    tasks::Task<void> check = manager->CheckJwtExpiration();
    ASSERT_TRUE(RunRealUntil([&] { return check.IsCompleted(); }));
    // A refused refresh is logged but not thrown, which is why the fetch below still goes out.
    EXPECT_NO_THROW(check.Result());
    EXPECT_TRUE(logs.Contains(log::Level::Error, "KavrinSDK: Error refreshing credentials"));
    // Compares pointers: the manager must hold the very object it was given, not a rebuilt copy.
    EXPECT_EQ(manager->CurrentCredentials(), expired);

    // The fetch goes on with the old token and fails to its caller, keeping the data.
    tasks::Task<json::List<Wallet>> wallets = manager->FetchUserWallets();
    ASSERT_TRUE(RunRealUntil([&] { return wallets.IsCompleted(); }));
    EXPECT_THROW(wallets.Result(), std::runtime_error);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Error fetching user wallets: HTTP/1.1 401"));
    // The two wallets loaded at sign-in survive the failed fetch.
    EXPECT_EQ(manager->Wallets.size(), 2u);
}

TEST_F(KavrinManagerTest, AServerErrorKeepsThePreviousData) {
    auto manager = StartSignedIn();
    Listen();
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    // Copying a list shares its items, so this copy can later show whether the manager still uses
    // the same storage.
    const auto walletsBefore = manager->Wallets;
    const auto nftsBefore = manager->Nfts;
    const auto userBefore = manager->User;

    // Each path fails for one request only. They are set after the sign-in's fetches, which would
    // otherwise use up the failures.
    standIn.FailNext("/user/wallets", 1);
    standIn.FailNext("/getNftsAvailable", 1);
    standIn.FailNext("/user", 1);
    tasks::Task<json::List<Wallet>> wallets = manager->FetchUserWallets();
    tasks::Task<std::optional<json::List<Nft>>> nfts = manager->FetchUserNfts();
    tasks::Task<std::shared_ptr<User>> user = manager->FetchUserInfo();
    // All three fetches were started before waiting, so they are under way together and one
    // failure must not disturb the others.
    ASSERT_TRUE(RunRealUntil(
        [&] { return wallets.IsCompleted() && nfts.IsCompleted() && user.IsCompleted(); }));
    EXPECT_THROW(wallets.Result(), std::runtime_error);
    EXPECT_THROW(user.Result(), std::runtime_error);
    EXPECT_EQ(nfts.Result(), std::nullopt);  // NFTs give none instead of failing
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Error fetching user wallets: HTTP/1.1 500"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Error fetching NFTs: HTTP/1.1 500"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Error fetching user info: HTTP/1.1 500"));
    // Equal addresses show that the wallet list was not replaced, not even by one with the same
    // content.
    EXPECT_EQ(manager->Wallets.Items().data(), walletsBefore.Items().data());
    EXPECT_EQ(manager->Wallets.size(), 2u);
    EXPECT_EQ(manager->Nfts.size(), nftsBefore.size());
    EXPECT_EQ(manager->User, userBefore);
    // The one announcement is from the sign-in; a failed fetch sends none.
    EXPECT_EQ(announced.wallets, 1);
}

TEST_F(KavrinManagerTest, AFailedFirstBalancesLoadAsksForARefreshedCacheAgain) {
    // Set before the sign-in, whose own balances fetch is the one meant to fail.
    standIn.FailNext("/getFundsAvailable", 1);
    auto manager = StartSignedIn();
    ASSERT_TRUE(RunRealUntil([&] { return standIn.RequestCount("/getFundsAvailable") == 1; }));
    // The request being counted does not mean its failure has been handled; the log line does, and
    // only then is the flag below meaningful.
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("Error fetching balances: "); }));
    // The wish for a refreshed cache is given up only after a load succeeds, so it still stands
    // after this failure.
    EXPECT_TRUE(manager->ForceRefreshCache());
    tasks::Task<json::List<Balance>> again = manager->FetchUserBalances();
    ASSERT_TRUE(RunRealUntil([&] { return again.IsCompleted(); }));
    EXPECT_EQ(again.Result().size(), 2u);
    EXPECT_EQ(standIn.Queries("/getFundsAvailable"),
              (std::vector<std::string>{"refreshCache=true", "refreshCache=true"}));
    // The successful load has now cleared it, and later requests would send false.
    EXPECT_FALSE(manager->ForceRefreshCache());
}

TEST_F(KavrinManagerTest, LogoutClearsTheSessionAndEmptiesTheListsInPlace) {
    auto manager = StartSignedIn();
    Listen();
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));
    // Shares its items with the manager's list, so it also becomes empty if the manager clears
    // that list instead of assigning a new one.
    const json::List<Wallet> held = manager->Wallets;
    // Gives the logout something to delete under this key, or the later check would pass without
    // proving anything.
    Store()->SetString(KavrinManager::LOCAL_STORAGE_STATE, "pending-state");

    // The results are checked straight away, without stepping, because listeners run within this
    // call.
    bus().Invoke(TestLogoutEvent{});
    EXPECT_FALSE(manager->IsAuthenticated());
    EXPECT_FALSE(manager->User);
    EXPECT_TRUE(held.empty());  // the same list object, now empty
    EXPECT_FALSE(manager->Headers().Has("Authorization"));
    // Only the bearer header goes; the three default headers remain for the next sign-in.
    EXPECT_EQ(manager->Headers().size(), 3u);
    EXPECT_FALSE(Store()->HasKey(KavrinManager::LOCAL_STORAGE_CREDENTIALS));
    EXPECT_FALSE(Store()->HasKey(KavrinManager::LOCAL_STORAGE_STATE));
    EXPECT_EQ(manager->TotalBalance.ToString(), "1234560000");  // kept
    // Reacting to this event does not make the manager announce a logout itself.
    EXPECT_EQ(announced.logout, 0);
}

TEST_F(KavrinManagerTest, ASecondManagerRemovesItselfAndLeavesTheFirstAsItWas) {
    auto first = StartSignedIn();
    auto second = MakeManager();
    // Removal happens during initialization, so the second manager is already destroyed when the
    // checks run.
    second->Initialize();
    EXPECT_TRUE(
        logs.Contains(log::Level::Warning,
                      "KavrinSDK: Two KavrinManager instances were found, removing this one."));
    EXPECT_TRUE(second->IsDestroyed());
    // The duplicate must neither take over the shared instance nor clear it as it goes.
    EXPECT_EQ(KavrinManager::Instance(), first);
    EXPECT_TRUE(first->IsAuthenticated());
    // Only the first one hears the logout.
    EXPECT_EQ(bus().ListenerCount<TestLogoutEvent>(), 1u);
}

TEST_F(KavrinManagerTest, DamagedOrEmptyStoredCredentialsLeaveTheManagerSignedOut) {
    // The first three give no usable record, while the last parses but has an empty access token.
    for (const char* text : {"", "{not json", "null", R"({"access_token":""})"}) {
        SCOPED_TRACE(text);
        Store()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS, text);
        auto manager = MakeManager();
        int errors = 0;
        // Subscribed before Initialize, since the error is counted as soon as that returns.
        services::Subscription heard =
            bus().Connect<KavrinErrorEvent>([&](const KavrinErrorEvent&) { ++errors; });
        EXPECT_NO_THROW(manager->Initialize());
        EXPECT_FALSE(manager->IsAuthenticated());
        // Only the record with the empty token raises an error event. The other texts leave the
        // manager signed out without one.
        EXPECT_EQ(errors, std::string(text).find("access_token") != std::string::npos ? 1 : 0);
        // Ends the subscription before the counter it refers to goes out of scope.
        heard.End();
        // Otherwise the next round's manager would meet this one and remove itself as a duplicate.
        engine::GameObject::Destroy(manager->gameObject());
    }
    // Across all four rounds nothing was fetched.
    EXPECT_EQ(standIn.RequestCount("/user"), 0u);
}

TEST_F(KavrinManagerTest, EditorEnvironmentReadsTheMockTexts) {
    // The EDITOR environment is valid only in an editor run, so this must be set before Initialize
    // checks it.
    engine().application().isEditor = true;
    auto mockObject = engine::GameObject::Create("Mock");
    auto mock = mockObject->AddComponent<MockApiDataFactory>();
    mock->UserJsonFile = R"({"data":{"name":"Mock Player"}})";
    mock->WalletsJsonFile = R"({"data":[]})";
    // The total is a text with blanks around it; they are ignored, and the result below is -5.
    mock->BalancesJsonFile = R"({"data":{"total":" -5 ","balances":[]}})";
    mock->NftsJsonFile = R"({"data":[{"name":"Mock NFT"}]})";
    Listen();

    auto manager = MakeManager();
    manager->_environment = Environment::EDITOR;
    manager->Initialize();  // no mock credentials: nothing is loaded
    EXPECT_FALSE(manager->CurrentCredentials());
    // Called by hand because without credentials the sign-in did not start any fetch.
    manager->FetchAllData();
    EXPECT_TRUE(announced.All());  // synchronously, without a request
    EXPECT_EQ(manager->User->name, "Mock Player");
    EXPECT_TRUE(manager->Wallets.empty());
    EXPECT_FALSE(logs.Contains("Wallet loaded"));
    EXPECT_EQ(manager->TotalBalance.ToString(), "-5");
    // Mock data needs no token, so the expiry check must not come into play.
    EXPECT_FALSE(logs.Contains("JWT Token is expired"));
    EXPECT_EQ(standIn.RequestCount("/user"), 0u);

    // An answer without data fails before anything is kept.
    EXPECT_THROW(manager->LoadUser(R"({"data":null})"), std::runtime_error);
    // The failed load above left the earlier user in place.
    EXPECT_EQ(manager->User->name, "Mock Player");
    // A total that is not a whole number fails after the balances were replaced.
    EXPECT_THROW(manager->LoadBalances(R"({"data":{"total":"1.5","balances":[{}]}})"),
                 std::runtime_error);
    // The one entry is from the failing answer, as the mock list before it was empty.
    EXPECT_EQ(manager->Balances.size(), 1u);
    // The failed load stopped before its announcement, so the count is still that of the mock
    // load.
    EXPECT_EQ(announced.balances, 1);
}

TEST_F(KavrinManagerTest, LoggerHonoursTheSwitchAndTheLabel) {
    auto label = engine::GameObject::Create("Debug")->AddComponent<ui::Label>();
    // The switch is off, but a label is attached, so both outputs can be checked for each call.
    KavrinLogger quiet(false, label);
    quiet.Log("hidden");
    EXPECT_FALSE(logs.Contains("hidden"));
    EXPECT_EQ(label->text(), "");
    // Errors ignore the switch. The log line gets the prefix, while the label shows the bare
    // message.
    quiet.LogError("shown");
    EXPECT_TRUE(logs.Contains(log::Level::Error, "KavrinSDK: shown"));
    EXPECT_EQ(label->text(), "shown");
}

}  // namespace
}  // namespace gorvane::kavrin
