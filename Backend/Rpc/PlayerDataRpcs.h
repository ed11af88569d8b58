/*
 * Ties the id of each player-data RPC to its request and response types at compile time, so a
 * caller and a handler using the same constant agree on all three. The constants hold no mutable
 * state, and being inline they can be included in many source files without duplicate definitions.
 * Several descriptors have the same pair of types and differ only in their id, so the compiler
 * can't catch one used in place of another. The in-game monster descriptors are the reverse case:
 * one id under three type pairs.
 */
#pragma once
// The RPCs of the player's data: one descriptor per RPC (id, request record, response record),
// shared by the client's player data service and the embedded server's handlers
// (Server/PlayerDataHandlers.cpp, Server/InventoryRpcs.cpp, Server/AccountRpcs.cpp,
// Server/MonsterAnimationRpcs.cpp). See
// Platform/GameServer/Rpc.h for the call and Platform/GameServer/Embedded/RpcRegistration.h for
// the registration; docs/NETWORK_PROTOCOL.md lists the payloads.
#include <memory>
#include <optional>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Payloads/BuyBundlePayload.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Backend/Payloads/ChangeAbilityPayload.h"
#include "Backend/Payloads/ChangeLogPayload.h"
#include "Backend/Payloads/ChangeUserDisplayNamePayload.h"
#include "Backend/Payloads/CouponPayload.h"
#include "Backend/Payloads/EquipItemPayload.h"
#include "Backend/Payloads/IdPayload.h"
#include "Backend/Payloads/InGameMonstersPayload.h"
#include "Backend/Payloads/IncreaseAttributePayload.h"
#include "Backend/Payloads/IncreaseLevelPayload.h"
#include "Backend/Payloads/LootPotReserverPayload.h"
#include "Backend/Payloads/MailPayload.h"
#include "Backend/Payloads/ReadMonsterPayload.h"
#include "Backend/Payloads/RenameMonsterPayload.h"
#include "Backend/Payloads/ReportUserPayload.h"
#include "Backend/Payloads/RerollPayload.h"
#include "Backend/Payloads/SelectedMonsters.h"
#include "Backend/Payloads/SelectedMonstersInGamePayload.h"
#include "Backend/Payloads/SetBattleMonstersPayload.h"
#include "Backend/Payloads/SetBattleTeamPayload.h"
#include "Backend/Payloads/SetBattleTeamsToBattlePayload.h"
#include "Backend/Payloads/UseItemPayload.h"
#include "Backend/Responses/BuyBundleResponse.h"
#include "Backend/Responses/BuyItemResponse.h"
#include "Backend/Responses/ChangeLogResponse.h"
#include "Backend/Responses/EquipItemResponse.h"
#include "Backend/Responses/GetLastBattleTeamResponse.h"
#include "Backend/Responses/GetNFTsResponse.h"
#include "Backend/Responses/InGameMonstersAnswer.h"
#include "Backend/Responses/IncreaseAttributeResponse.h"
#include "Backend/Responses/IncreaseLevelResponse.h"
#include "Backend/Responses/LootPotReserverResponse.h"
#include "Backend/Responses/OpenItemResponse.h"
#include "Backend/Responses/RandomizeDNAResponse.h"
#include "Backend/Responses/ReadMonsterSkillsResponse.h"
#include "Backend/Responses/RedeemCouponResponse.h"
#include "Backend/Responses/RenameMonsterResponse.h"
#include "Backend/Responses/SetBattleMonstersResponse.h"
#include "Backend/Responses/SetBattleTeamResponse.h"
#include "Backend/Responses/SetBattleTeamsToBattleResponse.h"
#include "Backend/Responses/SuccessResponse.h"
#include "Backend/Responses/UpdateMonsterResponse.h"
#include "Backend/Responses/UseItemResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Struct/AnimationReference.h"
#include "Platform/GameServer/Rpc.h"
#include "Platform/Json/Types.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::Rpc;

// ---- monsters ----
inline constexpr Rpc<NoPayload, GetNFTsResponse> GetNftsFromWallet{"getNFTsFromWalletRpc"};
// "setUserIngameMonstersRpc" has two forms, told apart by the request's member: the ids under
// "monsterIds" answer the monsters as a JSON array, under "monsterId" a UserResponse.
inline constexpr Rpc<SelectedMonsters, std::optional<std::vector<MonsterDbo>>> SetInGameMonsters{
    "setUserIngameMonstersRpc"};
// Copies the id from SetInGameMonsters instead of spelling it again, so the two can't drift apart.
// SetInGameMonsters must therefore stay declared above this line.
inline constexpr Rpc<SelectedMonstersInGamePayload, UserResponse> SelectInGameMonsters{
    SetInGameMonsters.Id};
// Both forms as the server reads and answers them.
inline constexpr Rpc<InGameMonstersPayload, InGameMonstersAnswer> InGameMonsters{
    SetInGameMonsters.Id};
inline constexpr Rpc<NoPayload, UserResponse> GenerateMonster{"generateMonsterForUserRpc"};
inline constexpr Rpc<RerollPayload, UserResponse> RerollMonster{"rerollMonsterRpc"};
inline constexpr Rpc<RenameMonsterPayload, RenameMonsterResponse> RenameMonster{"renameMonsterRpc"};
// The request is a bare text, not a record with named members. RandomizeAttributes below takes and
// answers the same types, so only the choice of descriptor decides which of the two runs.
inline constexpr Rpc<json::Text, RandomizeDNAResponse> RandomizeGenesis{"randomizeGenesisRpc"};
inline constexpr Rpc<json::Text, RandomizeDNAResponse> RandomizeAttributes{"randomizeAttributeRpc"};
inline constexpr Rpc<IncreaseAttributePayload, IncreaseAttributeResponse> IncreaseAttribute{
    "increaseAttributeRpc"};
inline constexpr Rpc<IncreaseLevelPayload, IncreaseLevelResponse> IncreaseLevel{"increaseLevelRpc"};
// The answer carries the changed monster itself, not just a success flag, so the caller gets the
// new state without a second request.
inline constexpr Rpc<ChangeAbilityPayload, UpdateMonsterResponse> ChangeMonsterAbility{
    "changeMonsterAbilityRpc"};
// The id says "Monsters" where the constant says "Monster". The id string is what names the RPC,
// so don't respell it to match the constant.
inline constexpr Rpc<ReadMonsterPayload, ReadMonsterSkillsResponse> ReadMonsterSkills{
    "readMonstersSkillsRpc"};
// Over the socket, from the monster animation controller.
inline constexpr Rpc<AnimReferenceRequestPayload, PayloadAnimationReference> GetAnimationsRef{
    "getAnimationsRefRpc"};

// ---- battle teams and the default monster ----
inline constexpr Rpc<SetBattleMonstersPayload, SetBattleMonstersResponse> SetBattleMonsters{
    "setBattleMonstersRpc"};
inline constexpr Rpc<SetBattleTeamPayload, SetBattleTeamResponse> SetBattleTeam{"setBattleTeamRpc"};
// The constant and the id have "Team" in the singular, while both record types have "Teams".
inline constexpr Rpc<SetBattleTeamsToBattlePayload, SetBattleTeamsToBattleResponse>
    SetBattleTeamToBattle{"setBattleTeamToBattleRpc"};
// The id lacks the "Last" of the constant's name, so a search for one won't find the other.
inline constexpr Rpc<NoPayload, GetLastBattleTeamResponse> GetLastBattleTeam{"getBattleTeamRpc"};
inline constexpr Rpc<IdPayload, UserResponse> SetDefaultMonster{"setDefaultMonsterRpc"};
inline constexpr Rpc<NoPayload, UserResponse> GetDefaultMonster{"getDefaultMonsterRpc"};

// ---- inventory and store ----
inline constexpr Rpc<EquipItemPayload, EquipItemResponse> EquipBattleItem{"equipBattleItemRpc"};
// Has the same request and response types as EquipBattleItem, so the id alone gives the direction
// of the change. In both answers ItemsEquipped is a shared pointer that starts out null.
inline constexpr Rpc<EquipItemPayload, EquipItemResponse> UnequipBattleItem{"unequipBattleItemRpc"};
// UseItemPayload serves this RPC and the four after it, so a change to its members or JSON keys
// reaches all five requests.
inline constexpr Rpc<UseItemPayload, UseItemResponse> UseItem{"useItemRpc"};
inline constexpr Rpc<UseItemPayload, OpenItemResponse> OpenItem{"openItemRpc"};
inline constexpr Rpc<UseItemPayload, OpenItemResponse> CraftItem{"craftItemRpc"};
// Answers with the updated monster, as RechargeEnergy and ChangeMonsterAbility do, where UseItem
// gives only a flag and a message.
inline constexpr Rpc<UseItemPayload, UpdateMonsterResponse> RedistributePoints{
    "redistributePointsEffectRpc"};
inline constexpr Rpc<UseItemPayload, UpdateMonsterResponse> RechargeEnergy{"rechargeEnergyRpc"};
inline constexpr Rpc<BuyItemPayload, BuyItemResponse> BuyItem{"buyItemRpc"};
inline constexpr Rpc<BuyBundlePayload, BuyBundleResponse> BuyBundle{"buyBundleRpc"};
// The response type is a shared pointer because its holders share one instance: a change made
// through one is seen by the others.
inline constexpr Rpc<LootPotReserverPayload, std::shared_ptr<LootPotReserverResponse>>
    SetLootPotReserver{"setLootPotReserverRpc"};

// ---- account ----
inline constexpr Rpc<MailPayload, UserResponse> RetrieveMail{"retrieveMailRpc"};
// The answer has a success flag and no error text, so a refused coupon comes back without a
// reason.
inline constexpr Rpc<CouponPayload, RedeemCouponResponse> RedeemCoupon{"redeemCouponRpc"};
inline constexpr Rpc<ChangeUserDisplayNamePayload, UserResponse> ChangeUserDisplayName{
    "changeUserDisplayNameRpc"};
// The request has no payload, so it names no account to delete.
inline constexpr Rpc<NoPayload, UserResponse> RequestAccountDeletion{"requestAccountDeletionRpc"};
inline constexpr Rpc<ChangeLogPayload, std::shared_ptr<ChangeLogResponse>> ChangeLog{
    "changeLogRpc"};
// Over the socket, from the report screen after a match.
inline constexpr Rpc<ReportUserPayload, SuccessResponse> ReportUserAfterMatch{
    "reportUserAfterMatchRpc"};

}  // namespace gorvane::rpcs
