#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kavrin/Plugins/KavrinRedirectHandler.h"
#include "Kavrin/Scripts/KavrinAmounts.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Kavrin/Scripts/KavrinUtils.h"
#include "Platform/Http/Http.h"
#include "Platform/Prefs/SecureStore.h"
#include "tests/Kavrin/Scripts/KavrinTestSupport.h"

namespace gorvane::kavrin {
namespace {

using testing::KavrinWorldTest;

// The manager keeps its state and credentials here too, so credentials written before Start() are
// what Initialize() finds.
std::shared_ptr<prefs::SecureStore> Store() {
    return prefs::SecureStore::Instance();
}

// Records the pages the client asks to open.
class RecordingBrowserTab : public BrowserTab {
public:
    // Nothing is really opened. Addresses are kept in the order they were asked for, so
    // urls.back() is the latest page.
    void LaunchUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

// The value of `name` in a page address (up to the next "&").
std::string Param(const std::string& url, const std::string& name) {
    // Takes the first place where the name is followed by "=", without looking at the character
    // before it, so the name must not be the tail of an earlier parameter's name. The value comes
    // back as written, with no percent-decoding.
    const std::size_t at = url.find(name + "=");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + name.size() + 1;
    // When no "&" follows, find gives npos and the count becomes a huge number, which substr cuts
    // at the end of the text. The Carv page ends in "&state=...", so its state is read this way,
    // while the wallet page has more parameters after it.
    return url.substr(start, url.find('&', start) - start);
}

class KavrinSignInTest : public KavrinWorldTest {
protected:
    // Subscribes before any manager exists, so the login event that Initialize() raises for stored
    // credentials is caught as well. Each event is kept as its JSON text, in order of arrival.
    KavrinSignInTest() {
        bus().Subscribe<KavrinLoginEvent>(
            [this](const KavrinLoginEvent& e) { logins.push_back(e.Credentials.Str()); });
        bus().Subscribe<CarvLoginEvent>(
            [this](const CarvLoginEvent& e) { carvLogins.push_back(e.Credentials.Str()); });
    }

    // Fills the fields between MakeManager(), which leaves the manager uninitialised, and
    // Initialize(), which restores a stored sign-in and raises its event before returning. A test
    // that wants to begin signed in must therefore store the credentials before calling this.
    std::shared_ptr<KavrinManager> Start() {
        auto manager = MakeManager();
        manager->_scheme = "gorvane";
        manager->_browserTab = tab;
        manager->_carvClientId = standIn.options().carvClientId;
        manager->_carvClientSecret = standIn.options().carvClientSecret;
        manager->_carvTokenUrl = standIn.BaseUrl() + "/carv/oauth2/token";
        manager->Initialize();
        return manager;
    }

    // Opens a sign-in page and returns the state it carries.
    std::string OpenPage(KavrinManager& manager, bool carv = false) {
        const std::size_t before = tab->urls.size();
        carv ? manager.LoginCarv() : manager.Login();
        // Waits for the list to grow instead of merely being non-empty, because a test may open
        // several pages and an earlier address would satisfy the weaker condition. A timeout is
        // recorded but does not stop the test, hence the check for an empty list below.
        EXPECT_TRUE(RunRealUntil([&] { return tab->urls.size() > before; }));
        return tab->urls.empty() ? std::string() : Param(tab->urls.back(), "state");
    }

    std::shared_ptr<RecordingBrowserTab> tab = std::make_shared<RecordingBrowserTab>();
    std::vector<std::string> logins;
    std::vector<std::string> carvLogins;
};

// Follows one manager through refused redirects, a failed exchange, unasked PIN results and at
// last a good sign-in. The steps build on each other: the request counts are running totals, so
// adding or moving a redirect changes the later numbers.
TEST_F(KavrinSignInTest, RedirectsAreRefusedUnlessTheyCarryThePendingStateOnce) {
    auto manager = Start();
    const std::string state = OpenPage(*manager);
    ASSERT_EQ(state.size(), 24u);
    EXPECT_EQ(Store()->GetString(KavrinManager::LOCAL_STORAGE_STATE), state);
    // Refers to an element of the vector, which the next recorded page may move. Read it before
    // OpenPage() is called again.
    const std::string& page = tab->urls.back();
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(page.rfind(standIn.BaseUrl() + "/authorize?response_type=code&client_id=", 0), 0u);
    EXPECT_LT(page.find("&state="), page.find("&audience="));
    EXPECT_TRUE(page.ends_with("&redirect_uri=gorvane://auth")) << page;

    // A forged state: refused, and the pending one is spent.
    manager->CALLBACK_PopupCarvLoginSuccess(
        "gorvane://auth?code=" + standIn.IssueAuthorizationCode() +
        "&state=" + state.substr(0, 23));
    // The forged state is the first 23 of the 24 real characters, so a comparison by prefix would
    // let it through. The log line names the received state first and the expected one second.
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "State mismatch: " + state.substr(0, 23) + " != " + state));
    // With no page pending, the stored state is empty: even an empty received state fails.
    manager->CALLBACK_PopupCarvLoginSuccess("gorvane://auth?code=x&state=");
    // This is the genuine state, but the forged redirect above already used it up, so it is
    // refused too.
    manager->CALLBACK_PopupCarvLoginSuccess("gorvane://auth?code=x&state=" + state);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "No sign-in is pending"));

    // A state is spent by its first redirect, even when the exchange fails.
    const std::string second = OpenPage(*manager);
    EXPECT_NE(second, state);
    const std::string badCode = "gorvane://auth?code=unknown&state=" + second;
    manager->CALLBACK_PopupCarvLoginSuccess(badCode);
    // The failure must be seen before the same redirect is sent again; otherwise the replay would
    // race with the first exchange.
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("Error fetching token: "); }));
    manager->CALLBACK_PopupCarvLoginSuccess(badCode);
    // The single request is the exchange of the unknown code. The forged, empty and spent states
    // before it and the replay after it sent nothing.
    EXPECT_EQ(standIn.RequestCount("/auth"), 1u);

    // A PIN result while no PIN page is open is refused, by either entry point.
    const std::string pin =
        nlohmann::json{{"data", {{"code", "DEK"}, {"share", "forged-share"}, {"status", "ok"}}}}
            .dump();
    manager->CALLBACK_PopupLoginSuccess("gorvane://auth?data=" + http::PercentEncode(pin));
    manager->CALLBACK_SetPinCodeShare("forged-share");
    EXPECT_TRUE(manager->WrappedDek().IsNullOrEmpty());
    EXPECT_FALSE(manager->IsAuthenticated());
    EXPECT_TRUE(logins.empty());

    // The good one signs in, and a replay while signed in is ignored.
    const std::string third = OpenPage(*manager);
    const std::string good =
        "gorvane://auth?code=" + standIn.IssueAuthorizationCode() + "&state=" + third;
    manager->CALLBACK_PopupCarvLoginSuccess(good);
    ASSERT_TRUE(RunRealUntil([&] { return !logins.empty(); }));
    EXPECT_TRUE(manager->IsAuthenticated());
    EXPECT_FALSE(Store()->GetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS).empty());
    EXPECT_TRUE(Store()->GetString(KavrinManager::LOCAL_STORAGE_STATE).empty());
    manager->CALLBACK_PopupCarvLoginSuccess(good);
    // The second request is the good exchange; its replay added none.
    EXPECT_EQ(standIn.RequestCount("/auth"), 2u);
    EXPECT_FALSE(logs.Contains(manager->CurrentCredentials()->access_token.Str()));
}

TEST_F(KavrinSignInTest, APinResultIsTakenOnceWhileThePinPageIsOpen) {
    // With an hour left to run, the stored credentials are accepted by Initialize(), so the test
    // is signed in without opening a sign-in page. The only page recorded later is then the PIN
    // page.
    Store()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS,
                       standIn.IssueCredentialsJson(std::chrono::seconds(3600)));
    auto manager = Start();
    ASSERT_TRUE(manager->IsAuthenticated());
    manager->OpenPinCode(PincodeTargets::SendNft);
    ASSERT_EQ(tab->urls.size(), 1u);
    EXPECT_EQ(Param(tab->urls[0], "target"), "SEND_NFT");
    EXPECT_TRUE(manager->PinPagePending());

    // A brace list whose elements are all pairs led by a string becomes a JSON object, so this
    // dumps "data" holding code, share and status. It is placed in the address unencoded, while
    // the forged result in the test above was percent-encoded.
    const std::string result =
        nlohmann::json{{"data", {{"code", "DEK"}, {"share", "share-1"}, {"status", "ok"}}}}.dump();
    manager->CALLBACK_PopupLoginSuccess("gorvane://auth?data=" + result);
    EXPECT_EQ(manager->WrappedDek().Str(), "share-1");
    // The first result closed the pending PIN page, so this second share is dropped and "share-1"
    // stays. Opening another page below lets "share-3" replace it.
    manager->CALLBACK_SetPinCodeShare("share-2");
    EXPECT_EQ(manager->WrappedDek().Str(), "share-1");

    manager->OpenPinCode("tx-1");
    manager->CALLBACK_SetPinCodeShare("share-3");
    EXPECT_EQ(manager->WrappedDek().Str(), "share-3");
    // The PIN page's address carries the access token: it is never logged.
    EXPECT_FALSE(logs.Contains(manager->CurrentCredentials()->access_token.Str()));
}

// A Carv sign-in lives beside the wallet session: it fills the Carv credentials and raises the
// Carv event, yet leaves the manager unauthenticated and the stored wallet credentials empty.
TEST_F(KavrinSignInTest, CarvSignInExchangesAtCarvAndStoresNothing) {
    auto manager = Start();
    const std::string state = OpenPage(*manager, true);
    const std::string& page = tab->urls.back();
    EXPECT_TRUE(page.ends_with("&scope=email_basic_read&state=" + state)) << page;
    EXPECT_EQ(Param(page, "redirect_uri"), "http://127.0.0.1:8080/carv/auth/callback");

    // Mind the names of the entry points: these tests send the Carv redirect and the PIN result to
    // CALLBACK_PopupLoginSuccess, and the wallet sign-in's redirect to
    // CALLBACK_PopupCarvLoginSuccess.
    manager->CALLBACK_PopupLoginSuccess("http://127.0.0.1:8080/carv/auth/callback?code=" +
                                        standIn.IssueAuthorizationCode() + "&state=" + state);
    ASSERT_TRUE(RunRealUntil([&] { return !carvLogins.empty(); }));
    const auto carv = nlohmann::json::parse(carvLogins[0]);
    EXPECT_EQ(carv["scope"], "email_basic_read");
    EXPECT_TRUE(manager->CurrentCarvCredentials());
    EXPECT_FALSE(manager->IsAuthenticated());
    EXPECT_TRUE(Store()->GetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS).empty());
    EXPECT_FALSE(logs.Contains(standIn.options().carvClientSecret));

    // Without a client secret in the settings the exchange is refused before anything is sent.
    manager->_carvClientSecret.clear();
    const std::string next = OpenPage(*manager, true);
    manager->CALLBACK_PopupLoginSuccess("http://127.0.0.1:8080/carv/auth/callback?code=" +
                                        standIn.IssueAuthorizationCode() + "&state=" + next);
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("Carv sign-in is not configured"); }));
    // Still the one request of the successful exchange above. The secret was cleared after
    // Initialize(), so it is looked at when the exchange starts.
    EXPECT_EQ(standIn.RequestCount("/carv/oauth2/token"), 1u);
}

// Restoring the session raises the first login event. Login() and LoginCarv() then open no page
// and together add one wallet event and one Carv event. That Carv event is built from the wallet
// session: its carvCredentials hold the wallet's access token.
TEST_F(KavrinSignInTest, LoginWhileSignedInRepeatsTheEventsAndLogoutEndsTheSession) {
    Listen();
    Store()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS,
                       standIn.IssueCredentialsJson(std::chrono::seconds(3600)));
    auto manager = Start();
    ASSERT_EQ(logins.size(), 1u);
    manager->Login();
    manager->LoginCarv();
    EXPECT_TRUE(tab->urls.empty());
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(logins[1])["access_token"],
              manager->CurrentCredentials()->access_token.Str());
    ASSERT_EQ(carvLogins.size(), 1u);
    const auto custom = nlohmann::json::parse(carvLogins[0]);
    EXPECT_EQ(custom["authType"], 1);
    EXPECT_EQ(custom["carvCredentials"]["access_token"],
              manager->CurrentCredentials()->access_token.Str());
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "KavrinSDK: Trying to login again."));

    // The credentials are gone from memory and from the store as soon as this returns, while the
    // logout callback comes later and has to be waited for. Listen() had to run earlier for it to
    // be counted.
    manager->CALLBACK_Logout();
    EXPECT_FALSE(manager->CurrentCredentials());
    EXPECT_TRUE(Store()->GetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS).empty());
    ASSERT_TRUE(RunRealUntil([&] { return announced.logout > 0; }));
    EXPECT_EQ(standIn.RequestCount("/oidc/logout"), 1u);
}

TEST(KavrinUtilsTest, RandomAndSpecialCharacterTexts) {
    const std::string state = KavrinUtils::SecureRandomString(24, true);
    EXPECT_EQ(state.size(), 24u);
    EXPECT_EQ(state.find_first_of("+/="), std::string::npos);
    EXPECT_NE(KavrinUtils::SecureRandomString(24, true), state);
    EXPECT_EQ(KavrinUtils::RemoveSpecialCharacters("ab+c/d=", false), "abcd");
    // With true, each refused character is replaced, not dropped, so all ten characters remain:
    // the first five are kept and "+", "/", "=", the space and "-" become letters, digits, "." or
    // "_". With false, "ab+c/d=" shrinks to "abcd".
    const std::string replaced = KavrinUtils::RemoveSpecialCharacters("a.b_c+/= -", true);
    ASSERT_EQ(replaced.size(), 10u);
    EXPECT_EQ(replaced.substr(0, 5), "a.b_c");
    EXPECT_EQ(replaced.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._"),
              std::string::npos);
    // A run of whitespace gives one replacement: two spaces become one "_", and so do the tab and
    // newline together.
    EXPECT_EQ(KavrinUtils::ReplaceWhitespace("a  b\t\nc", "_"), "a_b_c");
    // Standard Base64 with padding; the Basic value of a client pair.
    EXPECT_EQ(http::Base64Encode("f"), "Zg==");
    EXPECT_EQ(http::Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(http::Base64Encode("foo"), "Zm9v");
    // The bits 11111011 11111111 split into 62, 63 and 60, which are "+", "/" and "8", then one
    // "=" pads the group. This pins the standard alphabet, not the URL-safe one.
    EXPECT_EQ(http::Base64Encode("\xfb\xff"), "+/8=");
    EXPECT_EQ(http::BasicAuthorization("Aladdin", "open sesame"),
              "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

}  // namespace
}  // namespace gorvane::kavrin

namespace gorvane::kavrin {
namespace {

class KavrinPaymentTest : public KavrinSignInTest {
protected:
    std::shared_ptr<KavrinManager> StartSignedIn() {
        Store()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS,
                           standIn.IssueCredentialsJson(std::chrono::seconds(3600)));
        return Start();
    }
    // The wrapped key as a PIN page hands it back.
    void PinResult(KavrinManager& manager, const std::string& share) {
        // The page has to be opened first, because a share that arrives with no PIN page pending
        // is refused. The target is always "charge-1", and the key it yields can still be used for
        // another charge or a transfer.
        manager.OpenPinCode("charge-1");
        manager.CALLBACK_SetPinCodeShare(share);
    }
    // Waits for the task and returns the exception it ended with, or null if it succeeded, so a
    // caller can check for failure or rethrow it to inspect the type.
    template <class T>
    std::exception_ptr Failure(tasks::Task<T>& task) {
        EXPECT_TRUE(RunRealUntil([&] { return task.IsCompleted(); }));
        try {
            task.Result();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
};

TEST_F(KavrinPaymentTest, AChargeIsPaidOnlyWithTheKeyOfAPinPageAndTheKeyIsSpent) {
    auto manager = StartSignedIn();
    ChargeReqBody charge;
    charge.symbol = json::Text("USDC");
    charge.amount = 2.5;
    auto created = manager->CreateCharge(charge, true, false, nullptr);
    EXPECT_EQ(AwaitReal(created)->chargeId.Str(), "charge-1");
    // The body leaves null members out.
    EXPECT_EQ(standIn.PaymentBodies().back().find("callSmartContractProps"), std::string::npos);

    // Straight after the charge there is no key.
    auto early = manager->PayCharge("charge-1");
    EXPECT_TRUE(Failure(early));
    EXPECT_TRUE(logs.Contains("There was an error getting the wrapped dek"));

    PinResult(*manager, "share-1");
    auto paid = manager->PayCharge("charge-1");
    EXPECT_EQ(AwaitReal(paid)->status, TxStatus::SUCCESS);
    EXPECT_TRUE(manager->WrappedDek().IsNullOrEmpty());

    // Missing funds: PayError with the on-ramp link; the key is kept.
    standIn.RefuseForMissingFunds("charge-2");
    PinResult(*manager, "share-2");
    auto poor = manager->PayCharge("charge-2");
    try {
        std::rethrow_exception(Failure(poor));
    } catch (const PayError& error) {
        EXPECT_STREQ(error.what(), "insufficient balances");
        EXPECT_EQ(error.onrampLink, "https://onramp.stand-in.example");
    }
    EXPECT_EQ(manager->WrappedDek().Str(), "share-2");
}

// A transfer drops the key even when the request fails, unlike a payment refused for missing
// funds, which keeps it. Each transfer here therefore needs its own PinResult().
TEST_F(KavrinPaymentTest, AnNftTransferSpendsTheKeyHoweverItEnds) {
    auto manager = StartSignedIn();
    NftDataParams nft;
    nft.toAddress = json::Text("0xfriend");
    nft.chain = SupportedChains::POLYGON;
    PinResult(*manager, "share-1");
    auto sent = manager->TransferNft(nft);
    EXPECT_EQ(AwaitReal(sent)->approveTxHash.Str(), "0xapprove");
    const auto body = nlohmann::json::parse(standIn.PaymentBodies().back());
    EXPECT_EQ(body["chain"], "POLYGON");
    EXPECT_EQ(body["wrappedDek"], "share-1");
    EXPECT_TRUE(manager->WrappedDek().IsNullOrEmpty());

    PinResult(*manager, "share-2");
    standIn.FailNext("/transferNft", 1);
    auto failed = manager->TransferNft(nft);
    EXPECT_TRUE(Failure(failed));
    EXPECT_TRUE(manager->WrappedDek().IsNullOrEmpty());
    EXPECT_TRUE(logs.Contains("There was an error transferring your NFT, error: "));

    // A key fetched from the service is kept until its expiry.
    auto first = manager->GetWrappedDek();
    const std::string key = AwaitReal(first);
    auto second = manager->GetWrappedDek();
    EXPECT_EQ(AwaitReal(second), key);
    // Two calls, one request: the failed transfer had left no key, so the first call had to ask
    // the service, and the second was answered with the key just kept.
    EXPECT_EQ(standIn.RequestCount("/createOrRecoverAccount"), 1u);
}

TEST_F(KavrinPaymentTest, ARouteEstimateReadsItsRouteIntoBatchesAndMissingFundsGiveTheLink) {
    auto manager = StartSignedIn();
    auto estimated = manager->GetRouteEstimation("charge-1");
    const std::shared_ptr<PayRouteEstimate> route = AwaitReal(estimated);
    ASSERT_TRUE(route && route->estimation);
    EXPECT_EQ(nlohmann::json::parse(standIn.PaymentBodies().back()),
              nlohmann::json({{"transactionId", "charge-1"}}));
    EXPECT_EQ(route->txId.Str(), "charge-1");
    EXPECT_EQ(route->estimation->timeEstimate, 95);
    std::vector<std::string> batches;
    for (const FormattedBatch& batch : route->estimation->routeParsed)
        batches.push_back(batch.ToString());
    // Operations are joined with a newline and "- ", and each line already begins with "- ". The
    // first therefore shows one dash after "operations: " and the second shows two. The second
    // batch is a TRANSFER because its transfer comes after its swap.
    EXPECT_EQ(batches, (std::vector<std::string>{
                           "type: BRIDGE\ntitle: Bridge USDC to Polygon\noperations: - Bridge 2 "
                           "USDC in ETHEREUM to 1.998 USDC in POLYGON",
                           "type: TRANSFER\ntitle: Pay the charge\noperations: - Swap 1.998 USDC "
                           "to 2 MATIC in POLYGON\n- - Transfer 2 MATIC in POLYGON"}));
    EXPECT_TRUE(logs.Contains("Route Estimation: txId: charge-1")) << logs.Text();

    // Missing funds: RouteEstimateError with the on-ramp link, logged with its own message.
    standIn.RefuseForMissingFunds("charge-2");
    auto poor = manager->GetRouteEstimation("charge-2");
    const std::exception_ptr failure = Failure(poor);
    // Rethrowing needs a non-null pointer, so a call that unexpectedly succeeded must stop the
    // test here.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const RouteEstimateError& error) {
        EXPECT_EQ(error.onrampLink, "https://onramp.stand-in.example");
        EXPECT_TRUE(logs.Contains(log::Level::Error, error.what()));
    } catch (...) {
        ADD_FAILURE() << "not a RouteEstimateError";
    }
    // Any other refusal fails behind the operation's line.
    standIn.FailNext("/pay/route", 1);
    auto refused = manager->GetRouteEstimation("charge-1");
    EXPECT_TRUE(Failure(refused));
    EXPECT_TRUE(logs.Contains(
        log::Level::Error, "There was an error calculating route for your transaction, error: "));
}

// Amounts are hex integers in the token's smallest unit, shifted by its decimals: 0x2625a0 is
// 2500000, and with 6 decimals that is 2.5 USDC; 0x16345785d8a0000 is 10^17, and with 18 decimals
// that is 0.1 ETH. Doubled braces in the format strings are literal ones, and each single pair
// takes a token.
TEST(KavrinFormatBatchTest, EachActionAddsItsLineAndTheLastOneGivesTheType) {
    const char* usdc = R"({"symbol":"USDC","decimals":6,"chain":"POLYGON"})";
    const char* eth = R"({"symbol":"ETH","decimals":18,"chain":"ETHEREUM"})";
    const std::string transfer =
        fmt::format(R"({{"transferData":{{"fromChain":"POLYGON","fromAmount":{{"hex":"0x2625a0"}},)"
                    R"("fromToken":{}}}}})",
                    usdc);
    const std::string swap = fmt::format(
        R"({{"swapData":{{"fromChain":"ETHEREUM","fromAmount":{{"hex":"0x0de0b6b3a7640000"}},)"
        R"("fromToken":{},"toAmount":{{"hex":"0x1e8480"}},"toToken":{}}}}})",
        eth, usdc);
    const std::string bridge = fmt::format(
        R"({{"bridgeData":{{"quote":{{"fromAmount":{{"hex":"0x16345785d8a0000"}},"fromToken":{},)"
        R"("toAmount":{{"hex":"0x0f4240"}},"toToken":{}}}}}}})",
        eth, usdc);
    // Names a type but carries no transfer, swap or bridge data. It adds no line and its type is
    // not used: after a bridge, the batch stays BRIDGE.
    const std::string nothing = R"({"type":"TRANSFER"})";
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        BatchType type;
        std::vector<std::string> lines;
    };
    const std::string transferLine = "- Transfer 2.5 USDC in POLYGON";
    const std::string swapLine = "- Swap 1 ETH to 2 USDC in ETHEREUM";
    const std::string bridgeLine = "- Bridge 0.1 ETH in ETHEREUM to 1 USDC in POLYGON";
    // The batch type follows the last action that wrote a line, and is TRANSFER when none did.
    const std::vector<Case> cases{
        {"no actions", {}, BatchType::TRANSFER, {}},
        {"transfer then swap", {transfer, swap}, BatchType::SWAP, {transferLine, swapLine}},
        {"swap then transfer", {swap, transfer}, BatchType::TRANSFER, {swapLine, transferLine}},
        {"an empty action adds nothing", {bridge, nothing}, BatchType::BRIDGE, {bridgeLine}},
        {"only empty actions", {nothing, nothing}, BatchType::TRANSFER, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[";
        // The comma goes before every action but the first, so an empty case gives "[]".
        for (std::size_t i = 0; i < c.actions.size(); ++i)
            text += (i ? "," : "") + c.actions[i];
        const auto actions = json::FromJson<json::List<RouteAction>>(text + "]");
        const FormattedBatch batch = KavrinAmounts::FormatBatch("Batch", actions);
        EXPECT_EQ(batch.type, c.type);
        EXPECT_EQ(batch.title.Str(), "Batch");
        std::vector<std::string> lines;
        for (const json::Text& line : batch.operations)
            lines.push_back(line.Str());
        EXPECT_EQ(lines, c.lines);
    }
    // An action without its token cannot be written.
    const auto broken = json::FromJson<json::List<RouteAction>>(
        R"([{"transferData":{"fromChain":"POLYGON","fromAmount":{"hex":"0x1"}}}])");
    EXPECT_THROW(KavrinAmounts::FormatBatch("Batch", broken), std::runtime_error);
}

using KavrinRedirectTest = KavrinSignInTest;

TEST_F(KavrinRedirectTest, TheCarvLoopbackRedirectReachesItsEntryPointOnlyOnItsPath) {
    auto manager = Start();
    // The listener really binds this address, so a free port replaces the fixed one. The manager's
    // redirect address is changed before any page opens, so that page and listener agree.
    const std::string base = "http://127.0.0.1:" + std::to_string(FreePort());
    manager->_carvRedirectUri = base + "/carv/auth/callback";
    KavrinRedirectHandler redirects;
    redirects.ListenOnLoopback(manager->_carvRedirectUri, "CALLBACK_PopupLoginSuccess");

    // A forged state arriving through the browser is refused like any other.
    const std::string state = OpenPage(*manager, true);
    // The browser gets 200 although the sign-in is refused: the reply says only that the path
    // matched. The refusal shows in the log, possibly after the reply, hence the wait.
    EXPECT_EQ(Fetch(base + "/carv/auth/callback?code=x&state=forged").statusCode, 200);
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("State mismatch: forged != "); }));
    // The path must match as a whole; one extra letter is enough for 404, even with a state the
    // client issued.
    EXPECT_EQ(Fetch(base + "/carv/auth/callbackX?code=x&state=" + state).statusCode, 404);
    EXPECT_EQ(Fetch(base + "/").statusCode, 404);

    // The forged redirect spent the first page's state, so the good one needs a new page.
    const std::string next = OpenPage(*manager, true);
    const http::HttpResponse page = Fetch(
        base + "/carv/auth/callback?code=" + standIn.IssueAuthorizationCode() + "&state=" + next);
    EXPECT_EQ(page.body, redirects.closePage);
    ASSERT_TRUE(RunRealUntil([&] { return !carvLogins.empty(); }));
    EXPECT_TRUE(manager->CurrentCarvCredentials());
    EXPECT_FALSE(logs.Contains(next)) << "the redirect's address is not logged";
    EXPECT_THROW(redirects.ListenOnLoopback("https://example.com/cb", "CALLBACK_PopupLoginSuccess"),
                 std::invalid_argument);
    // An unknown entry point is rejected when listening is set up, whereas Deliver() with such a
    // name returns false and logs an error.
    EXPECT_THROW(redirects.ListenOnLoopback(base + "/other", "CALLBACK_Nothing"),
                 std::invalid_argument);
}

TEST_F(KavrinRedirectTest, SchemeRedirectsAndNamesChooseTheEntryPoint) {
    auto manager = Start();
    // An unknown name reaches nothing.
    EXPECT_FALSE(KavrinRedirectHandler::Deliver("CALLBACK_Nothing", "x"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no entry point is named 'CALLBACK_Nothing'"));

    // The wallet sign-in's redirect goes to the wallet backend's exchange.
    const std::string state = OpenPage(*manager);
    // A foreign scheme is turned away before the state is looked at, so the same state still signs
    // in further down. The denied redirect below does not spend it either; it returns true because
    // it was delivered, not because anyone signed in.
    EXPECT_FALSE(KavrinRedirectHandler::DeliverSchemeRedirect(
        "gorvane", "other://auth?code=" + standIn.IssueAuthorizationCode() + "&state=" + state));
    EXPECT_TRUE(
        KavrinRedirectHandler::DeliverSchemeRedirect("gorvane", "gorvane://auth?error=denied"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Login Failed: "));
    EXPECT_FALSE(logs.Contains("denied")) << "the redirect's query is not logged";
    EXPECT_TRUE(KavrinRedirectHandler::DeliverSchemeRedirect(
        "gorvane", "gorvane://auth?code=" + standIn.IssueAuthorizationCode() + "&state=" + state));
    ASSERT_TRUE(RunRealUntil([&] { return !logins.empty(); }));
    EXPECT_TRUE(manager->IsAuthenticated());

    // A PIN result by name, while the PIN page is open.
    manager->OpenPinCode("charge-1");
    EXPECT_TRUE(KavrinRedirectHandler::Deliver("CALLBACK_SetPinCodeShare", "share-1"));
    EXPECT_EQ(manager->WrappedDek().Str(), "share-1");

    // Within the scheme the part after "://" picks the action: "auth" goes to sign-in, "logout"
    // ends the session at once, and an unknown one returns false.
    EXPECT_TRUE(KavrinRedirectHandler::DeliverSchemeRedirect("gorvane", "gorvane://logout"));
    EXPECT_FALSE(manager->CurrentCredentials());
    EXPECT_FALSE(KavrinRedirectHandler::DeliverSchemeRedirect("gorvane", "gorvane://elsewhere"));
}

}  // namespace
}  // namespace gorvane::kavrin
