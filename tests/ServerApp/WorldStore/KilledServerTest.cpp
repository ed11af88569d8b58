// The standalone server on a world file, killed (SIGKILL) while purchases are on their way and
// right after an item was bought, and started again on the same file: every answered grant is
// still there, none is granted twice, and the account, its session, its wallet and its items are
// the ones the player had. Loopback only; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Platform/Data/DataAssets.h"
#include "Platform/Purchasing/LocalStore.h"
#include "Server/PlayerStore.h"
#include "tests/ServerApp/Network/NetworkFixture.h"
#include "tests/Support/ChildProcess.h"

namespace gorvane {
namespace {

namespace fs = std::filesystem;
using gameserver::Json;
using Clock = std::chrono::steady_clock;

constexpr const char* kPack = "com.brinewick.gorvane.200credits";
constexpr std::int64_t kPackCredits = 200;
constexpr int kPurchases = 8;

// Receipts the sample store would sign (its key is the sample world's verify key's pair).
class SampleReceipts : public purchasing::LocalStore {
public:
    SampleReceipts() : LocalStore({}) {
        const Json settings = Json::parse(
            testing::ReadText(data::DataAssets::DefaultRoot() / "StoreSettings" / "Local.json"));
        SetSigningKey(settings.at("receiptSigningKey").get<std::string>());
    }
    // The receipt's payload, as the client presents it.
    std::string Payload(const std::string& transactionId) const {
        purchasing::Product product;
        product.definition.id = kPack;
        product.transactionID = transactionId;
        return Json::parse(MakeReceipt(product)).at("Payload").get<std::string>();
    }
};

class KilledServerTest : public testing::NetworkTest {
protected:
    ~KilledServerTest() override {
        game.reset();
        if (pid > 0) {
            kill(pid, SIGTERM);
            testing::WaitFor(pid, Clock::now() + std::chrono::seconds(10));
        }
    }

    // Starts the server on the world file; `game` is a client of it.
    void Start() {
        const std::string run = std::to_string(++runs);
        const fs::path out = folder / ("server" + run + ".out");
        pid = testing::Spawn({GORVANE_SERVER_EXE, "--port", "0", "--data", world.string()}, {}, out,
                             folder / ("server" + run + ".log"));
        ASSERT_GT(pid, 0);
        std::string text;
        for (const auto deadline = Clock::now() + std::chrono::seconds(30);
             text.find('\n') == std::string::npos && Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(20)))
            text = testing::ReadText(out);
        ASSERT_EQ(text.rfind("listening on 127.0.0.1:", 0), 0u)
            << text << testing::ReadText(folder / ("server" + run + ".log"));
        game = ClientOn("127.0.0.1", std::stoi(text.substr(23)), "gorvanekey");
    }
    void Kill() {
        kill(pid, SIGKILL);
        EXPECT_EQ(testing::WaitFor(pid, Clock::now() + std::chrono::seconds(10)), 128 + SIGKILL);
        pid = -1;
    }

    std::int64_t Credits() {
        return Json::parse(Run(game->GetAccountAsync(session)).Wallet).value("credits", 0);
    }
    std::int64_t Potions() {
        std::int64_t quantity = 0;
        for (const auto& object :
             Run(game->ListStorageObjectsAsync(session, playerstore::ItemStacksCollection,
                                               session->UserId(), 100))
                 .Objects) {
            const Json stack = Json::parse(object.Value);
            if (stack.value("targetId", "") == "item-potion")
                quantity += stack.value("quantity", std::int64_t{0});
        }
        return quantity;
    }

    prefs::TemporaryUserData userData;
    fs::path folder = userData.Folder();
    fs::path world = folder / "world.db";
    int runs = 0;
    pid_t pid = -1;
    std::shared_ptr<gameserver::IClient> game;
    gameserver::SessionPtr session;
};

TEST_F(KilledServerTest, NothingAnsweredIsLostAndNothingIsGrantedTwice) {
    Start();
    session = Run(game->AuthenticateDeviceAsync("killed-server-device"));
    ASSERT_TRUE(session);
    const std::string userId = session->UserId();
    const std::int64_t start = Credits();
    const SampleReceipts receipts;

    // Killed while the purchases are on their way: some answered, the rest not.
    std::vector<tasks::Task<gameserver::ValidatePurchaseResponse>> purchases;
    for (int i = 0; i < kPurchases; ++i)
        purchases.push_back(game->ValidatePurchaseGoogleAsync(
            session, receipts.Payload("killed-" + std::to_string(i))));
    ASSERT_TRUE(Settle([&] { return purchases.front().IsCompleted(); }));
    Kill();
    Settle([&] {
        return std::all_of(purchases.begin(), purchases.end(),
                           [](const auto& task) { return task.IsCompleted(); });
    });
    int answered = 0;
    for (const auto& task : purchases) {
        try {
            task.Result();
            ++answered;
        } catch (const gameserver::TransportException&) {
            // not answered: the server was gone
        }
    }
    ASSERT_GE(answered, 1);

    Start();
    // The same session, account and device.
    EXPECT_EQ(Run(game->GetAccountAsync(session)).User.Id, userId);
    EXPECT_EQ(Run(game->AuthenticateDeviceAsync("killed-server-device"))->UserId(), userId);
    const std::int64_t granted = Credits() - start;
    EXPECT_EQ(granted % kPackCredits, 0) << "a grant is whole or not there";
    EXPECT_GE(granted / kPackCredits, answered) << "every answered grant was kept";
    // Every receipt once more: each transaction is granted once in all.
    for (int i = 0; i < kPurchases; ++i)
        Run(game->ValidatePurchaseGoogleAsync(session,
                                              receipts.Payload("killed-" + std::to_string(i))));
    EXPECT_EQ(Credits(), start + kPurchases * kPackCredits);

    // Killed right after an item was bought: the credits spent and the item are both kept.
    const std::int64_t potions = Potions();
    const auto bought = Run(game->RpcAsync(
        session, "buyItemRpc", Json{{"itemId", "item-potion"}, {"quantity", 2}}.dump()));
    ASSERT_TRUE(Json::parse(bought.Payload.value_or("{}")).value("success", false))
        << bought.Payload.value_or("");
    Kill();
    Start();
    EXPECT_EQ(Credits(), start + kPurchases * kPackCredits - 2 * 30);
    EXPECT_EQ(Potions(), potions + 2);
}

}  // namespace
}  // namespace gorvane
