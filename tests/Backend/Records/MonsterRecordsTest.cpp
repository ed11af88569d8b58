/*
 * Checks how monster and ability records are read from and written to JSON, with most weight on
 * what the reader accepts, refuses or leaves absent. Full fixtures cover the complete records, and
 * short literals isolate one rule at a time, such as ignored letter case, unknown enumeration
 * numbers or an invalid level. Some tests search the written text as well, because member names,
 * null lists and the derived id show up there. One test looks at copying instead, where lists are
 * shared but plain fields are not.
 */
#include <gtest/gtest.h>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "RecordTestSupport.h"
#include "tests/Support/RecordFixtures.h"

namespace gorvane {
namespace {

using testing::ExpectRoundTrip;

TEST(MonsterRecords, MonsterRoundTrip) {
    MonsterDbo monster = ExpectRoundTrip<MonsterDbo>(fixtures::Monster);
    EXPECT_EQ(monster.NftId, "nft-4211");
    EXPECT_EQ(monster.Tier, Tier::Rare);
    ASSERT_EQ(monster.Attributes.size(), 6u);
    EXPECT_EQ(monster.Attributes[5].Id, "health");
    EXPECT_FLOAT_EQ(monster.CurrentEnergyPoints.Percentage, 0.75f);
    EXPECT_TRUE(monster.Abilities[0].Immutable);
    // The fourth ability is an entry with a null id, so the length of the list does not tell how
    // many abilities a monster has.
    EXPECT_TRUE(monster.Abilities[3].AbilityId.IsNull());
    EXPECT_EQ(monster.Items[0].SlotId, ItemSlotId::FirstItemSlot);
    ASSERT_TRUE(monster.MatchHistory);
    EXPECT_EQ(monster.MatchHistory->wins, 37);
    ASSERT_TRUE(monster.Staking);
    EXPECT_EQ(monster.Staking->StartedWhen, 1717000000);
    // The map is looked up by number although JSON writes the key as the text "29". The same 29 is
    // the number of the Body layer.
    const MonsterSkinInfo& body = monster.MonsterBodyPart.Current.at(29);
    EXPECT_EQ(body.Layer, MonsterLayer::Body);
    EXPECT_EQ(body.HexColor[1], "332211");
    EXPECT_EQ(monster.MonsterBodyPart.Available.at(29).size(), 2u);
    // The record's order of the skins is kept.
    EXPECT_EQ(monster.MonsterBodyPart.Current.begin()->first, 29);
}

TEST(MonsterRecords, AbsentStakingAndHistoryReadAsAbsent) {
    MonsterDbo monster = json::FromJson<MonsterDbo>(R"({"nftId":"a","level":2})");
    EXPECT_FALSE(monster.Staking);
    EXPECT_FALSE(monster.MatchHistory);
    EXPECT_TRUE(monster.Genesis.IsNull());
    // The energy points are held by value, so a missing member reads as 0. Unlike Staking and
    // MatchHistory, this field cannot tell "not sent" from "zero".
    EXPECT_EQ(monster.CurrentEnergyPoints.Percentage, 0.0f);
}

TEST(MonsterRecords, IdFollowsNftIdAndIsNeverRead) {
    // The "id" in the body is accepted without an error but has no effect, because Id() follows
    // NftId.
    MonsterDbo monster = json::FromJson<MonsterDbo>(R"({"id":"other","nftId":"nft-1"})");
    EXPECT_EQ(monster.NftId, "nft-1");
    EXPECT_EQ(monster.Id(), "nft-1");
    std::string written = json::ToJson(monster);
    EXPECT_NE(written.find(R"("nftId":"nft-1")"), std::string::npos);
    // The expected ending is 14 characters long: the comma, 4 for "id" with its quotes, the colon,
    // 7 for "nft-1" with its quotes and the brace. A change to the identifier changes that count.
    // The check also pins id as the last member written.
    EXPECT_EQ(written.substr(written.size() - 14), R"(,"id":"nft-1"})");
}

TEST(MonsterRecords, LetterCaseOfMemberNamesIsIgnored) {
    MonsterDbo monster =
        json::FromJson<MonsterDbo>(R"({"RaceID":"race-2","monsterbodypart":{"current":{"29":)"
                                   R"({"id":"body_01","name":"Plain","layer":29,"rarity":2}}}})");
    // "RaceID" differs from the field just in the case of its last letter and still fills it.
    EXPECT_EQ(monster.RaceId, "race-2");
    const MonsterSkinInfo& skin = monster.MonsterBodyPart.Current.at(29);
    EXPECT_EQ(skin.Id, "body_01");
    EXPECT_EQ(skin.Name, "Plain");
    EXPECT_EQ(skin.Layer, MonsterLayer::Body);
    EXPECT_EQ(skin.Rarity, ItemRarity::Epic);
}

TEST(MonsterRecords, NumbersOutsideTheEnumerationsAreKept) {
    MonsterDbo monster = json::FromJson<MonsterDbo>(R"({"tier":99,"genesis":[1,64]})");
    // A number without an enumerator is stored as it is, so a switch over Tier or Genesis has to
    // expect values it has no case for. The same number is written back, so it is not lost when a
    // record is saved again.
    EXPECT_EQ(static_cast<int>(monster.Tier), 99);
    ASSERT_EQ(monster.Genesis.size(), 2u);
    EXPECT_EQ(static_cast<int>(monster.Genesis[1]), 64);
    EXPECT_NE(json::ToJson(monster).find(R"("genesis":[1,64])"), std::string::npos);
}

TEST(MonsterRecords, ALevelOfMinusOneOrNullFailsTheMonster) {
    // Level is unsigned, so -1 has to be refused before it could wrap round to a huge level.
    EXPECT_THROW(json::FromJson<MonsterDbo>(R"({"nftId":"a","level":-1})"), json::JsonError);
    EXPECT_THROW(json::FromJson<MonsterDbo>(R"({"nftId":"a","level":null})"), json::JsonError);
    // One bad monster fails the whole list, including the valid one before it.
    EXPECT_THROW(json::FromJson<json::List<MonsterDbo>>(R"([{"nftId":"a"},{"level":-1}])"),
                 json::JsonError);
    // A text may be null where a number may not: nickname simply becomes a null text.
    MonsterDbo monster = json::FromJson<MonsterDbo>(R"({"nickname":null})");
    EXPECT_TRUE(monster.Nickname.IsNull());
}

TEST(MonsterRecords, NullListsAreWrittenAsNull) {
    MonsterDbo monster;
    monster.NftId = "a";
    std::string written = json::ToJson(monster);
    EXPECT_NE(written.find(R"("genesis":null)"), std::string::npos);
    EXPECT_NE(written.find(R"("likes":null)"), std::string::npos);
    // This member is written with a capital M, unlike "genesis" and "likes". Reading ignores case,
    // but this search does not, so the exact spelling is part of the test.
    EXPECT_NE(
        written.find(R"("MonsterBodyPart":{"current":null,"original":null,"available":null})"),
        std::string::npos);
}

TEST(MonsterRecords, CopiesAreCheapAndShareTheirLists) {
    MonsterDbo monster = json::FromJson<MonsterDbo>(fixtures::Monster);
    MonsterDbo copy = monster;
    // Equal addresses show that the copy refers to the same storage and that the six attributes
    // were not duplicated.
    EXPECT_EQ(&copy.Attributes.Items(), &monster.Attributes.Items());
    copy.Level = 99;
    copy.Nickname = "Other";
    // The number and the text belong to each copy, so the original keeps 12 and its own nickname.
    EXPECT_EQ(monster.Level, 12u);
    EXPECT_EQ(monster.Nickname, "Emberfang");
}

TEST(MonsterRecords, AbilityRoundTrip) {
    AbilityDbo ability = ExpectRoundTrip<AbilityDbo>(fixtures::Ability);
    EXPECT_EQ(ability.TargetingType, AbilityTargetingType::AllEnemys);
    EXPECT_EQ(ability.BaseScalingType, SkillScalingType::Low);
    EXPECT_EQ(ability.PowerScalingType, SkillScalingType::Mid);
    EXPECT_EQ(ability.PrimaryEffect.AbilityGenesis, Genesis::Fire);
    EXPECT_FALSE(ability.PrimaryEffect.AttributeIndex);
    // The two effects are mirror images: the primary one has a genesis and no attribute index, the
    // secondary one has index 5 and no genesis. Each optional has to be tested before it is used.
    EXPECT_EQ(ability.SecundaryEffect.AttributeIndex, 5);
    EXPECT_FALSE(ability.SecundaryEffect.AbilityGenesis);
    // Groups is a set of flags, so one group is asked for with HasFlag; a plain comparison would
    // fail as soon as a second flag is set.
    EXPECT_TRUE(HasFlag(ability.Groups, AbilityGroups::Offense));
    EXPECT_EQ(json::EnumName(ability.PowerScalingType), "Mid");
}

}  // namespace
}  // namespace gorvane
