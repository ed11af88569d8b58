/*
 * Implements each player data interface with methods that ignore their arguments and return a
 * freshly built value or a finished task. The classes hold no fields, so nothing written through
 * one method can be read back through another, and no order of calls matters. Results that are
 * shared pointers point to an empty or default object instead of being null, so a caller can
 * dereference them. Failures are not produced here either; a test that needs one overrides the
 * method.
 */
#pragma once
// Player data fakes, one per area: every operation answers at once with an empty result (an
// empty list or map, a default record, a completed task). A test double derives from the fakes
// of the areas its test needs and overrides the operations it watches; an operation added to an
// area must be given an answer here before anything compiles.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IInboxData.h"
#include "Backend/Services/IInventoryData.h"
#include "Backend/Services/ILeaderboardData.h"
#include "Backend/Services/IMonsterCreationData.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::testing {

class FakeMonsterRoster : public IMonsterRosterData {
public:
    tasks::Task<void> FavoriteMonsterAsync(MonsterReferenceDbo payload) override {
        return tasks::CompletedTask();
    }
    // Builds a new empty map per call, so two results have equal content but are not the same
    // object. latestVersion has no effect.
    ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool latestVersion) override {
        return std::make_shared<const json::OrderedMap<std::string, MonsterDbo>>();
    }
    // The response is default-built and carries nothing from the payload; a test that reads the
    // new name back has to override this.
    tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) override {
        return tasks::FromResult(RenameMonsterResponse{});
    }
    // An absent id list and a filled one both give an empty list, so a request for two monsters
    // yields none. No spawn event is sent, even with sendSpawnEvent true.
    tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent,
        bool sortMonsters) override {
        return tasks::FromResult(std::make_shared<const std::vector<MonsterDbo>>());
    }
    // Completes with a default MonsterDbo whatever the id, so an unknown monster does not show up
    // as a failure, and the record is not filled with the id asked for.
    tasks::Task<MonsterDbo> FetchSingleMonstersAsync(std::string monsterId,
                                                     bool sendSpawnEvent) override {
        return tasks::FromResult(MonsterDbo{});
    }
    tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(bool latestVersion) override {
        return tasks::FromResult(std::make_shared<const std::vector<MonsterDbo>>());
    }
    ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() override {
        return std::make_shared<const std::vector<MonsterReferenceDbo>>();
    }
    tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() override {
        return tasks::FromResult(std::make_shared<const std::vector<std::string>>());
    }
    // Does not hand its input back: three monsters passed in come out as an empty vector. Override
    // it where the code under test goes on with the returned monsters.
    tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) override {
        return tasks::FromResult(std::vector<MonsterDbo>{});
    }
    // The map has no entry for the ids passed in, so a lookup in it finds nothing.
    tasks::Task<BodyPartMap> FetchMonsterBodyPartsAsync(
        std::vector<std::string> monsterDboNftId) override {
        return tasks::FromResult(BodyPartMap{});
    }
    tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) override {
        return tasks::FromResult(UserResponse{});
    }
    tasks::Task<UserResponse> GetDefaultMonsterAsync() override {
        return tasks::FromResult(UserResponse{});
    }
    tasks::Task<std::vector<MonsterDbo>> FetchUserInGameMonsters() override {
        return tasks::FromResult(std::vector<MonsterDbo>{});
    }
    // The braces build an optional without a value, which is not the same as a present but empty
    // list; a caller has to check it before use, even after passing two ids.
    tasks::Task<std::optional<std::vector<MonsterDbo>>> SetUserInGameMonsters(
        std::vector<std::string> monsterIds) override {
        return tasks::FromResult(std::optional<std::vector<MonsterDbo>>{});
    }
    tasks::Task<void> UpdateMonstersSelectedInGameAsync(
        SelectedMonstersInGamePayload payload) override {
        return tasks::CompletedTask();
    }
    tasks::Task<GetNFTsResponse> GetUserMonsters() override {
        return tasks::FromResult(GetNFTsResponse{});
    }
};

// Creation calls finish without creating anything: after GenerateMonsterAsync the roster fake
// still returns no monsters, as the two share nothing.
class FakeMonsterCreation : public IMonsterCreationData {
public:
    tasks::Task<std::string> RandomizerInitialDNAPointsAsync(std::string nftId) override {
        return tasks::FromResult(std::string{});
    }
    tasks::Task<std::string> RandomizerInitialGenesisAsync(std::string nftId) override {
        return tasks::FromResult(std::string{});
    }
    tasks::Task<void> GenerateMonsterAsync() override { return tasks::CompletedTask(); }
    tasks::Task<void> RerollMonster(std::string id) override { return tasks::CompletedTask(); }
};

class FakeMonsterGrowth : public IMonsterGrowthData {
public:
    tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) override {
        return tasks::FromResult(UpdateMonsterResponse{});
    }
    tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) override {
        return tasks::FromResult(IncreaseAttributeResponse{});
    }
    tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) override {
        return tasks::FromResult(IncreaseLevelResponse{});
    }
    // Each call makes its own UnlockedAbilities behind a pointer to non-const, so a change a
    // caller makes to it is not seen by the next call or by ReadMonstersUnlockedAbilitiesAsync.
    tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(
        std::string monsterId) override {
        return tasks::FromResult(std::make_shared<UnlockedAbilities>());
    }
    tasks::Task<std::shared_ptr<UnlockedAbilities>> ReadMonstersUnlockedAbilitiesAsync(
        ReadMonsterPayload payload) override {
        return tasks::FromResult(std::make_shared<UnlockedAbilities>());
    }
    tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() override {
        return tasks::FromResult(std::make_shared<LevelRewardMap>());
    }
};

// Setters complete with default responses and keep no team, so a fetch after SetBattleTeamAsync
// still gives an empty list. A test of the round trip has to store the payload in its own
// override.
class FakeBattleTeam : public IBattleTeamData {
public:
    tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) override {
        return tasks::FromResult(SetBattleMonstersResponse{});
    }
    tasks::Task<SetBattleTeamsToBattleResponse> SetBattleTeamToBattleAsync(
        SetBattleTeamsToBattlePayload payload) override {
        return tasks::FromResult(SetBattleTeamsToBattleResponse{});
    }
    tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) override {
        return tasks::FromResult(SetBattleTeamResponse{});
    }
    tasks::Task<ReadOnlyList<BattleTeamDbo>> FetchCurrentBattleTeamAsync() override {
        return tasks::FromResult(std::make_shared<const std::vector<BattleTeamDbo>>());
    }
    // Answers directly, with no task to wait for and no earlier asynchronous fetch needed.
    ReadOnlyList<BattleTeamDbo> FetchBattleTeams() override {
        return std::make_shared<const std::vector<BattleTeamDbo>>();
    }
    ReadOnlyList<BattleTeamDbo> FetchCurrentBattleTeam() override {
        return std::make_shared<const std::vector<BattleTeamDbo>>();
    }
    tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() override {
        return tasks::FromResult(GetLastBattleTeamResponse{});
    }
};

// Item operations do not touch the stacks or slots: after EquipItemAsync, FetchEquippedItems still
// returns a default ItemSlotMap.
class FakeInventory : public IInventoryData {
public:
    tasks::Task<EquipItemResponse> EquipItemAsync(EquipItemPayload payload) override {
        return tasks::FromResult(EquipItemResponse{});
    }
    tasks::Task<EquipItemResponse> UnequipItemAsync(EquipItemPayload payload) override {
        return tasks::FromResult(EquipItemResponse{});
    }
    tasks::Task<UseItemResponse> UseItemAsync(UseItemPayload payload) override {
        return tasks::FromResult(UseItemResponse{});
    }
    // Takes the same payload type as UseItemAsync but answers with an UpdateMonsterResponse, as
    // RechargeEnergyAsync does, so an override has to return that type and not a UseItemResponse.
    tasks::Task<UpdateMonsterResponse> ResetDnaAsync(UseItemPayload payload) override {
        return tasks::FromResult(UpdateMonsterResponse{});
    }
    tasks::Task<UpdateMonsterResponse> RechargeEnergyAsync(UseItemPayload payload) override {
        return tasks::FromResult(UpdateMonsterResponse{});
    }
    ReadOnlyMap<std::string, ItemStackDbo> ReturnItemStacks() override {
        return std::make_shared<const json::OrderedMap<std::string, ItemStackDbo>>();
    }
    tasks::Task<OpenItemResponse> OpenItemAsync(UseItemPayload payload) override {
        return tasks::FromResult(OpenItemResponse{});
    }
    tasks::Task<OpenItemResponse> CraftItemAsync(UseItemPayload payload) override {
        return tasks::FromResult(OpenItemResponse{});
    }
    // The asynchronous and the direct read build separate maps, so a double that fills this one
    // has to override ReturnItemStacks too for both to agree.
    tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() override {
        return tasks::FromResult(
            std::make_shared<const json::OrderedMap<std::string, ItemStackDbo>>());
    }
    tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() override {
        return tasks::FromResult(std::make_shared<ItemSlotMap>());
    }
    std::shared_ptr<ItemSlotMap> FetchEquippedItems() override {
        return std::make_shared<ItemSlotMap>();
    }
};

// A purchase changes no balance: BuyItemAsync and BuyBundleAsync complete with default responses,
// and later wallet reads give a new default WalletDbo.
class FakeWallet : public IWalletData {
public:
    tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) override {
        return tasks::FromResult(BuyItemResponse{});
    }
    tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() override {
        return tasks::FromResult(std::make_shared<WalletDbo>());
    }
    tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) override {
        return tasks::FromResult(BuyBundleResponse{});
    }
    std::shared_ptr<WalletDbo> FetchWallet() override { return std::make_shared<WalletDbo>(); }
    // The result is value-initialised on each call and stays the same after SetLootPotTypeRpc,
    // which drops its argument.
    LootPotType FetchUserReservedPot() override { return LootPotType{}; }
    tasks::Task<void> SetLootPotTypeRpc(LootPotType lootPot) override {
        return tasks::CompletedTask();
    }
};

// Lists and single entries do not match up: the list calls give no entries while the self calls
// still give a default LeaderboardObject, so a self entry does not mean that the list contains it.
class FakeLeaderboard : public ILeaderboardData {
public:
    tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(
        std::string leaderboardId) override {
        return tasks::FromResult(std::vector<LeaderboardObject>{});
    }
    tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string leaderboardId) override {
        return tasks::FromResult(LeaderboardObject{});
    }
    tasks::Task<std::vector<LeaderboardObject>> TournamentCall(std::string tournamentId) override {
        return tasks::FromResult(std::vector<LeaderboardObject>{});
    }
    tasks::Task<LeaderboardObject> TournamentSelfCall(std::string tournamentId) override {
        return tasks::FromResult(LeaderboardObject{});
    }
};

class FakeAccount : public IAccountData {
public:
    tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) override {
        return tasks::FromResult(UserResponse{});
    }
    ReadOnlyList<std::string> GetRecords() override {
        return std::make_shared<const std::vector<std::string>>();
    }
    // Empty before and after FetchMatchHistory, which only completes; a test of the refresh has to
    // fill this list in its own override.
    ReadOnlyList<std::string> GetMatchHistory() override {
        return std::make_shared<const std::vector<std::string>>();
    }
    std::string GetReferral() override { return std::string{}; }
    tasks::Task<UserResponse> RequestAccountDeletion() override {
        return tasks::FromResult(UserResponse{});
    }
    tasks::Task<void> FetchMatchHistory() override { return tasks::CompletedTask(); }
    tasks::Task<void> FetchUserRecords() override { return tasks::CompletedTask(); }
    tasks::Task<void> UpdateAccountAsync() override { return tasks::CompletedTask(); }
    tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload payload) override {
        return tasks::FromResult(RedeemCouponResponse{});
    }
};

class FakeInbox : public IInboxData {
public:
    tasks::Task<UserResponse> ReadEmail(MailPayload payload) override {
        return tasks::FromResult(UserResponse{});
    }
    tasks::Task<void> RemoveNotification(gameserver::Notification notification) override {
        return tasks::CompletedTask();
    }
    tasks::Task<std::shared_ptr<ChangeLogResponse>> ChangeLogAsync(
        ChangeLogPayload payload) override {
        return tasks::FromResult(std::make_shared<ChangeLogResponse>());
    }
    // An unknown version gives a default ChangeLogDbo behind a valid pointer, not null, so testing
    // a caller's handling of a missing log needs an override.
    tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) override {
        return tasks::FromResult(std::make_shared<ChangeLogDbo>());
    }
};

class FakeProgress : public IProgressData {
public:
    // The pointer is neither read nor stored, so a null progress passes here, and
    // FetchIntroDialoguesProgress stays empty afterwards.
    tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) override {
        return tasks::CompletedTask();
    }
    tasks::Task<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
    FetchIntroDialoguesProgress() override {
        return tasks::FromResult(
            std::make_shared<const std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>>());
    }
    tasks::Task<MissionValue> FetchMissions() override { return tasks::FromResult(MissionValue{}); }
};

}  // namespace gorvane::testing
