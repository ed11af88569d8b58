// The player's items, wallet, monsters and purchases on the sample world's server: a client's
// own storage writes reach only the collections it keeps itself, a credit pack is granted only
// for a receipt the local store signed, once per transaction on the server, and a request
// member not given as its type counts as not given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/GameServer/Wire.h"
#include "Server/AccountRpcs.h"
#include "Server/InventoryRpcs.h"
#include "Server/PlayerDataHandlers.h"
#include "Server/PlayerStore.h"
#include "Server/PurchaseRpcs.h"
#include "testing/GameServer/TestServerOptions.h"
#include "testing/Purchasing/FakeStore.h"

namespace gorvane {
namespace {

using gameserver::CredentialKind;
using gameserver::TransportResponse;
using Json = nlohmann::json;
namespace ops = gameserver::ops;

// Stands in for the game's side of the store and keeps the payload of each receipt, so that a test
// can send it to the server itself, changed or unchanged.
class Listener : public purchasing::IStoreListener {
public:
    void OnInitialized(std::shared_ptr<purchasing::IStoreController>) override {}
    void OnInitializeFailed(purchasing::InitializationFailureReason, const std::string&) override {}
    purchasing::PurchaseProcessingResult ProcessPurchase(
        std::shared_ptr<purchasing::Product> purchase) override {
        // The store's receipt is a JSON wrapper; the text in its Payload member is what the server
        // is asked to validate.
        receipts.push_back(Json::parse(purchase->receipt)["Payload"].get<std::string>());
        // The purchase stays open on the store's side, because here granting it is left to the
        // server's validation.
        return purchasing::PurchaseProcessingResult::Pending;
    }
    void OnPurchaseFailed(std::shared_ptr<purchasing::Product>,
                          const purchasing::PurchaseFailureDescription&) override {}
    std::vector<std::string> receipts;
};

// The pack every receipt is bought for; a valid receipt adds 200 credits to the wallet.
constexpr const char* kPack = "com.brinewick.gorvane.200credits";

// Gives each test a new server that also has the purchase handlers. No player is signed in by the
// constructor, since the tests need one or two of them and compare their stores.
class ServerAuthorityTest : public ::testing::Test {
protected:
    ServerAuthorityTest() {
        server = gameserver::embedded::CreateEmbeddedServer(
            data::DataAssets::DefaultRoot() / "ServerWorld" / "Default.json",
            gameserver::embedded::TestServerOptions());
        PlayerDataHandlers::Install(*server);
        InventoryRpcs::Install(*server);
        AccountRpcs::Install(*server);
        PurchaseRpcs::Install(*server);
    }

    // Signs a new device in and gives its user id and token.
    std::pair<std::string, std::string> SignIn(const std::string& device) {
        // A different device id leads to a different account, so each test picks its own and the
        // purchase test gets two separate players.
        const TransportResponse answer =
            server->Handle({ops::kAuthenticateDevice, CredentialKind::ServerKey,
                            server->ServerKey(), Json{{"Id", device}}.dump()});
        const std::string token = Json::parse(answer.Body).at("Token");
        // The sign-in answer is used only for its token, so the user id is read from the account
        // with that token.
        const TransportResponse account =
            server->Handle({ops::kAccountGet, CredentialKind::Session, token, "{}"});
        return {Json::parse(account.Body)["User"]["Id"], token};
    }

    // Sends any operation under a player's session. The token decides whose data is touched, which
    // lets the purchase test send one receipt as two players.
    TransportResponse Request(const std::string& token, const char* op, const Json& body) {
        return server->Handle({op, CredentialKind::Session, token, body.dump()});
    }

    // A receipt payload of a store signing with `signingKey` ("" signs nothing).
    std::string Receipt(const std::string& signingKey) {
        // Every receipt comes from a store of its own, so a key set for one cannot carry over to
        // the next. The order matters: the key first, then the listener and the pack, then the
        // purchase.
        auto store = std::make_shared<purchasing::FakeStore>();
        if (!signingKey.empty())
            EXPECT_TRUE(store->SetSigningKey(signingKey));
        auto listener = std::make_shared<Listener>();
        store->Initialize(listener, {{kPack}});
        store->InitiatePurchase(kPack);
        EXPECT_EQ(listener->receipts.size(), 1u);
        // The purchase has reached the listener by the time InitiatePurchase returns. If none
        // came, the check above has failed already and the empty text avoids reading past the end
        // of the list.
        return listener->receipts.empty() ? std::string() : listener->receipts[0];
    }

    // Calls RPC `id` and expects the answer `answer` (status 200) or the error message `answer`.
    void ExpectAnswer(const std::string& token, const std::string& id, const std::string& payload,
                      int status, const std::string& answer) {
        SCOPED_TRACE(id + " " + payload);
        const TransportResponse response =
            Request(token, ops::kRpc, {{"Id", id}, {"Payload", payload}});
        // A fatal failure leaves only this helper, so the caller's loop still goes through its
        // remaining cases.
        ASSERT_EQ(response.StatusCode, status) << response.Body;
        const Json body = Json::parse(response.Body);
        // A refusal may also have status 200, with the reason in its payload; the Error member is
        // read for the other statuses.
        if (status == 200)
            EXPECT_EQ(body.value("Payload", ""), answer);
        else
            EXPECT_EQ(body["Error"].value("Message", ""), answer);
    }

    // The wallet is stored as JSON text, and one without the member counts as 0 credits. The id
    // must belong to an account that exists, as the result is dereferenced directly.
    std::int64_t Credits(const std::string& userId) {
        return Json::parse(server->FindAccount(userId)->Wallet).value("credits", 0);
    }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
};

// Tries to write and to delete in each collection, then looks at the store itself, because a
// status of 403 alone would not show that nothing was kept.
TEST_F(ServerAuthorityTest, ClientWritesReachOnlyTheCollectionsTheClientKeeps) {
    const auto [userId, token] = SignIn("authority-device-0001");
    struct Case {
        const char* collection;
        Json value;
        int status;
    };
    // The refused collections hold what the server decides: items, monsters, purchases, missions,
    // tickets and teams. Favorites and scene progress are the two in this table that a client may
    // write.
    const Case cases[] = {
        {"ItemStacks", {{"targetId", "woodenCrate"}, {"quantity", 1000}}, 403},
        {"Monsters", {{"nftId", "forged"}, {"level", 99}}, 403},
        {"EquippedItems", {{"items", Json::object()}}, 403},
        {"IAPPurchases", {{"transactions", Json::array()}}, 403},
        {"IAPTransactions", {{"userId", "x"}}, 403},
        {"PlayerMissions", {{"missions", Json::array()}}, 403},
        {"WheelTickets", {{"day", 0}}, 403},
        {"BattleTeams", {{"monsters", Json::array()}}, 403},
        {"Favorites", {{"favoriteMonsters", Json::array()}}, 200},
        {"Progressions", {{"sceneIntroProgress", Json::array()}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collection);
        const Json write{{"Objects", Json::array({{{"Collection", c.collection},
                                                   {"Key", "k"},
                                                   {"Value", c.value.dump()},
                                                   {"PermissionRead", 1},
                                                   {"PermissionWrite", 1}}})}};
        EXPECT_EQ(Request(token, ops::kStorageWrite, write).StatusCode, c.status);
        // The delete must get the same answer as the write. In a refused collection nothing was
        // stored under the key, so the 403 comes from the collection and not from the object; in
        // an allowed one it removes what was just written.
        const Json remove{
            {"ObjectIds", Json::array({{{"Collection", c.collection}, {"Key", "k"}}})}};
        EXPECT_EQ(Request(token, ops::kStorageDelete, remove).StatusCode, c.status);
    }
    EXPECT_EQ(playerstore::OwnedQuantity(*server, userId, "woodenCrate"), 0u);
    // Goes one step further than the quantity: opening the crate that was written must not succeed
    // either, as that would turn a refused write into real items.
    const TransportResponse opened = Request(
        token, ops::kRpc, {{"Id", "openItemRpc"}, {"Payload", R"({"itemId":"woodenCrate"})"}});
    // Parsed twice because the RPC's answer is text inside the response. An error has no payload
    // and becomes an empty object, which counts as no success.
    const Json payload = Json::parse(Json::parse(opened.Body).value("Payload", "{}"));
    EXPECT_NE(payload.value("success", false), true) << opened.Body;
    // No cluckCharge may have reached the player through the attempt to open the crate.
    EXPECT_EQ(playerstore::OwnedQuantity(*server, userId, "cluckCharge"), 0u);
}

// The steps share one server and build on each other, so the expected credits are running totals.
// Both players are checked after each step, which also catches a grant that reaches the wrong one.
TEST_F(ServerAuthorityTest, OnlyASignedReceiptGrantsItsPackOncePerServer) {
    const auto [first, firstToken] = SignIn("authority-device-0002");
    const auto [second, secondToken] = SignIn("authority-device-0003");
    // A receipt made with this key is the one the server accepts; the others differ from it in
    // their key or their content.
    const std::string signingKey =
        purchasing::LocalStore::LoadSigningKey(data::DataAssets(), "Local");
    // Made once and sent three times, so the last steps repeat the very same transaction.
    const std::string signed_ = Receipt(signingKey);
    Json forged = Json::parse(signed_);
    // Only the transaction id changes, and the rest stays as it was signed. A server that looked
    // only for the presence of a signature would take this for a new purchase.
    forged["transactionId"] = "LOCAL-forged-1";
    struct Step {
        const char* what;
        std::string token;
        std::string receipt;
        int status;
        std::int64_t firstCredits;
        std::int64_t secondCredits;
    };
    // Read from the first player only. The table uses it for both, so it needs new accounts to
    // start with equal credits.
    const std::int64_t base = Credits(first);
    // The order carries meaning: the three bad receipts come first and must leave the transaction
    // unused. Then the signed one grants 200, the same player sending it again gets status 200 but
    // stays at base + 200, and the second player is refused with nothing granted.
    const Step steps[] = {
        {"self-made", firstToken, Receipt(""), 400, base, base},
        {"another key", firstToken, Receipt("9o4PrkLiRn7dBW83/I0/a5aUHCXTscrU30l0aHCDFoQ="), 400,
         base, base},
        {"altered", firstToken, forged.dump(), 400, base, base},
        {"signed", firstToken, signed_, 200, base + 200, base},
        {"again", firstToken, signed_, 200, base + 200, base},
        {"another player", secondToken, signed_, 400, base + 200, base},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The local store's receipts go through the operation for Google purchases.
        const TransportResponse answer =
            Request(step.token, ops::kPurchaseValidateGoogle, {{"Receipt", step.receipt}});
        EXPECT_EQ(answer.StatusCode, step.status) << answer.Body;
        EXPECT_EQ(Credits(first), step.firstCredits);
        EXPECT_EQ(Credits(second), step.secondCredits);
    }
}

TEST_F(ServerAuthorityTest, ARequestMemberNotGivenAsItsTypeIsNotGiven) {
    const auto [userId, token] = SignIn("authority-device-0004");
    // Owning the item rules out an empty inventory as the reason for the refusals below.
    playerstore::AddItems(*server, userId, "chowForNow", 2);
    struct Case {
        const char* id;
        const char* payload;
        int status;
        // The answer's payload (status 200) or the error message.
        const char* answer;
    };
    // Each request leaves out a member or gives it as another type, except the mail case with
    // accept false, which is a proper value and therefore gets as far as looking for the mail.
    // Refusals made by a handler come as a payload with status 200, while a missing report reason
    // or a payload that is no object gives status 400.
    for (const Case& c : {
             Case{"equipBattleItemRpc", R"({"itemId":"chowForNow"})", 200,
                  R"({"success":false,"itemsEquipped":null})"},
             Case{"equipBattleItemRpc", R"({"itemId":"chowForNow","slotId":0.5})", 200,
                  R"({"success":false,"itemsEquipped":null})"},
             Case{"retrieveMailRpc", R"({"id":"mail-none"})", 200,
                  R"({"success":false,"response":"A mail and an answer are needed."})"},
             Case{"retrieveMailRpc", R"({"id":"mail-none","accept":false})", 200,
                  R"({"success":false,"response":"Mail not found."})"},
             Case{"setLootPotReserverRpc", R"({"lootPot":"0"})", 200,
                  R"({"success":false,"errorMessage":"Invalid loot pot."})"},
             Case{"reportUserAfterMatchRpc", R"({"userId":"someone","reason":"1"})", 400,
                  "A player and a reason are needed."},
             Case{"useItemRpc", R"({"itemId":["chowForNow"]})", 200,
                  R"({"success":false,"message":"No item was given."})"},
             Case{"buyItemRpc", "[]", 400, "The payload must be a JSON object."},
         })
        ExpectAnswer(token, c.id, c.payload, c.status, c.answer);
    // The quantity is the same as before, so no refused request used up or moved an item.
    EXPECT_EQ(playerstore::OwnedQuantity(*server, userId, "chowForNow"), 2u);
}

// The two member names lead to different contracts: monsterId reports an unknown monster inside a
// successful response, and monsterIds reports it as an error. A client that reads one form cannot
// be answered in the other.
TEST_F(ServerAuthorityTest, TheInGameSelectionReadsEitherFormAndAnswersInIt) {
    const std::string token = SignIn("authority-device-0005").second;
    struct Case {
        const char* payload;
        int status;
        const char* answer;
    };
    // An empty selection is accepted in both forms, whether as null or as []. The last two
    // requests name neither member and share one message.
    for (const Case& c : {
             Case{R"({"monsterIds":null})", 200, "[]"},
             Case{R"({"monsterId":[]})", 200, R"({"success":true,"response":""})"},
             Case{R"({"monsterId":"nope"})", 200,
                  R"({"success":false,"response":"Unknown monster nope"})"},
             Case{R"({"monsterIds":["nope"]})", 400, "Unknown monster nope"},
             Case{R"({"monsterIds":["a",5]})", 400, "A monster id is no text."},
             Case{R"({"monsters":[]})", 400, "Expected monster ids."},
             Case{"[1]", 400, "Expected monster ids."},
         })
        ExpectAnswer(token, "setUserIngameMonstersRpc", c.payload, c.status, c.answer);
}

}  // namespace
}  // namespace gorvane
