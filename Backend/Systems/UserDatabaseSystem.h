#pragma once
// The player data service (IUserDatabaseService): one instance per login, created by the
// delivery of AfterLoginEvent and registered in the service locator before the login call
// returns; it disposes itself on AfterLogoutEvent, StartReautheticationEvent or LogoutEvent,
// whichever comes first.
//
// Three protocol helpers carry most operations: RpcCallAsync (one RPC, by its descriptor in
// Backend/Rpc/, with the player's session; a failed call is reported and answers the response's
// default, an answer that does not read fails the operation unreported), FetchDatabaseObjectsAsync
// (every page of one of the player's storage collections) and WriteDatabaseObject (one owner-only
// object; a failed write is reported). Failures are reported on the shared error path
// (UserDatabaseErrorReport.h).
//
// Caches live as long as the instance. A refresh reads its whole answer first and then
// replaces the cache's contents in one step, so a failed or unreadable answer leaves the cache
// as it was, and of two overlapping refreshes the one that completes last wins.
//
// Main thread only. Member coroutines keep the instance alive until they end; calls under way
// when it disposes run to completion with the old session.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Backend/Dbos/ReserveCoinsDbo.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Backend/Systems/UserDatabaseErrorReport.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Rpc.h"
#include "Platform/Json/Json.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;

class UserDatabaseSystem : public IUserDatabaseService,
                           public std::enable_shared_from_this<UserDatabaseSystem>,
                           public services::ScopedService<UserDatabaseSystem> {
public:
    static constexpr const char* FavoritesCollection = "Favorites";
    static constexpr const char* FavoriteMonstersCollectionKey = "FavoriteMonsters";
    static constexpr const char* ProgressionCollection = "Progressions";
    static constexpr const char* SceneIntroProgressKey = "SceneIntroProgress";

    static constexpr const char* MonstersCollection = "Monsters";
    static constexpr const char* MonsterBodyPartsCollection = "MonsterBodyParts";
    static constexpr const char* UserInGameMonstersCollection = "UserInGameMonsters";
    static constexpr const char* BattleTeamsCollection = "BattleTeams";
    static constexpr const char* UnlockedAbilitiesCollection = "UnlockedAbilities";
    static constexpr const char* MonsterLevelRewardCollection = "MonsterLevelReward";
    // Storage keys of per-monster objects are this prefix and the NFT id.
    static constexpr const char* NftKeyPrefix = "nftId-";
    // Objects asked for per page of a listing.
    static constexpr int PageLimit = 100;

    // The stored in-game monster ids of the player ("UserInGameMonsters"). Value record.
    struct AccountActiveMonsters {
        using Marker = IDbo;
        json::List<json::Text> MonstersIds{};

        static constexpr auto JsonMembers() {
            return std::tuple{json::Field{&AccountActiveMonsters::MonstersIds, "monstersIds"}};
        }
    };

    // A new, started instance: its locks taken, its listeners added and its first loads begun.
    static std::shared_ptr<IUserDatabaseService> Provide(
        std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
        std::shared_ptr<gameserver::Account> account);

    UserDatabaseSystem(std::shared_ptr<gameserver::IClient> client,
                       std::shared_ptr<gameserver::ISession> session,
                       std::shared_ptr<gameserver::Account> account);
    ~UserDatabaseSystem() override;
    UserDatabaseSystem(const UserDatabaseSystem&) = delete;
    UserDatabaseSystem& operator=(const UserDatabaseSystem&) = delete;

    // Dispose() (at the login's end) releases the locks, removes every listener, empties the
    // item-stack cache and leaves the locator. The other caches keep their contents.
    // ReleaseLocks() gives up the locks of the three change events without disposing (a later
    // login's instance takes them over).

    // ---- IUserDatabaseService: teams, monsters and their growth (UserDatabaseSystem.cpp,
    // UserDatabaseTeams.cpp, UserDatabaseMonsters.cpp) ----
    tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) override;
    tasks::Task<SetBattleTeamsToBattleResponse> SetBattleTeamToBattleAsync(
        SetBattleTeamsToBattlePayload payload) override;
    tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) override;
    tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) override;
    tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
        IncreaseAttributePayload payload) override;
    tasks::Task<IncreaseLevelResponse> IncreaseLevelAsync(IncreaseLevelPayload payload) override;
    tasks::Task<void> FavoriteMonsterAsync(MonsterReferenceDbo payload) override;
    tasks::Task<ReadOnlyList<BattleTeamDbo>> FetchCurrentBattleTeamAsync() override;
    tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(
        std::string monsterId) override;
    tasks::Task<std::shared_ptr<UnlockedAbilities>> ReadMonstersUnlockedAbilitiesAsync(
        ReadMonsterPayload payload) override;
    ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool latestVersion = false) override;
    tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) override;
    tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent,
        bool sortMonsters) override;
    tasks::Task<MonsterDbo> FetchSingleMonstersAsync(std::string monsterId,
                                                     bool sendSpawnEvent) override;
    tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(
        bool latestVersion = false) override;
    ReadOnlyList<BattleTeamDbo> FetchBattleTeams() override;
    ReadOnlyList<BattleTeamDbo> FetchCurrentBattleTeam() override;
    ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() override;
    tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() override;
    tasks::Task<std::string> RandomizerInitialDNAPointsAsync(std::string nftId) override;
    tasks::Task<std::string> RandomizerInitialGenesisAsync(std::string nftId) override;
    tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() override;
    tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() override;
    tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) override;
    tasks::Task<BodyPartMap> FetchMonsterBodyPartsAsync(
        std::vector<std::string> monsterDboNftId) override;
    tasks::Task<void> GenerateMonsterAsync() override;
    tasks::Task<void> RerollMonster(std::string id) override;
    tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) override;
    tasks::Task<UserResponse> GetDefaultMonsterAsync() override;
    tasks::Task<std::vector<MonsterDbo>> FetchUserInGameMonsters() override;
    tasks::Task<std::optional<std::vector<MonsterDbo>>> SetUserInGameMonsters(
        std::vector<std::string> monsterIds) override;
    tasks::Task<void> UpdateMonstersSelectedInGameAsync(
        SelectedMonstersInGamePayload payload) override;
    tasks::Task<GetNFTsResponse> GetUserMonsters() override;

    // ---- IUserDatabaseService: items, wallet, account, leaderboards and progress, in
    // declaration order (UserDatabaseItems.cpp, UserDatabaseWallet.cpp, UserDatabaseAccount.cpp,
    // UserDatabaseLeaderboards.cpp, UserDatabaseProgress.cpp) ----
    tasks::Task<EquipItemResponse> EquipItemAsync(EquipItemPayload payload) override;
    tasks::Task<EquipItemResponse> UnequipItemAsync(EquipItemPayload payload) override;
    tasks::Task<UseItemResponse> UseItemAsync(UseItemPayload payload) override;
    tasks::Task<UpdateMonsterResponse> ResetDnaAsync(UseItemPayload payload) override;
    tasks::Task<UpdateMonsterResponse> RechargeEnergyAsync(UseItemPayload payload) override;
    tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) override;
    tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) override;
    tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() override;
    tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) override;
    std::shared_ptr<WalletDbo> FetchWallet() override;
    LootPotType FetchUserReservedPot() override;
    tasks::Task<void> SetLootPotTypeRpc(LootPotType lootPot) override;
    ReadOnlyMap<std::string, ItemStackDbo> ReturnItemStacks() override;
    tasks::Task<OpenItemResponse> OpenItemAsync(UseItemPayload payload) override;
    tasks::Task<OpenItemResponse> CraftItemAsync(UseItemPayload payload) override;
    tasks::Task<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
    FetchIntroDialoguesProgress() override;
    tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() override;
    tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() override;
    std::shared_ptr<ItemSlotMap> FetchEquippedItems() override;
    tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(std::string leaderboardId) override;
    tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string leaderboardId) override;
    tasks::Task<std::vector<LeaderboardObject>> TournamentCall(std::string tournamentId) override;
    tasks::Task<LeaderboardObject> TournamentSelfCall(std::string tournamentId) override;
    tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) override;
    ReadOnlyList<std::string> GetRecords() override;
    ReadOnlyList<std::string> GetMatchHistory() override;
    std::string GetReferral() override;
    tasks::Task<UserResponse> RequestAccountDeletion() override;
    tasks::Task<UserResponse> ReadEmail(MailPayload payload) override;
    tasks::Task<void> FetchMatchHistory() override;
    tasks::Task<void> FetchUserRecords() override;
    tasks::Task<void> RemoveNotification(gameserver::Notification notification) override;
    tasks::Task<MissionValue> FetchMissions() override;
    tasks::Task<void> UpdateAccountAsync() override;
    tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload payload) override;
    tasks::Task<std::shared_ptr<ChangeLogResponse>> ChangeLogAsync(
        ChangeLogPayload payload) override;
    tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) override;

    // ---- outside the interface ----
    // "getUsersCountOnlineStatusRpc" without payload; the answer as a text (null on failure).
    tasks::Task<json::Text> GetUsersCountOnlineStatus();
    // The monsters stored under "Monsters"/"nftId-" + id, in the order of the answer. A failed
    // read is reported and then fails the call.
    tasks::Task<std::vector<MonsterDbo>> LoadMonstersFromDb(std::vector<std::string> monstersIds);
    // Reads the objects of `collection` keyed by these NFT ids; a failure is reported through
    // the shared error path and then passed on.
    tasks::Task<std::vector<gameserver::StorageObject>> ReadMonsterObjectsAsync(
        const char* collection, std::vector<std::string> nftIds);
    // One monster of LoadMonstersFromDb: the last record read, an all-empty one when none.
    tasks::Task<MonsterDbo> LoadMonsterFromDb(std::string monsterId);
    // Reloads `monsters` by NFT id (the in-game monsters when none are given), sorted, and
    // announces them with MonstersChangedEvent.
    tasks::Task<ReadOnlyList<MonsterDbo>> FetchFreeToPlayMonsters(std::vector<MonsterDbo> monsters);
    // Sorts by NFT id, in place (see BubbleSort), and hands back the same list.
    static std::vector<MonsterDbo>& SortMonsters(std::vector<MonsterDbo>& monsters);
    // Ascending by the NFT ids' values as signed 32-bit integers; two neighbours are swapped
    // only when both ids read as numbers, so an id that does not read never moves and nothing
    // moves across it. Equal values keep their order.
    static void BubbleSort(std::vector<MonsterDbo>& monsters);

private:
    void Initialize();

    // ---- protocol helpers ----
    // One RPC with the player's session; a NoPayload request is sent as the empty text. A
    // failed call is logged and reported and answers TResponse{}; no answer payload also
    // answers TResponse{}; an answer that does not read as TResponse fails the task, unreported.
    template <class TRequest, class TResponse>
    tasks::Task<TResponse> RpcCallAsync(gameserver::Rpc<TRequest, TResponse> rpc,
                                        TRequest request = {});
    // Every object of the player's `collectionName`, page by page (PageLimit each; `limit` is
    // not used), each value read as T, in page order. Nothing is caught.
    template <class T>
    tasks::Task<std::vector<T>> FetchDatabaseObjectsAsync(std::string collectionName, int limit);
    // Writes one object of the player (owner read and write, no version). A failed write is
    // reported and the task completes normally.
    template <class T>
    tasks::Task<void> WriteDatabaseObject(std::string collectionName, std::string collectionKey,
                                          T value);
    // The shared error report; `callback` may be empty.
    void ErrorResponse(const std::string& errorMessage, std::function<void()> callback = {});
    void Reconnect();

    // ---- event handlers ----
    void OnScopeEnd() override;
    void HandleAfterValidateIAPPurchaseEvent();

    // ---- internal loads ----
    tasks::Task<void> FetchBattleTeamsAsync();
    tasks::Task<std::optional<std::vector<BattleTeamDbo>>> FetchCurrentBattleTeamsAsync();
    tasks::Task<void> FetchFavoritesMonstersAsync();
    tasks::Task<void> FetchMonsterLevelRewardsAsync();
    // The item-stack refresh (raises ItemStacksChangedEvent) and the reserved-pot refresh
    // (raises UpdateUserReservedPotEvent).
    tasks::Task<void> FetchItemStacksAsync();
    tasks::Task<void> FetchUserReservedPotAsync();
    tasks::Task<void> ReloadRosterAfterRandomize();
    void RaiseMonstersChanged(ReadOnlyList<MonsterDbo> monsters);
    std::vector<gameserver::StorageObjectId> MonsterObjectIds(
        const char* collection, const std::vector<std::string>& nftIds) const;
    const std::string& PlayerUserId() const;

    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::Account> _account;
    std::shared_ptr<WalletDbo> _wallet;
    std::shared_ptr<std::vector<BattleTeamDbo>> _battleTeams;
    std::shared_ptr<std::vector<BattleTeamDbo>> _currentBattleTeams;
    std::shared_ptr<std::vector<MonsterReferenceDbo>> _favoriteMonsters;
    std::shared_ptr<std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
        _sceneIntroDialoguesProgress;
    std::shared_ptr<ItemStackMap> _itemStacks;
    std::shared_ptr<ItemSlotMap> _itemsEquip;
    std::shared_ptr<MonsterMap> _monsters;
    std::shared_ptr<LevelRewardMap> _monsterLevelRewards;
    std::shared_ptr<ChangeLogDbo> _changeLog;
    std::string _userReferral;
    std::shared_ptr<std::vector<std::string>> _records;
    std::shared_ptr<std::vector<std::string>> _matchHistory;
    std::shared_ptr<ReserveCoinsDbo> _reserveCoins;
};

// The colours of the leaderboard trophy ranks.
struct TrophyColor {
    static constexpr const char* Gold = "#c9a608";
    static constexpr const char* Silver = "#bfbfbd";
    static constexpr const char* Bronze = "#d9894c";
    static constexpr const char* TopTen = "#9518de";
};

}  // namespace gorvane
