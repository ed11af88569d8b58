#pragma once
// The player data service: the client's one gateway to the player's data on the game server
// (RPCs, the player's storage objects, the account, leaderboards, notifications). One instance
// exists per login; screens and other services reach it through the service locator.
//
// Caches are handed out as the live containers behind read-only views (the battle-item slots
// and the level rewards as the plain map), never as copies: a view kept by a caller shows later
// refreshes. A refresh replaces a cache's contents in one step on the main thread once its
// whole answer has arrived and been read; when refreshes overlap, the last to complete wins. A
// refresh that fails (transport, server, or an answer that does not read) leaves the cache as
// it was.
//
// Every operation is called on the main thread; the awaitable ones complete there. Server
// failures are reported on the shared error path (ResponseErrorEvent) as each operation says.
// An operation that is not built yet fails with NotImplementedYetException.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Backend/Dbos/BattleTeamDbo.h"
#include "Backend/Dbos/ChangeLogDbo.h"
#include "Backend/Dbos/ItemSlotDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Dbos/MissionValue.h"
#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/MonsterLevelRewardsDbo.h"
#include "Backend/Dbos/MonsterReferenceDbo.h"
#include "Backend/Dbos/SceneIntroDialogueProgressDbo.h"
#include "Backend/Dbos/WalletDbo.h"
#include "Backend/Payloads/BuyBundlePayload.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Backend/Payloads/ChangeAbilityPayload.h"
#include "Backend/Payloads/ChangeLogPayload.h"
#include "Backend/Payloads/CouponPayload.h"
#include "Backend/Payloads/EquipItemPayload.h"
#include "Backend/Payloads/IdPayload.h"
#include "Backend/Payloads/IncreaseAttributePayload.h"
#include "Backend/Payloads/IncreaseLevelPayload.h"
#include "Backend/Payloads/MailPayload.h"
#include "Backend/Payloads/ReadMonsterPayload.h"
#include "Backend/Payloads/RenameMonsterPayload.h"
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
#include "Backend/Responses/IncreaseAttributeResponse.h"
#include "Backend/Responses/IncreaseLevelResponse.h"
#include "Backend/Responses/OpenItemResponse.h"
#include "Backend/Responses/RedeemCouponResponse.h"
#include "Backend/Responses/RenameMonsterResponse.h"
#include "Backend/Responses/SetBattleMonstersResponse.h"
#include "Backend/Responses/SetBattleTeamResponse.h"
#include "Backend/Responses/SetBattleTeamsToBattleResponse.h"
#include "Backend/Responses/UpdateMonsterResponse.h"
#include "Backend/Responses/UseItemResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Struct/LeaderboardObject.h"
#include "Backend/Types/ItemSlotId.h"
#include "Backend/Types/LootPotType.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Json/Types.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// The abilities unlocked for one monster (storage "UnlockedAbilities"). Shared record: held
// through std::shared_ptr, one instance for every holder.
struct UnlockedAbilities {
    // Ability ids; null when nothing is stored.
    json::List<json::Text> abilities{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&UnlockedAbilities::abilities, "abilities"}};
    }
};

// Declared beside UnlockedAbilities; nothing uses it.
struct AbilitiesUnlocked {
    json::Text abilitiesUnlocked{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&AbilitiesUnlocked::abilitiesUnlocked, "abilitiesUnlocked"}};
    }
};

// An operation whose behaviour has not been built yet. It fails (its task, or the call for the
// synchronous ones) with this instead of pretending to succeed.
class NotImplementedYetException : public std::logic_error {
public:
    explicit NotImplementedYetException(std::string_view operation)
        : std::logic_error(std::string(operation) + " is not implemented yet") {}
};

// Every operation has a body that fails with NotImplementedYetException naming it; the service
// (and a test double) overrides the ones it provides.
class IUserDatabaseService {
public:
    template <class T>
    using ReadOnlyList = std::shared_ptr<const std::vector<T>>;
    template <class K, class V>
    using ReadOnlyMap = std::shared_ptr<const json::OrderedMap<K, V>>;

    using MonsterMap = json::OrderedMap<std::string, MonsterDbo>;
    using ItemStackMap = json::OrderedMap<std::string, ItemStackDbo>;
    using ItemSlotMap = json::OrderedMap<ItemSlotId, ItemSlotDbo>;
    using LevelRewardMap =
        json::OrderedMap<std::int32_t, json::List<std::shared_ptr<MonsterLevelRewardsDbo>>>;
    using BodyPartMap = json::OrderedMap<std::string, MonsterBodyPartDbo>;
    using SceneIntroDialoguesProgress = std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>;

    virtual ~IUserDatabaseService() = default;

    // 1. "setBattleMonstersRpc": the monsters the player takes into battle for a battle mode.
    virtual tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) {
        return NotImplemented<SetBattleMonstersResponse>("SetBattleMonstersAsync");
    }
    // 2. "setBattleTeamToBattleRpc": names the saved team to use for a battle mode.
    virtual tasks::Task<SetBattleTeamsToBattleResponse> SetBattleTeamToBattleAsync(
        SetBattleTeamsToBattlePayload payload) {
        return NotImplemented<SetBattleTeamsToBattleResponse>("SetBattleTeamToBattleAsync");
    }
    // 3. "setBattleTeamRpc": saves a named battle team (the saved-team cache is not changed).
    virtual tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) {
        return NotImplemented<SetBattleTeamResponse>("SetBattleTeamAsync");
    }
    // 4. "changeMonsterAbilityRpc": the abilities in monsters' slots.
    virtual tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) {
        return NotImplemented<UpdateMonsterResponse>("ChangeAbilityAsync");
    }
    // 5. "equipBattleItemRpc": puts an item into a battle item slot.
    virtual tasks::Task<EquipItemResponse> EquipItemAsync(EquipItemPayload payload) {
        return NotImplemented<EquipItemResponse>("EquipItemAsync");
    }
    // 6. "unequipBattleItemRpc": takes an item out of a battle item slot.
    virtual tasks::Task<EquipItemResponse> UnequipItemAsync(EquipItemPayload payload) {
        return NotImplemented<EquipItemResponse>("UnequipItemAsync");
    }
    // 7. "increaseAttributeRpc": spends attribute points on a monster.
    virtual tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) {
        return NotImplemented<IncreaseAttributeResponse>("IncreaseAttributeAsync");
    }
    // 8. "increaseLevelRpc": raises a monster's level.
    virtual tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) {
        return NotImplemented<IncreaseLevelResponse>("IncreaseLevelAsync");
    }
    // 9. "useItemRpc": uses an item on a monster.
    virtual tasks::Task<UseItemResponse> UseItemAsync(UseItemPayload payload) {
        return NotImplemented<UseItemResponse>("UseItemAsync");
    }
    // 10. "redistributePointsEffectRpc": an item that frees a monster's attribute points.
    virtual tasks::Task<UpdateMonsterResponse> ResetDnaAsync(UseItemPayload payload) {
        return NotImplemented<UpdateMonsterResponse>("ResetDnaAsync");
    }
    // 11. "rechargeEnergyRpc": an item that recharges a monster's energy.
    virtual tasks::Task<UpdateMonsterResponse> RechargeEnergyAsync(UseItemPayload payload) {
        return NotImplemented<UpdateMonsterResponse>("RechargeEnergyAsync");
    }
    // 12. Adds or removes a favourite monster and writes the list ("Favorites"/"FavoriteMonsters").
    virtual tasks::Task<void> FavoriteMonsterAsync(MonsterReferenceDbo payload) {
        return NotImplemented<void>("FavoriteMonsterAsync");
    }
    // 13. Records a scene's intro-dialogue state and writes the list.
    virtual tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) {
        return NotImplemented<void>("UserIntroDialogueProgression");
    }
    // 14. Reloads the current teams from the account metadata.
    virtual tasks::Task<ReadOnlyList<BattleTeamDbo>> FetchCurrentBattleTeamAsync() {
        return NotImplemented<ReadOnlyList<BattleTeamDbo>>("FetchCurrentBattleTeamAsync");
    }
    // 15. "buyItemRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) {
        return NotImplemented<BuyItemResponse>("BuyItemAsync");
    }
    // 16. Re-reads the wallet from the account and raises UpdateWalletEvent.
    virtual tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() {
        return NotImplemented<std::shared_ptr<WalletDbo>>("FetchWalletAsync");
    }
    // 17. "buyBundleRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) {
        return NotImplemented<BuyBundleResponse>("BuyBundleAsync");
    }
    // 18. The cached wallet.
    virtual std::shared_ptr<WalletDbo> FetchWallet() {
        throw NotImplementedYetException("FetchWallet");
    }
    // 19. Starts a refresh of the reserved loot pot and returns the cached one.
    virtual LootPotType FetchUserReservedPot() {
        throw NotImplementedYetException("FetchUserReservedPot");
    }
    // 20. The abilities unlocked for one monster, from storage ("UnlockedAbilities").
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(
        std::string monsterId) {
        return NotImplemented<std::shared_ptr<UnlockedAbilities>>("GetAvailableAbilities");
    }
    // 21. "readMonstersSkillsRpc": a monster's unlocked abilities as the server lists them.
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> ReadMonstersUnlockedAbilitiesAsync(
        ReadMonsterPayload payload) {
        return NotImplemented<std::shared_ptr<UnlockedAbilities>>(
            "ReadMonstersUnlockedAbilitiesAsync");
    }
    // 22. "setLootPotReserverRpc": reserves a loot pot, then refreshes wallet and reserved pot.
    virtual tasks::Task<void> SetLootPotTypeRpc(LootPotType lootPot) {
        return NotImplemented<void>("SetLootPotTypeRpc");
    }
    // 23. The monster cache (NFT id to monster), live; the flag is not used.
    virtual ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool latestVersion = false) {
        throw NotImplementedYetException("GetMonsters");
    }
    // 24. "renameMonsterRpc"; on success reloads the roster (awaited).
    virtual tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) {
        return NotImplemented<RenameMonsterResponse>("RenameMonster");
    }
    // 25. The item-stack cache without a refresh.
    virtual ReadOnlyMap<std::string, ItemStackDbo> ReturnItemStacks() {
        throw NotImplementedYetException("ReturnItemStacks");
    }
    // 26. "openItemRpc": opens a container item.
    virtual tasks::Task<OpenItemResponse> OpenItemAsync(UseItemPayload payload) {
        return NotImplemented<OpenItemResponse>("OpenItemAsync");
    }
    // 27. "craftItemRpc": crafts an item.
    virtual tasks::Task<OpenItemResponse> CraftItemAsync(UseItemPayload payload) {
        return NotImplemented<OpenItemResponse>("CraftItemAsync");
    }
    // 28. Reloads the roster: the named monsters, or the in-game monsters when `monstersIds` is
    // absent; optionally sorted by NFT id and announced with MonstersChangedEvent.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent,
        bool sortMonsters) {
        return NotImplemented<ReadOnlyList<MonsterDbo>>("FetchMonstersAsync");
    }
    // 29. Reloads one monster; the cache then holds it alone.
    virtual tasks::Task<MonsterDbo> FetchSingleMonstersAsync(std::string monsterId,
                                                             bool sendSpawnEvent) {
        return NotImplemented<MonsterDbo>("FetchSingleMonstersAsync");
    }
    // 30. The first roster load of a session: the wallet roster in NFT id order with body parts.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(
        bool latestVersion = false) {
        return NotImplemented<ReadOnlyList<MonsterDbo>>("FirstLoadFetchMonstersAsync");
    }
    // 31. The saved battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchBattleTeams() {
        throw NotImplementedYetException("FetchBattleTeams");
    }
    // 32. The current battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchCurrentBattleTeam() {
        throw NotImplementedYetException("FetchCurrentBattleTeam");
    }
    // 33. Starts a refresh of the favourites and returns the live list as it is now.
    virtual ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() {
        throw NotImplementedYetException("FetchFavoritesMonsters");
    }
    // 34. Reloads the intro-dialogue progress.
    virtual tasks::Task<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
    FetchIntroDialoguesProgress() {
        return NotImplemented<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>(
            "FetchIntroDialoguesProgress");
    }
    // 35. Reloads the level rewards of the cached monsters; the live map.
    virtual tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() {
        return NotImplemented<std::shared_ptr<LevelRewardMap>>("FetchMonsterLevelRewards");
    }
    // 36. Refreshes the items and raises ItemStacksChangedEvent.
    virtual tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() {
        return NotImplemented<ReadOnlyMap<std::string, ItemStackDbo>>("FetchItemStacks");
    }
    // 37. Reloads the battle item slots.
    virtual tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() {
        return NotImplemented<std::shared_ptr<ItemSlotMap>>("FetchEquippedItemsAsync");
    }
    // 38. The battle item slots, live.
    virtual std::shared_ptr<ItemSlotMap> FetchEquippedItems() {
        throw NotImplementedYetException("FetchEquippedItems");
    }
    // 39. "randomizeAttributeRpc": re-rolls a new monster's attribute points; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialDNAPointsAsync(std::string nftId) {
        return NotImplemented<std::string>("RandomizerInitialDNAPointsAsync");
    }
    // 40. "randomizeGenesisRpc": re-rolls a new monster's genesis; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialGenesisAsync(std::string nftId) {
        return NotImplemented<std::string>("RandomizerInitialGenesisAsync");
    }
    // 41. The ids of the player's free-to-play monsters (account metadata).
    virtual tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() {
        return NotImplemented<ReadOnlyList<std::string>>("GetFreeToPlayIDs");
    }
    // 42. "getBattleTeamRpc": the last battle team.
    virtual tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() {
        return NotImplemented<GetLastBattleTeamResponse>("GetLastBattleTeamRpc");
    }
    // 43. Every record of a leaderboard.
    virtual tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(std::string leaderboardId) {
        return NotImplemented<std::vector<LeaderboardObject>>("LeaderboardCall");
    }
    // 44. The player's own row of a leaderboard.
    virtual tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string leaderboardId) {
        return NotImplemented<LeaderboardObject>("LeaderboardSelfCall");
    }
    // 45. One page of a tournament.
    virtual tasks::Task<std::vector<LeaderboardObject>> TournamentCall(std::string tournamentId) {
        return NotImplemented<std::vector<LeaderboardObject>>("TournamentCall");
    }
    // 46. The player's own row of a tournament.
    virtual tasks::Task<LeaderboardObject> TournamentSelfCall(std::string tournamentId) {
        return NotImplemented<LeaderboardObject>("TournamentSelfCall");
    }
    // 47. Attaches body parts to `monsters` and makes them the monster cache; completes with
    // the same monsters carrying their body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) {
        return NotImplemented<std::vector<MonsterDbo>>("SetupMonstersBodyDbo");
    }
    // 48. Reads body parts ("MonsterBodyParts"), one entry per requested id.
    virtual tasks::Task<BodyPartMap> FetchMonsterBodyPartsAsync(
        std::vector<std::string> monsterDboNftId) {
        return NotImplemented<BodyPartMap>("FetchMonsterBodyPartsAsync");
    }
    // 49. "generateMonsterForUserRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> GenerateMonsterAsync() {
        return NotImplemented<void>("GenerateMonsterAsync");
    }
    // 50. "rerollMonsterRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> RerollMonster(std::string id) {
        return NotImplemented<void>("RerollMonster");
    }
    // 51. "changeUserDisplayNameRpc".
    virtual tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) {
        return NotImplemented<UserResponse>("ChangeUserDisplayName");
    }
    // 52. The player's scores and overall rank, live.
    virtual ReadOnlyList<std::string> GetRecords() {
        throw NotImplementedYetException("GetRecords");
    }
    // 53. Battles, wins, losses and hours played, live.
    virtual ReadOnlyList<std::string> GetMatchHistory() {
        throw NotImplementedYetException("GetMatchHistory");
    }
    // 54. The referral text.
    virtual std::string GetReferral() { throw NotImplementedYetException("GetReferral"); }
    // 55. "requestAccountDeletionRpc".
    virtual tasks::Task<UserResponse> RequestAccountDeletion() {
        return NotImplemented<UserResponse>("RequestAccountDeletion");
    }
    // 56. "setDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) {
        return NotImplemented<UserResponse>("SetDefaultMonsterAsync");
    }
    // 57. "getDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> GetDefaultMonsterAsync() {
        return NotImplemented<UserResponse>("GetDefaultMonsterAsync");
    }
    // 58. "retrieveMailRpc": takes or declines a mail; on success refreshes the wallet.
    virtual tasks::Task<UserResponse> ReadEmail(MailPayload payload) {
        return NotImplemented<UserResponse>("ReadEmail");
    }
    // 59. The player's in-game (not NFT) monsters, without body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> FetchUserInGameMonsters() {
        return NotImplemented<std::vector<MonsterDbo>>("FetchUserInGameMonsters");
    }
    // 60. "setUserIngameMonstersRpc" with the ids; the answer as monsters (none on failure).
    virtual tasks::Task<std::optional<std::vector<MonsterDbo>>> SetUserInGameMonsters(
        std::vector<std::string> monsterIds) {
        return NotImplemented<std::optional<std::vector<MonsterDbo>>>("SetUserInGameMonsters");
    }
    // 61. "setUserIngameMonstersRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> UpdateMonstersSelectedInGameAsync(
        SelectedMonstersInGamePayload payload) {
        return NotImplemented<void>("UpdateMonstersSelectedInGameAsync");
    }
    // 62. "getNFTsFromWalletRpc": the player's monsters as the server lists them.
    virtual tasks::Task<GetNFTsResponse> GetUserMonsters() {
        return NotImplemented<GetNFTsResponse>("GetUserMonsters");
    }
    // 63. Fills the match-history and referral caches from the account metadata.
    virtual tasks::Task<void> FetchMatchHistory() {
        return NotImplemented<void>("FetchMatchHistory");
    }
    // 64. Fills the records cache from the four win leaderboards.
    virtual tasks::Task<void> FetchUserRecords() {
        return NotImplemented<void>("FetchUserRecords");
    }
    // 65. Deletes one notification on the server.
    virtual tasks::Task<void> RemoveNotification(gameserver::Notification notification) {
        return NotImplemented<void>("RemoveNotification");
    }
    // 66. The player's missions ("PlayerMissions").
    virtual tasks::Task<MissionValue> FetchMissions() {
        return NotImplemented<MissionValue>("FetchMissions");
    }
    // 67. Re-reads the account; nothing is kept.
    virtual tasks::Task<void> UpdateAccountAsync() {
        return NotImplemented<void>("UpdateAccountAsync");
    }
    // 68. "redeemCouponRpc".
    virtual tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload payload) {
        return NotImplemented<RedeemCouponResponse>("RedeemCodeCouponAsync");
    }
    // 69. "changeLogRpc"; none when the call failed.
    virtual tasks::Task<std::shared_ptr<ChangeLogResponse>> ChangeLogAsync(
        ChangeLogPayload payload) {
        return NotImplemented<std::shared_ptr<ChangeLogResponse>>("ChangeLogAsync");
    }
    // 70. The change log of one version ("ChangeLogCollection" of the system user).
    virtual tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) {
        return NotImplemented<std::shared_ptr<ChangeLogDbo>>("FetchChangeLog");
    }

protected:
    template <class T>
    static tasks::Task<T> NotImplemented(std::string_view operation) {
        return tasks::Task<T>::FromException(
            std::make_exception_ptr(NotImplementedYetException(operation)));
    }
};

}  // namespace gorvane
