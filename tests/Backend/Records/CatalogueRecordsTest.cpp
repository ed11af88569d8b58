/*
 * Checks that shop, wallet, reward, item and leaderboard records are read from JSON and written
 * back as expected, and pins how unusual input is treated: null sub-objects, unknown members, text
 * keys and values that must be refused. The tests parse an inline literal or a shared fixture and
 * then look at single members of the result. They share no state, so they can run in any order.
 * Where an ASSERT stands before a dereference or an index, it ends that test early instead of
 * letting it follow a missing value.
 */
#include <gtest/gtest.h>

#include "Backend/Dbos/Dbos.h"
#include "Backend/Struct/Struct.h"
#include "RecordTestSupport.h"
#include "tests/Support/RecordFixtures.h"

namespace gorvane {
namespace {

using testing::ExpectRoundTrip;

TEST(CatalogueRecords, StoreEntryRoundTripAndItsPrice) {
    ItemShopDbo entry = ExpectRoundTrip<ItemShopDbo>(fixtures::StoreEntry);
    ASSERT_TRUE(entry.PriceOptions);
    EXPECT_EQ(entry.PriceOptions->Price, 120);
    EXPECT_FLOAT_EQ(*entry.PriceOptions->Discount, 0.25f);
    EXPECT_EQ(entry.Category, ItemShopCategory::Consumables);

    // A null priceOptions leaves the whole sub-object absent, while an object with a null discount
    // is present and lacks just the discount. Code that wants a discount therefore has to test
    // both levels before it reads one.
    ItemShopDbo free = json::FromJson<ItemShopDbo>(R"({"itemId":"x","priceOptions":null})");
    EXPECT_FALSE(free.PriceOptions);
    ItemShopDbo full = json::FromJson<ItemShopDbo>(R"({"priceOptions":{"discount":null}})");
    ASSERT_TRUE(full.PriceOptions);
    EXPECT_FALSE(full.PriceOptions->Discount);
}

TEST(CatalogueRecords, WalletRoundTripIgnoresUnknownBalances) {
    auto wallet = ExpectRoundTrip<std::shared_ptr<WalletDbo>>(fixtures::Wallet);
    ASSERT_TRUE(wallet);
    EXPECT_EQ(wallet->Credits, 900);
    // The unknown "coal" is skipped instead of failing the read, and MissionCoin, which the body
    // leaves out, reads as 0.
    auto partial = json::FromJson<std::shared_ptr<WalletDbo>>(R"({"gvt":3,"coal":12})");
    EXPECT_EQ(partial->GVT, 3);
    EXPECT_EQ(partial->MissionCoin, 0);
    // The JSON text null gives an empty pointer and no exception, so a wallet read this way needs
    // a check before use.
    EXPECT_FALSE(json::FromJson<std::shared_ptr<WalletDbo>>("null"));
}

TEST(CatalogueRecords, RewardLinesTakeTheItemFromItem) {
    auto reward = json::FromJson<PlayerReward>(R"({"type":1,"definition":2,"item":"crate"})");
    EXPECT_EQ(reward.itemId, "crate");
    EXPECT_EQ(reward.type, RewardType::Item_Reward);
    EXPECT_FALSE(reward.quantity);
    // The identifier comes from the member "item". A body that says "itemId" parses without an
    // error but leaves the field null, so the difference in names is easy to miss.
    EXPECT_TRUE(json::FromJson<PlayerReward>(R"({"itemId":"crate"})").itemId.IsNull());
    // An explicit null for type throws, whereas the body just above leaves type out and is
    // accepted.
    EXPECT_THROW(json::FromJson<PlayerReward>(R"({"type":null})"), json::JsonError);

    RewardDbo table =
        json::FromJson<RewardDbo>(R"({"gold":{"coin":6,"quantity":500},"topTen":null})");
    ASSERT_TRUE(table.Gold);
    // The 6 in the body has to equal CREDITS; coin is compared as a number, hence the cast of the
    // enumerator.
    EXPECT_EQ(table.Gold->coin, static_cast<int>(CoinType::CREDITS));
    EXPECT_FALSE(table.TopTen);
}

TEST(CatalogueRecords, LevelRewardsAreKeyedByLevel) {
    auto rewards = json::FromJson<MonsterLevelRewards>(
        R"({"monsterLevelRewardSpecs":{"5":[{"levelRequired":5,"name":"Crate","item":"crate",)"
        R"("coin":null,"quant":1,"gainNewAbility":true,"received":false}],"10":[]}})");
    // JSON object keys are texts, but the lookup is by number: "5" is found as 5 and "10" as 10.
    const auto& level5 = rewards.MonsterLevelRewardSpecs.at(5);
    ASSERT_EQ(level5.size(), 1u);
    EXPECT_EQ(level5[0]->ItemId, "crate");
    EXPECT_EQ(level5[0]->Quantity, 1);
    EXPECT_FALSE(level5[0]->CoinType);
    // An empty array keeps its level in the map with no rewards, which is not the same as a level
    // that is missing.
    EXPECT_TRUE(rewards.MonsterLevelRewardSpecs.at(10).empty());
    testing::ExpectStableWrite(rewards);
}

TEST(CatalogueRecords, EquippedItemsAreKeyedBySlotText) {
    auto equipped = json::FromJson<EquipedItems>(
        R"({"items":{"0":{"slotId":0,"levelRestriction":0,"itemId":"potion","remainingUses":2},)"
        R"("2":{"slotId":2,"levelRestriction":10,"itemId":"","remainingUses":0}}})");
    ASSERT_EQ(equipped.items.size(), 2u);
    // Slot keys stay texts here, unlike the numeric levels of the monster rewards, so the lookup
    // needs "0" and not 0. Slot "2" has an empty itemId and no uses left but still counts as an
    // entry.
    EXPECT_EQ(equipped.items.at("0")->ItemId, "potion");
    EXPECT_EQ(equipped.items.at("2")->LevelRestriction, 10u);
    EXPECT_FALSE(equipped.items.contains("1"));
    // A negative remainingUses throws, and the failure inside one slot fails the read of the whole
    // record.
    EXPECT_THROW(json::FromJson<EquipedItems>(R"({"items":{"0":{"remainingUses":-2}}})"),
                 json::JsonError);
}

TEST(CatalogueRecords, LeaderboardTabVersionsByNumberOrName) {
    TabDbo tab = json::FromJson<TabDbo>(
        R"({"active":true,"versions":{"0":{"active":true,"id":0},"WEEKLY":{"active":true,"id":3}},)"
        R"("default":1})");
    // Version keys and the default may be given as a number or a name. Here "0" is found as
    // ALLTIME, "WEEKLY" by its name, and the default 1 is WEEKLY too.
    EXPECT_EQ(tab.Default, LeaderboardVersion::WEEKLY);
    EXPECT_EQ(tab.Versions.at(LeaderboardVersion::ALLTIME).Id,
              LeaderboardBattleModeType::LEADERBOARD_WIN_MATCH_1);
    // The id belongs to another enumeration than the key: the weekly tab is 1 as a version but 3
    // as a battle mode type.
    EXPECT_EQ(tab.Versions.at(LeaderboardVersion::WEEKLY).Id,
              LeaderboardBattleModeType::LEADERBOARD_WIN_MATCH_1_WEEKLY);
    // An unknown name used as a key throws, so such a version is not dropped quietly.
    EXPECT_THROW(json::FromJson<TabDbo>(R"({"versions":{"MONTHLY":{}}})"), json::JsonError);
}

TEST(CatalogueRecords, OtherCatalogueRecordsRoundTrip) {
    ExpectRoundTrip<ItemDbo>(
        R"({"id":"potion","name":"Potion","type":6,"useType":0,"modifier":{"type":0,)"
        R"("magnitudeType":1,"magnitude":0.25,"abilityGroup":8,"targetType":0},)"
        R"("effect":"heal","bundle":null})");
    ExpectRoundTrip<BundleDbo>(
        R"({"id":"b1","name":"Starter","items":[{"targetId":"potion","quantity":3}]})");
    ExpectRoundTrip<OfferDbo>(
        R"({"id":2,"cost":100,"type":"tickets","amount":5,"onSale":true,"discount":"10%"})");
    ExpectRoundTrip<DnaDbo>(
        R"({"name":"Speed","description":"Acts first","baseValue":10.0,"valueFormat":"{0}",)"
        R"("effects":[{"type":"initiative","value":"1","multiplier":1.5,"baseValue":2.0}],)"
        R"("index":4})");
    ExpectRoundTrip<TipDbo>(R"({"id":"t1","title":"Tip","description":"Rest","enabled":true})");
    ExpectRoundTrip<PrizeDbo>(R"({"key":"p1","slice":3,"name":"Credits"})");
}

}  // namespace
}  // namespace gorvane
