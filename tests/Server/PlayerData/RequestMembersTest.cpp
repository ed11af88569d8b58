// What the player-data handlers make of requests with members missing or of another type: a
// member not given as its type is not given, where that differs from its zero value; and the
// in-game selection's two forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/GameServer/Wire.h"
#include "Server/AccountRpcs.h"
#include "Server/InventoryRpcs.h"
#include "Server/PlayerDataHandlers.h"
#include "Server/PlayerStore.h"
#include "testing/GameServer/TestServerOptions.h"

namespace gorvane {
namespace {

using gameserver::CredentialKind;
using gameserver::TransportResponse;
using Json = nlohmann::json;
namespace ops = gameserver::ops;

// Gives each test a new server with the player-data, inventory and account handlers installed and
// one device signed in. The constructor signs in with the server key, keeps the session token for
// Call, and reads the user id that the tests need to look into the player's store directly.
class RequestMembersTest : public ::testing::Test {
protected:
    RequestMembersTest() {
        server = gameserver::embedded::CreateEmbeddedServer(
            data::DataAssets::DefaultRoot() / "ServerWorld" / "Default.json",
            gameserver::embedded::TestServerOptions());
        PlayerDataHandlers::Install(*server);
        InventoryRpcs::Install(*server);
        AccountRpcs::Install(*server);
        // The server key is accepted here because no session exists yet; later requests carry the
        // token. A sign-in that fails has no Token, so at() throws and the test stops before it
        // checks anything.
        const TransportResponse answer =
            server->Handle({ops::kAuthenticateDevice, CredentialKind::ServerKey,
                            server->ServerKey(), Json{{"Id", "members-device-0001"}}.dump()});
        token = Json::parse(answer.Body).at("Token");
        const TransportResponse account =
            server->Handle({ops::kAccountGet, CredentialKind::Session, token, "{}"});
        userId = Json::parse(account.Body)["User"]["Id"];
    }

    // The payload travels as a string inside the request's JSON. It is passed on as written, so a
    // test can send an array or a member of the wrong type without the helper correcting it.
    TransportResponse Call(const std::string& id, const std::string& payload) {
        return server->Handle({ops::kRpc, CredentialKind::Session, token,
                               Json{{"Id", id}, {"Payload", payload}}.dump()});
    }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::string token;
    std::string userId;
};

TEST_F(RequestMembersTest, AMemberNotGivenAsItsTypeIsNotGiven) {
    // The player owns the item, so the equip cases below fail over the slot and not for want of
    // something to equip.
    playerstore::AddItems(*server, userId, "chowForNow", 2);
    struct Case {
        const char* id;
        const char* payload;
        int status;
        // The answer's payload (status 200) or the error message.
        const char* answer;
    };
    // The cases come close to a zero value on purpose. A missing slotId or 0.5 must not become
    // slot 0, and the text "0" is no loot pot. A missing accept is refused, while a given false
    // goes on to the search for the mail. The payload [] is valid JSON but no object, so it is an
    // error and not a refusal.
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
         }) {
        SCOPED_TRACE(std::string(c.id) + " " + c.payload);
        const TransportResponse response = Call(c.id, c.payload);
        ASSERT_EQ(response.StatusCode, c.status) << response.Body;
        const Json body = Json::parse(response.Body);
        // Status 200 covers refusals too, since the handler puts them in its payload. That payload
        // is compared as text, so the order of its members counts.
        if (c.status == 200)
            EXPECT_EQ(body.value("Payload", ""), c.answer);
        else
            EXPECT_EQ(body["Error"].value("Message", ""), c.answer);
    }
    // None of the refused equips and uses may have taken an item.
    EXPECT_EQ(playerstore::OwnedQuantity(*server, userId, "chowForNow"), 2u);
}

// The member's name chooses the form of the answer. With monsterIds the answer is a list and a bad
// id is an error of status 400; with monsterId it is an object with success and response, and the
// same bad id comes back with status 200.
TEST_F(RequestMembersTest, TheInGameSelectionReadsEitherFormAndAnswersInIt) {
    struct Case {
        const char* payload;
        int status;
        const char* answer;
    };
    // A null list counts as an empty selection. In ["a",5] the number is reported although "a"
    // stands before it, and a request with neither member, or one that is no object, gets the
    // general message.
    for (const Case& c : {
             Case{R"({"monsterIds":null})", 200, "[]"},
             Case{R"({"monsterId":[]})", 200, R"({"success":true,"response":""})"},
             Case{R"({"monsterId":"nope"})", 200,
                  R"({"success":false,"response":"Unknown monster nope"})"},
             Case{R"({"monsterIds":["nope"]})", 400, "Unknown monster nope"},
             Case{R"({"monsterIds":["a",5]})", 400, "A monster id is no text."},
             Case{R"({"monsters":[]})", 400, "Expected monster ids."},
             Case{"[1]", 400, "Expected monster ids."},
         }) {
        SCOPED_TRACE(c.payload);
        const TransportResponse response = Call("setUserIngameMonstersRpc", c.payload);
        ASSERT_EQ(response.StatusCode, c.status) << response.Body;
        const Json body = Json::parse(response.Body);
        if (c.status == 200)
            EXPECT_EQ(body.value("Payload", ""), c.answer);
        else
            EXPECT_EQ(body["Error"].value("Message", ""), c.answer);
    }
}

}  // namespace
}  // namespace gorvane
