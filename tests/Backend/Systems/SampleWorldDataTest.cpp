// The sample data the embedded server ships with reads as the services expect.
#include <algorithm>
#include <map>

#include "Backend/Systems/GlobalDatabaseSystem.h"
#include "Platform/Data/DataAssets.h"
#include "app/LoginServices.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"

namespace gorvane::testing {
namespace {

constexpr const char* kSamplePlayerId = "5f0c8e9a-3b2d-4c71-9e6a-1d2b3c4d5e6f";

// Each test builds its own server and loads the three seed files into it, so what one test
// changes, such as a wallet or a new monster, is not seen by the next.
class SampleWorldDataTest : public PlayerDataTest {
protected:
    SampleWorldDataTest() {
        // The account gets a fixed id instead of a generated one, so a test can address the same
        // player on the server by constant, as the SetWallet call below does.
        AddPlayer("sample-device", "{}", kSamplePlayerId);
        const auto seeds = data::DataAssets::DefaultRoot() / "ServerWorld" / "Default";
        server->LoadWorld(seeds / "GameCatalogue.json");
        server->LoadWorld(seeds / "SamplePlayer.json");
        server->LoadWorld(seeds / "Leaderboards.json");
    }
};

TEST_F(SampleWorldDataTest, TheSamplePlayersRosterTeamAndRewardsLoad) {
    auto service = StartService("sample-device");
    // The size is asserted first because at(0) on the next line throws on an empty list.
    ASSERT_EQ(service->FetchBattleTeams()->size(), 1u);
    EXPECT_EQ(service->FetchBattleTeams()->at(0).MonsterIds.size(), 3u);

    auto roster = Await(service->FirstLoadFetchMonstersAsync(false));
    ASSERT_EQ(roster->size(), 3u);
    for (const auto& monster : *roster) {
        EXPECT_EQ(monster.Attributes.size(), 6u);
        EXPECT_EQ(monster.Abilities.size(), 4u);
        EXPECT_EQ(monster.MonsterBodyPart.Current.size(), 4u);
    }
    EXPECT_EQ(Await(service->FetchMonstersAsync(std::nullopt, true, true))->size(), 3u);
    EXPECT_EQ(Await(service->FetchMonsterLevelRewards())->size(), 3u);
    EXPECT_FALSE(Await(service->GetAvailableAbilities("101"))->abilities.IsNullOrEmpty());
    // Checked last, so that it covers every fetch above.
    EXPECT_TRUE(errors.empty());
}

TEST_F(SampleWorldDataTest, TheSampleCatalogueLoadsEveryCollection) {
    server->RegisterRpc("getServerVersionRpc", [](const auto&, const std::string&) {
        return std::optional<std::string>(R"({"success":true,"response":"0.1.0"})");
    });
    int started = 0;
    // The listener is added before the sign-in event is raised; added later, it could miss the
    // start event and the count would stay 0.
    listeners.Add<AfterStartGlobalIniatilizationEvent>(
        [&](const AfterStartGlobalIniatilizationEvent&) { ++started; });
    // The service has to be installed before the sign-in event that starts it, and the locator is
    // asked for it only after that.
    app::InstallLoginServices({"GlobalDatabaseSystem"});
    bus().Invoke(SignIn("sample-device"));
    auto catalogue = locator().Get<IGlobalDatabaseService>();
    // The Fetch calls below return at once instead of giving a task to await, so the loads need
    // these frames to finish first.
    Step(30);
    // Exactly one: 0 would mean the catalogue never finished starting, 2 that it started twice.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(catalogue->FetchRaces()->size(), 4u);
    EXPECT_EQ(catalogue->FetchAbilities()->size(), 12u);
    EXPECT_EQ(catalogue->FetchItems()->size(), 6u);
    EXPECT_EQ(catalogue->FetchDna()->size(), 6u);
    EXPECT_EQ(catalogue->FetchShopItems(false)->size(), 3u);
    EXPECT_EQ(catalogue->FetchOffers()->size(), 2u);
    EXPECT_EQ(catalogue->FetchPrizes()->size(), 4u);
    EXPECT_EQ(catalogue->FetchBundles()->size(), 1u);
    // A prize table per weekly board, the mission board's and the tournament's; a tab per
    // board family (each shows a board of its own).
    EXPECT_EQ(catalogue->FetchRewards()->size(), 5u);
    EXPECT_EQ(catalogue->FetchTabs()->size(), 5u);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "GlobalDatabaseSystem"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SampleWorldDataTest, AGeneratedMonsterUsesTheSampleCatalogue) {
    auto service = StartService("sample-device");
    server->SetWallet(kSamplePlayerId, R"({"monsterSlot":1})");
    Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 1);
    auto roster = Await(service->FetchMonstersAsync(std::nullopt, false, true));
    // The sample roster holds 3 monsters, so one generated monster makes 4. The test takes the
    // last entry as the new one and therefore relies on the fetch keeping the sample monsters
    // ahead of it.
    ASSERT_EQ(roster->size(), 4u);
    // Its fixed first ability is one of the catalogue's abilities of its genesis, and unlocked.
    const MonsterDbo& made = roster->back();
    const std::string first = made.Abilities[0].AbilityId.Str();
    const Genesis genesis = made.Genesis[0];
    // The ability "ab-focus" is in every list, the others in one each. A Fire monster passes with
    // "ab-ember" or "ab-focus" but fails with "ab-tide".
    const std::map<Genesis, std::vector<std::string>> ofGenesis{
        {Genesis::Fire, {"ab-ember", "ab-inferno", "ab-focus"}},
        {Genesis::Water, {"ab-tide", "ab-mending", "ab-focus"}},
        {Genesis::Toxic, {"ab-venom", "ab-miasma", "ab-focus"}},
        {Genesis::Earth, {"ab-quake", "ab-stoneskin", "ab-focus"}},
        {Genesis::Ice, {"ab-frost", "ab-glacier", "ab-focus"}},
        {Genesis::DarkMatter, {"ab-void", "ab-focus"}}};
    // A genesis that is not a key of the table makes at() throw, which fails the test, so a new
    // genesis in the catalogue needs a row here.
    const auto& allowed = ofGenesis.at(genesis);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), first), allowed.end()) << first;
    const auto unlocked = Await(service->GetAvailableAbilities(made.NftId.Str()));
    ASSERT_TRUE(unlocked);
    for (const auto& id : unlocked->abilities)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), id.Str()), allowed.end()) << id.Str();
    EXPECT_EQ(made.MonsterBodyPart.Current.size(), 4u);
}

}  // namespace
}  // namespace gorvane::testing
