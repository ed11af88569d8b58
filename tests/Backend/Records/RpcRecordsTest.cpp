/*
 * Pins the text exchanged with the server: RPC ids are compared with literal strings, payloads are
 * serialized and compared as exact text, and answers are parsed from literal documents and read
 * member by member. No server or socket takes part, and the tests share no state, so they can run
 * in any order. Because payloads are compared as text, a changed member name or member order fails
 * here even when the document would mean the same.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "Backend/Payloads/Payloads.h"
#include "Backend/Responses/Responses.h"
#include "Backend/Rpc/Rpcs.h"
#include "Backend/Types/LootPotType.h"
#include "RecordTestSupport.h"

namespace gorvane {
namespace {

TEST(RpcRecords, DescriptorsCarryTheServersIds) {
    EXPECT_EQ(rpcs::IncreaseAttribute.Id, "increaseAttributeRpc");
    // The id has a singular "Attribute" where the descriptor has a plural, so an id cannot be
    // derived from the descriptor's name.
    EXPECT_EQ(rpcs::RandomizeAttributes.Id, "randomizeAttributeRpc");
    EXPECT_EQ(rpcs::SetLootPotReserver.Id, "setLootPotReserverRpc");
    EXPECT_EQ(rpcs::GetMatchmakingProperties.Id, "getMatchmakingPropertiesRpc");
    // The two forms of the in-game selection are one RPC.
    EXPECT_EQ(rpcs::SelectInGameMonsters.Id, rpcs::SetInGameMonsters.Id);
}

TEST(RpcRecords, PayloadsAreWrittenUnderTheirJsonNames) {
    // The null Text in the middle must be written as null and not dropped: three entries go in,
    // three come out, and "bite" stays third.
    ChangeAbilityPayload change{.MonsterIds = {"nft-1"},
                                .AbilitiesIds = {"flame-breath", json::Text(), "bite"}};
    EXPECT_EQ(json::ToJson(change),
              R"({"monsterIds":["nft-1"],"abilitiesIds":["flame-breath",null,"bite"]})");
    EXPECT_EQ(json::ToJson(CouponPayload{.CouponID = "WELCOME"}), R"({"couponId":"WELCOME"})");
    // The member is an integer, so the enum is cast first. What goes out is the enumerator's own
    // value, 25000, not its name or position.
    LootPotReserverPayload pot{.lootPot = static_cast<std::int32_t>(LootPotType::Whale)};
    EXPECT_EQ(json::ToJson(pot), R"({"lootPot":25000})");
    // Slots count from zero, so the third slot is written as 2.
    EXPECT_EQ(
        json::ToJson(EquipItemPayload{.ItemId = "potion", .SlotId = ItemSlotId::ThirdItemSlot}),
        R"({"itemId":"potion","slotId":2})");
    EXPECT_EQ(
        json::ToJson(SetBattleMonstersPayload{.MonstersId = {"a"}, .BattleMode = BattleMode::x1}),
        R"({"monstersId":["a"],"battleMode":1})");
    // Bare documents: a monster id as a JSON string, an offer id as a number.
    EXPECT_EQ(json::ToJson(json::Text("nft-1")), R"("nft-1")");
    EXPECT_EQ(json::ToJson(std::int32_t{3}), "3");
}

TEST(RpcRecords, AnswersAreReadByTheirJsonNames) {
    auto update = json::FromJson<UpdateMonsterResponse>(
        R"({"success":true,"monster":{"nftId":"nft-1","level":4},"errorMessage":null})");
    EXPECT_TRUE(update.Success);
    EXPECT_EQ(update.Monster.Level, 4u);
    // The key "rarity" feeds the member ItemRarity, and the number 3 becomes the enumerator
    // Legendary.
    auto opened = json::FromJson<OpenItemResponse>(
        R"({"success":true,"newItems":[{"targetId":"gem","quantity":2}],"itemId":"crate","rarity":3})");
    EXPECT_EQ(opened.ItemRarity, RarityType::Legendary);
    EXPECT_EQ(opened.NewItems[0].Quantity, 2u);
    // A null record reads as an empty pointer although the answer succeeded, so test it before
    // following it.
    auto equip = json::FromJson<EquipItemResponse>(R"({"success":true,"itemsEquipped":null})");
    EXPECT_FALSE(equip.ItemsEquipped);
    auto bot = json::FromJson<BotMatchInfoResponse>(
        R"({"trainingMatchEnabled":false,"botMatchEnabled":true,)"
        R"("botMatchMinWaitingPeriodInMiliseconds":3000,"botMatchMaxWaitingPeriodInMiliseconds":7500})");
    EXPECT_EQ(bot.BotMatchMaxWaitingPeriodInMiliseconds, 7500);
    // The list arrives as JSON text inside a JSON string. It is kept as the text "[]", not parsed
    // into entries.
    auto recent = json::FromJson<GetRecentlyPlayedResponse>(R"({"success":true,"response":"[]"})");
    EXPECT_EQ(recent.Users, "[]");
    // An answer that cannot be a record of its kind fails to parse.
    EXPECT_THROW(json::FromJson<UserResponse>(R"("plain text")"), json::JsonError);
    // The text above is valid JSON of the wrong shape, this one is not JSON. Both give JsonError,
    // so one handler covers them.
    EXPECT_THROW(json::FromJson<UserResponse>("not json"), json::JsonError);
    // No answer: a value answer is all zero, a shared one is absent.
    EXPECT_FALSE(UserResponse{}.success);
    EXPECT_FALSE(json::FromJson<std::shared_ptr<MatchStillActiveResponse>>("null"));
}

TEST(RpcRecords, EquipAndUnequipShareTheirRecords) {
    // Both ids take EquipItemPayload and answer EquipItemResponse.
    EquipItemPayload payload{.ItemId = "potion", .SlotId = ItemSlotId::FirstItemSlot};
    EquipItemResponse answer = json::FromJson<EquipItemResponse>(
        R"({"success":true,"itemsEquipped":{"items":{"0":{"slotId":0,"itemId":"potion"}}}})");
    // The map is keyed by the slot as a string, "0", while slotId inside the entry is the number
    // 0.
    EXPECT_EQ(answer.ItemsEquipped->items.at("0")->ItemId, payload.ItemId);
    static_assert(IsPayload<EquipItemPayload> && IsResponse<EquipItemResponse>);
    static_assert(!IsResponse<IncreaseAttributeResponse> && IsResponse<Response>);
}

}  // namespace
}  // namespace gorvane
