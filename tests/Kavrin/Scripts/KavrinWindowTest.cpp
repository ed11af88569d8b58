#include <gtest/gtest.h>

#include "Kavrin/Scripts/KavrinUtils.h"
#include "Kavrin/Scripts/UI/KavrinWindowManager.h"
#include "Platform/Json/Json.h"
#include "Platform/Prefs/SecureStore.h"
#include "tests/Kavrin/Scripts/KavrinTestSupport.h"

namespace gorvane::kavrin {
namespace {

using testing::KavrinWorldTest;

json::BigInteger Big(const char* text) {
    return json::BigInteger::FromDecimal(text);
}

TEST(KavrinAmountsTest, BigIntegersShowAsDecimalAndDollarTexts) {
    struct Case {
        const char* amount;
        int decimals;
        std::string exact, rounded;
    };
    // The amount is divided by ten to the power of decimals: 1 with 6 decimals is 0.000001, which
    // four rounded decimals reduce to a plain "0". Trailing zeros are dropped in both forms, so
    // 1000 with 2 decimals is "10".
    const Case cases[] = {
        {"1500000000000000000", 18, "1.5", "1.5"},
        {"123456", 2, "1234.56", "1234.56"},
        {"1", 6, "0.000001", "0"},
        {"1000", 2, "10", "10"},
        {"5", 3, "0.005", "0.005"},
        {"-25", 1, "-2.5", "-2.5"},
        // Rounded half away from zero at the fourth decimal, carrying into the whole part.
        {"123455", 5, "1.23455", "1.2346"},
        {"-123455", 5, "-1.23455", "-1.2346"},
        {"99999", 5, "0.99999", "1"},
        {"0", 18, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(KavrinUtils::BigIntToString(Big(c.amount), c.decimals), c.exact);
        EXPECT_EQ(KavrinUtils::BigIntToRoundedString(Big(c.amount), c.decimals, 4), c.rounded);
    }
    // The dollar form takes no decimals argument and assumes six: 12345678 reads as 12.345678 and
    // rounds to 12.35. Unlike the other two forms it keeps its two decimals, so zero is "0.00".
    EXPECT_EQ(KavrinUtils::BigIntToRoundedDollarString(Big("12345678")), "12.35");
    EXPECT_EQ(KavrinUtils::BigIntToRoundedDollarString(Big("0")), "0.00");
}

class KavrinWindowTest : public KavrinWorldTest {
protected:
    // A window like the settings screen's: three tabs, four panels (one shared by two tabs).
    std::shared_ptr<KavrinWindowManager> MakeWindow() {
        auto object = engine::GameObject::Create("Window");
        auto window = object->AddComponent<KavrinWindowManager>();
        window->_nameText = AddLabel(*object, "Name");
        window->_totalBalanceText = AddLabel(*object, "Total");
        window->_balanceLoadingCircle = engine::GameObject::Create("Spinner", object.get());
        // The labels get no text, so the object names given here are what ties a tab to its
        // panels: "Nft" is found in both "NftPanel" and "WalletNftPanel".
        for (const char* tab : {"Wallet", "Tokens", "Nft"}) {
            auto button = engine::GameObject::Create(tab, object.get())->AddComponent<ui::Button>();
            button->gameObject()->AddComponent<ui::Image>();
            AddLabel(*button->gameObject(), "Label");
            window->_buttons.push_back(button);
        }
        std::vector<std::shared_ptr<engine::GameObject>> panels;
        // The first three are picked by index below as parents of the wallet, account and NFT
        // rows, so their order matters.
        for (const char* panel : {"WalletPanel", "TokensPanel", "NftPanel", "WalletNftPanel"}) {
            panels.push_back(engine::GameObject::Create(panel, object.get()));
            window->_panels.push_back(panels.back()->AddComponent<ui::CanvasGroup>());
        }
        window->_walletListParent = panels[0];
        window->_accountListParent = panels[1];
        window->_nftListParent = panels[2];
        return window;
    }
    static std::shared_ptr<ui::Label> AddLabel(engine::GameObject& parent, const char* name) {
        return engine::GameObject::Create(name, &parent)->AddComponent<ui::Label>();
    }
    // A panel counts as shown when it is fully opaque and takes input; one that is half faded, or
    // opaque but inert, is left out. The names come in the order of the panels, which the
    // comparisons rely on.
    std::vector<std::string> Shown(const KavrinWindowManager& window) {
        std::vector<std::string> names;
        for (const auto& panel : window._panels) {
            if (panel->alpha() == 1.0f && panel->interactable()) {
                names.push_back(panel->gameObject()->name());
            }
        }
        return names;
    }
};

TEST_F(KavrinWindowTest, DataLoadedBeforeSetUpShowsAndLaterCallbacksReplaceTheRows) {
    Listen();
    prefs::SecureStore::Instance()->SetString(KavrinManager::LOCAL_STORAGE_CREDENTIALS,
                                              standIn.IssueCredentialsJson(std::chrono::hours(1)));
    auto client = MakeManager();
    client->Initialize();
    // The window does not exist yet when these loads are announced, so the texts and rows checked
    // below can only come from Setup.
    ASSERT_TRUE(RunRealUntil([&] { return announced.All(); }));

    auto window = MakeWindow();
    window->Setup();
    EXPECT_EQ(window->_nameText->text(), "Stand-in Player");
    EXPECT_EQ(window->_totalBalanceText->text(), "$1234.56");
    EXPECT_FALSE(window->_balanceLoadingCircle->activeSelf());
    ASSERT_EQ(window->AccountRows().size(), 2u);
    EXPECT_EQ(window->AccountRows()[0]->_amountOfTokens->text(), "250 GVT");
    EXPECT_EQ(window->AccountRows()[0]->_usdValue->text(), "$1000.00");
    ASSERT_EQ(window->NftRows().size(), 1u);
    EXPECT_EQ(window->NftRows()[0]->gameObject()->name(), "Chickn #1");
    ASSERT_EQ(window->WalletRows().size(), 2u);

    // The first tab is selected; a tab shows every panel whose name contains it.
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"WalletPanel", "WalletNftPanel"}));
    window->_buttons[2]->onClick.Invoke();
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"NftPanel", "WalletNftPanel"}));
    // Selecting the third tab turns the image of the first, selected until now, fully transparent.
    EXPECT_EQ(window->_buttons[0]->gameObject()->GetComponent<ui::Image>()->color(),
              engine::Color::Clear());

    // A second balances load replaces every row, also while the window is closed.
    window->CloseWindow();
    // Kept across the reload so that the old row can be asked afterwards whether it was destroyed.
    auto first = window->AccountRows()[0];
    auto again = client->Balances;
    // Cut from two balances to one, so that rows added instead of replaced would show up as three.
    again.Items().resize(1);
    KavrinManager::onUserBalancesLoaded().Invoke(again);
    ASSERT_EQ(window->AccountRows().size(), 1u);
    EXPECT_TRUE(first->IsDestroyed());

    // Logout empties everything and shows the spinner.
    KavrinManager::onUserLogout().Invoke();
    EXPECT_TRUE(window->_nameText->text().empty());
    EXPECT_TRUE(window->_totalBalanceText->text().empty());
    EXPECT_TRUE(window->AccountRows().empty() && window->WalletRows().empty() &&
                window->NftRows().empty());
    EXPECT_TRUE(window->_balanceLoadingCircle->activeSelf());

    // A destroyed window hears nothing more.
    engine::GameObject::Destroy(window->gameObject());
    // A frame passes before the event is raised, so that a destruction finished only at the end of
    // the frame has taken effect. Nothing is expected after the call: it is enough that raising
    // the event with the window gone does no harm.
    Step();
    KavrinManager::onUserBalancesLoaded().Invoke(client->Balances);
}

TEST_F(KavrinWindowTest, AWalletRowShowsTheChainItsTypeNames) {
    struct Case {
        const char* json;
        std::string chain;
        bool error;
    };
    // A SMARTWALLET shows POLYGON whatever its chains say, while an EOA shows the first chain of
    // its list, or nothing when the list is empty. A type that is not known leaves the label empty
    // and logs an error.
    const Case cases[] = {
        {R"({"address":"a","type":"SMARTWALLET","chains":["SOLANA"]})", "POLYGON", false},
        {R"({"address":"b","type":"EOA","chains":["SOLANA","POLYGON"]})", "SOLANA", false},
        {R"({"address":"c","type":"EOA","chains":[]})", "", false},
        {R"({"address":"d","type":"SOMETHING_NEW","chains":["SOLANA"]})", "", true},
    };
    auto parent = engine::GameObject::Create("List");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Cleared for each case, so that an error logged for one wallet cannot count for the next.
        logs.Clear();
        auto row = WalletListItem::Create(*parent, "row");
        row->Setup(json::FromJson<Wallet>(c.json));
        EXPECT_EQ(row->_walletChain->text(), c.chain);
        EXPECT_EQ(logs.Contains(log::Level::Error, "not supported;"), c.error);
    }
}

}  // namespace
}  // namespace gorvane::kavrin
