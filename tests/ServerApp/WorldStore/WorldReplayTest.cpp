// The world kept in an SQLite file: what a server changed through requests and server-side calls
// is there again when a new server loads the same sample world and replays the file, deleted
// sample records stay deleted, and a change the store refused is answered as a failure and kept
// for the next commit.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Wire.h"
#include "ServerApp/SqliteWorldStore.h"
#include "testing/GameServer/TestServerOptions.h"
#include "testing/Prefs/TemporaryUserData.h"

namespace gorvane {
namespace {

namespace embedded = gameserver::embedded;
namespace ops = gameserver::ops;
using gameserver::Json;

// The server key on both sides: SampleServer builds the server's options from it, and Call sends
// it as the secret when it is given no token, so both uses have to share one value.
constexpr const char* kKey = "testkey";

// The sample world every run loads before the store is replayed.
std::shared_ptr<embedded::EmbeddedServer> SampleServer() {
    // Each run has to build this same starting world, because the file holds what happened after
    // it. The tests tell the two apart by value: credits 100 here against 250 later, score 5 here
    // against 9 later.
    auto server = embedded::EmbeddedServer::Create(embedded::TestServerOptions(kKey));
    embedded::NewAccount seeded;
    seeded.UserId = "seeded";
    seeded.Username = "seeded";
    seeded.DeviceIds = {"seeded-device"};
    seeded.Wallet = R"({"credits":100})";
    server->AddAccount(seeded);
    gameserver::WriteStorageObject object;
    object.Collection = "Notes";
    object.Key = "welcome";
    object.Value = R"({"text":"hello"})";
    server->WriteStorage("seeded", object);
    // The same object goes out again with just its key changed, so "kept" has the collection and
    // value of "welcome". The first test deletes "welcome" and leaves "kept", which shows that the
    // replay removes the deleted record and not its neighbour.
    object.Key = "kept";
    server->WriteStorage("seeded", object);
    server->CreateLeaderboard("wins");
    server->WriteLeaderboardRecord("wins", "seeded", "seeded", 5);
    return server;
}

// Answers `op` on `server` with the server key (no `token`) or a session; the answer's body.
Json Call(embedded::EmbeddedServer& server, const std::string& op, const Json& body,
          const std::string& token = "", int status = 200) {
    gameserver::TransportRequest request;
    request.Operation = op;
    // An empty token selects the server key, so a call meant to act for a user must pass the token
    // SignIn returned. The kind and the secret are chosen by the same test and have to stay in
    // step.
    request.Credential =
        token.empty() ? gameserver::CredentialKind::ServerKey : gameserver::CredentialKind::Session;
    request.Secret = token.empty() ? kKey : token;
    request.Body = body.dump();
    const auto response = server.Handle(request);
    // A wrong status is reported with the operation and the answer's body but does not end the
    // test, since a fatal gtest assertion cannot be used in a function that returns a value. The
    // body is parsed either way.
    EXPECT_EQ(response.StatusCode, status) << op << ": " << response.Body;
    return Json::parse(response.Body);
}

std::string SignIn(embedded::EmbeddedServer& server, const std::string& device) {
    // "Create" lets an unknown device such as "new-device" receive an account, while
    // "seeded-device" leads to the account that already lists it. The request carries no token, so
    // it goes out with the server key.
    return Call(server, ops::kAuthenticateDevice, {{"Id", device}, {"Create", true}})["Token"];
}

class WorldReplayTest : public ::testing::Test {
protected:
    std::shared_ptr<embedded::EmbeddedServer> Run() {
        auto server = SampleServer();
        // Attached last, so that the file's records are replayed over a world that is already
        // loaded. No pointer to the store is kept here, which leaves its lifetime to the server.
        server->UseWorldStore(std::make_shared<serverapp::SqliteWorldStore>(file));
        return server;
    }

    // Declared before the file path, whose initializer calls Folder(); members are initialized in
    // the order of their declaration.
    prefs::TemporaryUserData userData;
    std::filesystem::path file = userData.Folder() / "world.db";
};

TEST_F(WorldReplayTest, ANewServerOnTheFileHasEveryChangeOfTheLastOne) {
    std::string token;
    std::string newcomer;
    std::string purchaseTime;
    {
        // The inner scope ends the first server before Run opens the file again, because a second
        // store on a file in use throws. Just the three strings declared above outlive it, so the
        // checks below can draw on nothing else from the first run.
        auto server = Run();
        token = SignIn(*server, "new-device");
        newcomer = Call(*server, ops::kAccountGet, Json::object(), token)["User"]["Id"];
        Call(*server, ops::kAccountUpdate, {{"DisplayName", "Newcomer"}}, token);
        Call(*server, ops::kStorageWrite,
             {{"Objects",
               {{{"Collection", "Notes"},
                 {"Key", "mine"},
                 {"Value", R"({"n":1})"},
                 {"PermissionRead", 1},
                 {"PermissionWrite", 1}}}}},
             token);
        Call(*server, ops::kFriendAdd, {{"Ids", {"seeded"}}}, token);
        // The time is kept for the end of the test: validating order GPA.1 again on the second
        // server must give this same CreateTime, which shows that the purchase record itself was
        // replayed.
        purchaseTime = Call(*server, ops::kPurchaseValidateGoogle,
                            {{"Receipt", R"({"orderId":"GPA.1","productId":"pack"})"}},
                            token)["ValidatedPurchases"][0]["CreateTime"];
        const std::string seededToken = SignIn(*server, "seeded-device");
        // The deletion has to be recorded as a change of its own. The next SampleServer writes
        // "welcome" again, so a file that merely lacked the record would let it come back.
        Call(*server, ops::kStorageDelete,
             {{"ObjectIds", {{{"Collection", "Notes"}, {"Key", "welcome"}}}}}, seededToken);
        // This change and the next one are made on the server object instead of through Handle, so
        // the test covers both ways a change can reach the store.
        server->SetWallet("seeded", R"({"credits":250})");
        // Score 9 against the sample's 5 puts the newcomer first on the board, so the order
        // checked after the restart depends on this replayed record.
        server->WriteLeaderboardRecord("wins", newcomer, "newcomer", 9);
    }

    auto server = Run();
    EXPECT_EQ(server->FindAccount("seeded")->Wallet, R"({"credits":250})");
    EXPECT_EQ(server->FindAccount(newcomer)->User.DisplayName, "Newcomer");
    // The session and the device still lead to the same account.
    EXPECT_EQ(Call(*server, ops::kAccountGet, Json::object(), token)["User"]["Id"], newcomer);
    EXPECT_EQ(SignIn(*server, "new-device").empty(), false);
    EXPECT_EQ(server->FindAccount(newcomer)->User.Id, newcomer);
    EXPECT_EQ(server->ReadStorage("Notes", "mine", newcomer)->Value, R"({"n":1})");
    EXPECT_FALSE(server->ReadStorage("Notes", "welcome", "seeded")) << "a deleted sample record";
    EXPECT_TRUE(server->ReadStorage("Notes", "kept", "seeded"));
    const Json board =
        Call(*server, ops::kLeaderboardList, {{"LeaderboardId", "wins"}, {"Limit", 10}}, token);
    // The count is a fatal assertion because the next lines index both records. The lists of
    // friends and notifications below are guarded in the same way.
    ASSERT_EQ(board["Records"].size(), 2u);
    EXPECT_EQ(board["Records"][0]["OwnerId"], newcomer);
    EXPECT_EQ(board["Records"][1]["OwnerId"], "seeded");
    // The friend request and its notification, and notifications after them in order.
    const std::string seededToken = SignIn(*server, "seeded-device");
    const Json friends = Call(*server, ops::kFriendList, {{"Limit", 10}}, seededToken);
    ASSERT_EQ(friends["Friends"].size(), 1u);
    EXPECT_EQ(friends["Friends"][0]["User"]["Id"], newcomer);
    // Sent after the replay on purpose: the friend request's notification comes from the file and
    // takes index 0, so the new one must follow it at index 1.
    server->SendNotification("seeded", "later", "{}", 1);
    const Json notes = Call(*server, ops::kNotificationList, {{"Limit", 10}}, seededToken);
    ASSERT_EQ(notes["Notifications"].size(), 2u);
    EXPECT_EQ(notes["Notifications"][1]["Subject"], "later");
    // The same order is seen before, not granted afresh.
    const Json again = Call(*server, ops::kPurchaseValidateGoogle,
                            {{"Receipt", R"({"orderId":"GPA.1","productId":"pack"})"}}, token);
    EXPECT_TRUE(again["ValidatedPurchases"][0]["SeenBefore"].get<bool>());
    EXPECT_EQ(again["ValidatedPurchases"][0]["CreateTime"], purchaseTime);
}

TEST_F(WorldReplayTest, ASignInSeedIsLoadedOnceAcrossRestarts) {
    const auto worldFile = userData.Folder() / "World.json";
    // The folders must exist before the streams open, since an ofstream creates no directories and
    // fails without throwing.
    std::filesystem::create_directories(userData.Folder() / "World" / "SignIn");
    std::ofstream(worldFile) << R"({"accounts": [{"userId": "ada", "username": "ada",
                                                   "deviceIds": ["ada-device"]}]})";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before run() loads the world.
    std::ofstream(userData.Folder() / "World" / "SignIn" / "ada.json")
        << R"({"storage": [{"collection": "Notes", "key": "first", "userId": "ada",
                            "value": {"n": 1}}]})";
    const auto run = [&] {
        auto server = embedded::EmbeddedServer::Create(embedded::TestServerOptions(kKey));
        // The same order as in Run: first the world, then the store that is replayed over it.
        server->LoadWorld(worldFile);
        server->UseWorldStore(std::make_shared<serverapp::SqliteWorldStore>(file));
        return server;
    };
    {
        auto server = run();
        SignIn(*server, "ada-device");
        ASSERT_TRUE(server->ReadStorage("Notes", "first", "ada"));
        // Without this deletion the record would be there after the restart whether it came from
        // the store or from a second loading of the seed. Deleting it makes the two cases differ.
        ASSERT_TRUE(server->DeleteStorage("Notes", "first", "ada"));
    }
    auto server = run();
    // The second sign-in is needed because signing in is what loads the seed; checking straight
    // after the restart would prove nothing.
    SignIn(*server, "ada-device");
    EXPECT_FALSE(server->ReadStorage("Notes", "first", "ada"))
        << "the seed was for the first sign-in only";
}

TEST_F(WorldReplayTest, AFileInUseOrNotADatabaseIsRefused) {
    // Kept alive through the next check, as it is this server's store that has the file in use.
    auto server = Run();
    EXPECT_THROW(serverapp::SqliteWorldStore second(file), std::runtime_error)
        << "a second server on the same file";
    const auto text = userData.Folder() / "notes.txt";
    std::ofstream(text) << "these are not the records of a world, only a few words of text\n";
    EXPECT_THROW(serverapp::SqliteWorldStore other(text), std::runtime_error);
}

// A store that refuses its next commit.
class FlakyStore final : public embedded::IWorldStore {
public:
    // Nothing to replay, so the server goes on with the sample world as it was loaded.
    std::vector<embedded::WorldEntry> Load() override { return {}; }
    void Commit(const std::vector<embedded::WorldEntry>& changes) override {
        if (failNext) {
            // Cleared before the throw, so one commit is refused and the next is accepted. The
            // refused changes are not added to commits.
            failNext = false;
            throw std::runtime_error("disk full");
        }
        commits.push_back(changes);
    }
    bool failNext = false;
    std::vector<std::vector<embedded::WorldEntry>> commits;
};

TEST_F(WorldReplayTest, AChangeTheStoreRefusedIsAnsweredAsAFailureAndKeptForTheNextCommit) {
    auto server = SampleServer();
    // The test keeps its own pointer after handing the store over, to set failNext and to read the
    // commits while the server runs.
    auto store = std::make_shared<FlakyStore>();
    server->UseWorldStore(store);
    const std::string token = SignIn(*server, "flaky-device");
    ASSERT_EQ(store->commits.size(), 1u) << "one commit for the sign-in's account and session";

    store->failNext = true;
    const Json refused = Call(*server, ops::kAccountUpdate, {{"DisplayName", "First"}}, token, 500);
    EXPECT_EQ(refused["Error"]["Message"], "The world could not be saved.");
    Call(*server, ops::kStorageWrite,
         {{"Objects", {{{"Collection", "Notes"}, {"Key", "k"}, {"Value", "{}"}}}}}, token);
    // Two and not three: the refused attempt left no entry, so index 1 is the commit made by the
    // storage write.
    ASSERT_EQ(store->commits.size(), 2u);
    std::set<std::string> kinds;
    for (const auto& entry : store->commits[1])
        kinds.insert(entry.Kind);
    // "account" can come only from the refused DisplayName update, carried over into this commit,
    // and "storage" from the write just made. A set ignores repeats, so the number of entries of a
    // kind is not checked.
    EXPECT_EQ(kinds, (std::set<std::string>{"account", "storage"}));
    // A request that changes nothing commits nothing.
    Call(*server, ops::kAccountGet, Json::object(), token);
    EXPECT_EQ(store->commits.size(), 2u);
}

}  // namespace
}  // namespace gorvane
