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
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

    virtual ~IUserDatabaseService() = default;

    // 1. "setBattleMonstersRpc": the monsters the player takes into battle for a battle mode.
    virtual tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) = 0;
    // 2. "setBattleTeamToBattleRpc": names the saved team to use for a battle mode.
    virtual tasks::Task<SetBattleTeamsToBattleResponse> SetBattleTeamToBattleAsync(
        SetBattleTeamsToBattlePayload payload) = 0;
    // 3. "setBattleTeamRpc": saves a named battle team (the saved-team cache is not changed).
    virtual tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) = 0;
    // 4. "changeMonsterAbilityRpc": the abilities in monsters' slots.
    virtual tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) = 0;
    // 5. "equipBattleItemRpc": puts an item into a battle item slot.
    virtual tasks::Task<EquipItemResponse> EquipItemAsync(EquipItemPayload payload) = 0;
    // 6. "unequipBattleItemRpc": takes an item out of a battle item slot.
    virtual tasks::Task<EquipItemResponse> UnequipItemAsync(EquipItemPayload payload) = 0;
    // 7. "increaseAttributeRpc": spends attribute points on a monster.
    virtual tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) = 0;
    // 8. "increaseLevelRpc": raises a monster's level.
    virtual tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) = 0;
    // 9. "useItemRpc": uses an item on a monster.
    virtual tasks::Task<UseItemResponse> UseItemAsync(UseItemPayload payload) = 0;
    // 10. "redistributePointsEffectRpc": an item that frees a monster's attribute points.
    virtual tasks::Task<UpdateMonsterResponse> ResetDnaAsync(UseItemPayload payload) = 0;
    // 11. "rechargeEnergyRpc": an item that recharges a monster's energy.
    virtual tasks::Task<UpdateMonsterResponse> RechargeEnergyAsync(UseItemPayload payload) = 0;
    // 12. Adds or removes a favourite monster and writes the list ("Favorites"/"FavoriteMonsters").
    virtual tasks::Task<void> FavoriteMonsterAsync(MonsterReferenceDbo payload) = 0;
    // 13. Records a scene's intro-dialogue state and writes the list.
    virtual tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) = 0;
    // 14. Reloads the current teams from the account metadata.
    virtual tasks::Task<ReadOnlyList<BattleTeamDbo>> FetchCurrentBattleTeamAsync() = 0;
    // 15. "buyItemRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) = 0;
    // 16. Re-reads the wallet from the account and raises UpdateWalletEvent.
    virtual tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() = 0;
    // 17. "buyBundleRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) = 0;
    // 18. The cached wallet.
    virtual std::shared_ptr<WalletDbo> FetchWallet() = 0;
    // 19. Starts a refresh of the reserved loot pot and returns the cached one.
    virtual LootPotType FetchUserReservedPot() = 0;
    // 20. The abilities unlocked for one monster, from storage ("UnlockedAbilities").
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(
        std::string monsterId) = 0;
    // 21. "readMonstersSkillsRpc": a monster's unlocked abilities as the server lists them.
    virtual tasks::Task<std::shared_ptr<UnlockedAbilities>> ReadMonstersUnlockedAbilitiesAsync(
        ReadMonsterPayload payload) = 0;
    // 22. "setLootPotReserverRpc": reserves a loot pot, then refreshes wallet and reserved pot.
    virtual tasks::Task<void> SetLootPotTypeRpc(LootPotType lootPot) = 0;
    // 23. The monster cache (NFT id to monster), live; the flag is not used.
    virtual ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool latestVersion = false) = 0;
    // 24. "renameMonsterRpc"; on success reloads the roster (awaited).
    virtual tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) = 0;
    // 25. The item-stack cache without a refresh.
    virtual ReadOnlyMap<std::string, ItemStackDbo> ReturnItemStacks() = 0;
    // 26. "openItemRpc": opens a container item.
    virtual tasks::Task<OpenItemResponse> OpenItemAsync(UseItemPayload payload) = 0;
    // 27. "craftItemRpc": crafts an item.
    virtual tasks::Task<OpenItemResponse> CraftItemAsync(UseItemPayload payload) = 0;
    // 28. Reloads the roster: the named monsters, or the in-game monsters when `monstersIds` is
    // absent; optionally sorted by NFT id and announced with MonstersChangedEvent.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent,
        bool sortMonsters) = 0;
    // 29. Reloads one monster; the cache then holds it alone.
    virtual tasks::Task<MonsterDbo> FetchSingleMonstersAsync(std::string monsterId,
                                                             bool sendSpawnEvent) = 0;
    // 30. The first roster load of a session: the wallet roster in NFT id order with body parts.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(
        bool latestVersion = false) = 0;
    // 31. The saved battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchBattleTeams() = 0;
    // 32. The current battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchCurrentBattleTeam() = 0;
    // 33. Starts a refresh of the favourites and returns the live list as it is now.
    virtual ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() = 0;
    // 34. Reloads the intro-dialogue progress.
    virtual tasks::Task<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
    FetchIntroDialoguesProgress() = 0;
    // 35. Reloads the level rewards of the cached monsters; the live map.
    virtual tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() = 0;
    // 36. Refreshes the items and raises ItemStacksChangedEvent.
    virtual tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() = 0;
    // 37. Reloads the battle item slots.
    virtual tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() = 0;
    // 38. The battle item slots, live.
    virtual std::shared_ptr<ItemSlotMap> FetchEquippedItems() = 0;
    // 39. "randomizeAttributeRpc": re-rolls a new monster's attribute points; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialDNAPointsAsync(std::string nftId) = 0;
    // 40. "randomizeGenesisRpc": re-rolls a new monster's genesis; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialGenesisAsync(std::string nftId) = 0;
    // 41. The ids of the player's free-to-play monsters (account metadata).
    virtual tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() = 0;
    // 42. "getBattleTeamRpc": the last battle team.
    virtual tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() = 0;
    // 43. Every record of a leaderboard.
    virtual tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(
        std::string leaderboardId) = 0;
    // 44. The player's own row of a leaderboard.
    virtual tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string leaderboardId) = 0;
    // 45. One page of a tournament.
    virtual tasks::Task<std::vector<LeaderboardObject>> TournamentCall(
        std::string tournamentId) = 0;
    // 46. The player's own row of a tournament.
    virtual tasks::Task<LeaderboardObject> TournamentSelfCall(std::string tournamentId) = 0;
    // 47. Attaches body parts to `monsters` and makes them the monster cache; completes with
    // the same monsters carrying their body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) = 0;
    // 48. Reads body parts ("MonsterBodyParts"), one entry per requested id.
    virtual tasks::Task<BodyPartMap> FetchMonsterBodyPartsAsync(
        std::vector<std::string> monsterDboNftId) = 0;
    // 49. "generateMonsterForUserRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> GenerateMonsterAsync() = 0;
    // 50. "rerollMonsterRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> RerollMonster(std::string id) = 0;
    // 51. "changeUserDisplayNameRpc".
    virtual tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) = 0;
    // 52. The player's scores and overall rank, live.
    virtual ReadOnlyList<std::string> GetRecords() = 0;
    // 53. Battles, wins, losses and hours played, live.
    virtual ReadOnlyList<std::string> GetMatchHistory() = 0;
    // 54. The referral text.
    virtual std::string GetReferral() = 0;
    // 55. "requestAccountDeletionRpc".
    virtual tasks::Task<UserResponse> RequestAccountDeletion() = 0;
    // 56. "setDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) = 0;
    // 57. "getDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> GetDefaultMonsterAsync() = 0;
    // 58. "retrieveMailRpc": takes or declines a mail; on success refreshes the wallet.
    virtual tasks::Task<UserResponse> ReadEmail(MailPayload payload) = 0;
    // 59. The player's in-game (not NFT) monsters, without body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> FetchUserInGameMonsters() = 0;
    // 60. "setUserIngameMonstersRpc" with the ids; the answer as monsters (none on failure).
    virtual tasks::Task<std::optional<std::vector<MonsterDbo>>> SetUserInGameMonsters(
        std::vector<std::string> monsterIds) = 0;
    // 61. "setUserIngameMonstersRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> UpdateMonstersSelectedInGameAsync(
        SelectedMonstersInGamePayload payload) = 0;
    // 62. "getNFTsFromWalletRpc": the player's monsters as the server lists them.
    virtual tasks::Task<GetNFTsResponse> GetUserMonsters() = 0;
    // 63. Fills the match-history and referral caches from the account metadata.
    virtual tasks::Task<void> FetchMatchHistory() = 0;
    // 64. Fills the records cache from the four win leaderboards.
    virtual tasks::Task<void> FetchUserRecords() = 0;
    // 65. Deletes one notification on the server.
    virtual tasks::Task<void> RemoveNotification(gameserver::Notification notification) = 0;
    // 66. The player's missions ("PlayerMissions").
    virtual tasks::Task<MissionValue> FetchMissions() = 0;
    // 67. Re-reads the account; nothing is kept.
    virtual tasks::Task<void> UpdateAccountAsync() = 0;
    // 68. "redeemCouponRpc".
    virtual tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload payload) = 0;
    // 69. "changeLogRpc"; none when the call failed.
    virtual tasks::Task<std::shared_ptr<ChangeLogResponse>> ChangeLogAsync(
        ChangeLogPayload payload) = 0;
    // 70. The change log of one version ("ChangeLogCollection" of the system user).
    virtual tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) = 0;
};

}  // namespace gorvane
