// The wallet bench's buttons against the wallet service's stand-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Developers/Wallet/TestKavrinManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/UI/Selectable.h"
#include "tests/Kavrin/Scripts/KavrinTestSupport.h"

namespace gorvane::developers {
namespace {

using kavrin::KavrinManager;

// Launched addresses are kept in call order and nothing is opened, so no PIN page runs behind this
// tab; the tests call CALLBACK_SetPinCodeShare themselves where a page would.
class RecordingBrowserTab : public kavrin::BrowserTab {
public:
    void LaunchUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

class TestKavrinManagerTest : public kavrin::testing::KavrinWorldTest {
protected:
    // The order matters: the credentials and the tab must be in place before Initialize, and the
    // scene is loaded only after the session's data, so the bench starts against a client that is
    // already signed in.
    TestKavrinManagerTest() {
        // The credentials are issued for 3600 seconds, so they stay valid for the whole test and
        // the client has a session to restore without a login.
        prefs::SecureStore::Instance()->SetString(
            KavrinManager::LOCAL_STORAGE_CREDENTIALS,
            standIn.IssueCredentialsJson(std::chrono::seconds(3600)));
        client = MakeManager();
        client->_browserTab = tab;
        client->Initialize();
        // The restored session's data arrives first.
        RunRealUntil([this] {
            // Nfts belongs to the wait because the transfer test assigns its own list later, and
            // an answer still under way could replace it.
            return client->User && !client->Wallets.empty() && !client->Balances.empty() &&
                   !client->Nfts.empty();
        });
        engine().scenes().Register("WalletTestBench", BuildWalletTestScene);
        engine().scenes().LoadSceneNow("WalletTestBench");
        auto root =
            engine().scenes().GetSceneByName("WalletTestBench")->FindRoot("WalletTestBench");
        bench = root->GetComponent<TestKavrinManager>();
    }

    // Presses the bench's button of `operation` and, when it sends a request to the service,
    // lets the answer arrive.
    void Press(const std::string& operation, bool sends = true) {
        // The count is taken before the press, so the wait below is for one more body and not for
        // just any. After CreateCharge has left 1 body, GetRouteEstimation waits until there are
        // 2.
        const std::size_t before = standIn.PaymentBodies().size();
        // Buttons are found by name below the bench: "CreateCharge" looks for the child
        // "CreateChargeButton". A failed ASSERT here leaves only Press; the calling test goes on.
        auto object = bench->transform().Find(operation + "Button");
        ASSERT_TRUE(object) << operation;
        ASSERT_TRUE(object->GetComponent<ui::Button>()->Press()) << operation;
        // With sends false nothing is waited for here, but the 50 ms below still pass, which gives
        // an unexpected request time to show up in the bodies.
        if (sends)
            EXPECT_TRUE(RunRealUntil([&] { return standIn.PaymentBodies().size() > before; }))
                << operation;
        // The answer's continuation, and the log lines after it.
        RunRealUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // Addresses opened through the application, a list apart from tab->urls: the PIN pages arrive
    // in the tab, the on-ramp links here.
    const std::vector<std::string>& Opened() { return engine().application().openedUrls; }

    std::shared_ptr<RecordingBrowserTab> tab = std::make_shared<RecordingBrowserTab>();
    std::shared_ptr<KavrinManager> client;
    std::shared_ptr<TestKavrinManager> bench;
};

TEST_F(TestKavrinManagerTest, TheButtonsFollowTheChargeFromItsCreationToItsPayment) {
    // Before a charge, the charge's buttons do nothing and log nothing.
    logs.Clear();
    // No charge exists yet, so these presses must be made with sends false; otherwise Press would
    // wait for a request that does not come and fail.
    for (const char* operation : {"PayCharge", "GetRouteEstimation", "OpenPinCode"})
        Press(operation, false);
    EXPECT_TRUE(standIn.PaymentBodies().empty());
    EXPECT_TRUE(tab->urls.empty());
    EXPECT_EQ(logs.Text(), "");

    Press("CreateCharge");
    // An ASSERT, because the lines below dereference the optional id.
    ASSERT_TRUE(bench->ChargeId());
    EXPECT_EQ(*bench->ChargeId(), "charge-1");
    // Press has already waited for the request, so the last body is the one of this charge.
    const auto charge = nlohmann::json::parse(standIn.PaymentBodies().back());
    EXPECT_EQ(charge["isTest"], false);
    EXPECT_EQ(charge["isDirectTransfer"], false);
    EXPECT_FALSE(charge.contains("callSmartContractProps"));
    const auto& data = charge["chargeData"];
    EXPECT_EQ(data["chain"], "POLYGON");
    EXPECT_EQ(data["symbol"], "MATIC");
    // The amount is compared as a JSON number; the text "2" would not be equal to it.
    EXPECT_EQ(data["amount"], 2);
    EXPECT_EQ(data["tokenAddress"], "0x0000000000000000000000000000000000000000");
    // Only the ends of the two return addresses are checked, which leaves the part before them
    // free to change.
    EXPECT_TRUE(data["successUrl"].get<std::string>().ends_with("/success"));
    EXPECT_TRUE(data["cancelUrl"].get<std::string>().ends_with("/cancel"));
    ASSERT_EQ(data["items"].size(), 1u);
    EXPECT_EQ(data["items"][0]["name"], "Your Item");
    EXPECT_EQ(data["items"][0]["quantity"], 1);

    // The charge's PIN page hands the wallet client its key; then the route and the payment.
    Press("OpenPinCode", false);
    ASSERT_EQ(tab->urls.size(), 1u);
    // The ampersands on both sides pin the whole value. Without the closing one, "charge-10" would
    // match as well.
    EXPECT_NE(tab->urls[0].find("&target=charge-1&"), std::string::npos);
    // The key has to arrive before the payment; the funds test below shows PayCharge failing on
    // the client when it is absent.
    client->CALLBACK_SetPinCodeShare("share-1");
    Press("GetRouteEstimation");
    EXPECT_TRUE(logs.Contains(log::Level::Info, "txId: charge-1")) << logs.Text();
    Press("PayCharge");
    EXPECT_TRUE(logs.Contains(log::Level::Info, "Kavrin.PayResponse")) << logs.Text();
    EXPECT_EQ(*bench->ChargeId(), "charge-1") << "paying keeps the charge";
    EXPECT_TRUE(Opened().empty());
}

// Covers the two kinds of failure: a refusal for missing funds, which carries a link to open, and
// any other error, which is only logged.
TEST_F(TestKavrinManagerTest, MissingFundsLogTheOnrampLinkAndOpenIt) {
    standIn.RefuseForMissingFunds("charge-1");
    Press("CreateCharge");
    // The PIN step goes through the client directly here, with the id written out, since the
    // bench's own PIN button is covered above.
    client->OpenPinCode("charge-1");
    client->CALLBACK_SetPinCodeShare("share-1");
    Press("PayCharge");
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "An error occurred while paying the charge: insufficient balances"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "onRampLink: https://onramp.stand-in.example"));
    Press("GetRouteEstimation");
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "An error occurred while getting the route estimation: There was an "
                              "error calculating route"));
    // One entry for each refused request: the first from PayCharge, the second from
    // GetRouteEstimation.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://onramp.stand-in.example",
                                                  "https://onramp.stand-in.example"}));
    // Any other failure is logged behind the prefix and opens nothing: a new charge drops the key.
    Press("CreateCharge");
    // Without the key the payment fails in the client before a request is sent, hence sends false.
    Press("PayCharge", false);
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "An error occurred while paying the charge: "
                              "There was an error getting the wrapped dek"))
        << logs.Text();
    // Still the two addresses from the refusals, so the key error has added none.
    EXPECT_EQ(Opened().size(), 2u);
}

// The bench takes the first NFT in list order whose chain is POLYGON and whose type is exactly
// "ERC721", and reports an empty list and a list without a match by different messages.
TEST_F(TestKavrinManagerTest, TheFirstPolygonErc721NftIsTransferred) {
    // The contract address is built from the id, so "5" becomes "0xcontract-5" and the address in
    // the request also proves which NFT was chosen.
    auto nft = [](const char* id, kavrin::SupportedChains chain, const char* type) {
        kavrin::Nft n;
        n.tokenId = json::Text(id);
        n.chain = chain;
        n.tokenType = json::Text(type);
        n.address = json::Text(std::string("0xcontract-") + id);
        n.walletAddress = json::Text("0xowner");
        return n;
    };
    using kavrin::SupportedChains;
    struct Case {
        const char* name;
        json::List<kavrin::Nft> nfts;
        std::string expected;  // the token id sent, or the error's message
    };
    // In the second case each entry misses by one thing: the chain, the type, and the letter case
    // of the type. In the third, 4 is passed over for its chain, 5 is taken, and 6 would fit but
    // comes later.
    const std::vector<Case> cases{
        {"none", json::List<kavrin::Nft>::Empty(), "No NFTs found"},
        {"other chains and types",
         {nft("1", SupportedChains::ETHEREUM, "ERC721"),
          nft("2", SupportedChains::POLYGON, "ERC1155"),
          nft("3", SupportedChains::POLYGON, "erc721")},
         "No NFTs found for the selected chain and token type"},
        {"the first that matches",
         {nft("4", SupportedChains::SOLANA, "ERC721"), nft("5", SupportedChains::POLYGON, "ERC721"),
          nft("6", SupportedChains::POLYGON, "ERC721")},
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        client->Nfts = c.nfts;
        // Each case gets its own key, including those that must fail, so their errors come from
        // the choice of the NFT and not from a missing key.
        client->OpenPinCode(kavrin::PincodeTargets::SendNft);
        client->CALLBACK_SetPinCodeShare("share");
        const std::size_t before = standIn.PaymentBodies().size();
        // A one-character expectation is a token id and anything longer is an error message: "5"
        // sends, "No NFTs found" does not. Token ids of new cases that send must therefore stay
        // one character long.
        const bool sends = c.expected.size() == 1;
        Press("TransferNft", sends);
        if (!sends) {
            EXPECT_TRUE(logs.Contains(
                log::Level::Error, "An error occurred while transferring the NFT: " + c.expected))
                << logs.Text();
            // A failed choice must stop before the service is reached, so the number of bodies is
            // unchanged.
            EXPECT_EQ(standIn.PaymentBodies().size(), before);
            continue;
        }
        const auto sent = nlohmann::json::parse(standIn.PaymentBodies().back());
        EXPECT_EQ(sent["tokenId"], c.expected);
        EXPECT_EQ(sent["nftTokenAddress"], "0xcontract-5");
        EXPECT_EQ(sent["fromAddress"], "0xowner");
        EXPECT_EQ(sent["toAddress"], "");
        EXPECT_EQ(sent["chain"], "POLYGON");
        EXPECT_EQ(sent["reason"], "Testing NFT transfer");
        EXPECT_TRUE(
            logs.Contains(log::Level::Info, "NFT transferred successfully: approveTxHash: "))
            << logs.Text();
    }
    // The NFT PIN page carries its target.
    Press("OpenPinCodeForNftTransfer", false);
    EXPECT_NE(tab->urls.back().find("&target=SEND_NFT&"), std::string::npos);
}

}  // namespace
}  // namespace gorvane::developers
