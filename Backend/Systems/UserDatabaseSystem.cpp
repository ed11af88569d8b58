// The player data service: lifetime, caches and the shared error path.
#include "Backend/Systems/UserDatabaseSystem.h"

#include <utility>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Services/ServiceScopes.h"
#include "Backend/Systems/UserDatabaseProtocol.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<IUserDatabaseService> UserDatabaseSystem::Provide(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::shared_ptr<gameserver::Account> account) {
    // Initialize cannot move into the constructor: the loads it starts are member coroutines that
    // keep the instance alive, and shared ownership exists only once make_shared has returned.
    auto system = std::make_shared<UserDatabaseSystem>(std::move(client), std::move(session),
                                                       std::move(account));
    system->Initialize();
    return system;
}

// The list and map caches are allocated here, so other members can dereference them without a null
// check. The wallet and the change log start null: Initialize supplies the first, and a successful
// FetchChangeLog the second.
UserDatabaseSystem::UserDatabaseSystem(std::shared_ptr<gameserver::IClient> client,
                                       std::shared_ptr<gameserver::ISession> session,
                                       std::shared_ptr<gameserver::Account> account)
    : _client(std::move(client)),
      _session(std::move(session)),
      _account(std::move(account)),
      _battleTeams(std::make_shared<std::vector<BattleTeamDbo>>()),
      _currentBattleTeams(std::make_shared<std::vector<BattleTeamDbo>>()),
      _favoriteMonsters(std::make_shared<std::vector<MonsterReferenceDbo>>()),
      _sceneIntroDialoguesProgress(
          std::make_shared<std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>>()),
      _itemStacks(std::make_shared<ItemStackMap>()),
      _itemsEquip(std::make_shared<ItemSlotMap>()),
      _monsters(std::make_shared<MonsterMap>()),
      _monsterLevelRewards(std::make_shared<LevelRewardMap>()),
      _records(std::make_shared<std::vector<std::string>>()),
      _matchHistory(std::make_shared<std::vector<std::string>>()),
      _reserveCoins(std::make_shared<ReserveCoinsDbo>()) {}

UserDatabaseSystem::~UserDatabaseSystem() = default;

void UserDatabaseSystem::Initialize() {
    if (!Bus())
        return;  // no events, no wallet, no first loads

    // Taken before the first loads begin, since the item-stack refresh raises one of these events.
    LockEvent<MonstersChangedEvent>();
    LockEvent<ItemStacksChangedEvent>();
    LockEvent<BattleTeamsChangedEvent>();
    EndWith<LoginScope>();
    Listen<AfterValidatePurchaseEvent>(&UserDatabaseSystem::HandleAfterValidateIAPPurchaseEvent);
    ClaimSlot<IUserDatabaseService>();
    // The same instance is claimed once more under each area type, in addition to the whole
    // interface.
    ForEachUserDataArea<UserDatabaseSystem>([this]<class Area>() { ClaimSlot<Area>(); });

    // A wallet that does not read starts empty rather than failing the login.
    try {
        // Without an account the text is an empty JSON object, so the wallet is read with its
        // default members.
        _wallet = json::FromJson<std::shared_ptr<WalletDbo>>(_account ? _account->Wallet : "{}");
    } catch (const std::exception& e) {
        log::Error("UserDatabaseSystem: the account's wallet could not be read: {}", e.what());
    }
    // Covers both ways of ending up without a wallet: the read threw and was logged, or the text
    // read as null. Past this point the pointer is set, whereas an instance without a bus returned
    // earlier and keeps it null.
    if (!_wallet)
        _wallet = std::make_shared<WalletDbo>();

    // Nobody awaits these loads, so Provide may return before they finish and early readers can
    // find the caches still empty. The wallet is not among them because it came with the account.
    FetchBattleTeamsAsync().Forget();
    FetchItemStacksAsync().Forget();
    FetchUserReservedPotAsync().Forget();
}

void UserDatabaseSystem::OnScopeEnd() {
    // Clears the map itself rather than replacing the pointer, so every holder of the shared map
    // sees it empty.
    _itemStacks->clear();
}
void UserDatabaseSystem::HandleAfterValidateIAPPurchaseEvent() {
    // The wallet is fetched again after a purchase instead of being adjusted locally. The handler
    // does not wait for the result.
    FetchWalletAsync().Forget();
}

// ---- error path ---------------------------------------------------------------------------

void UserDatabaseSystem::ErrorResponse(const std::string& errorMessage,
                                       std::function<void()> callback) {
    ErrorReportOptions options;
    // This can be null, as Initialize allows for an instance without events.
    options.bus = Bus();
    // Passed as an address, so the object behind Key() has to stay valid while the report uses it.
    options.key = &Key();
    options.session = _session;
    ReportResponseError(options, logtexts::PlayerDataErrorReport, errorMessage,
                        std::move(callback));
}

void UserDatabaseSystem::Reconnect() {
    RaiseReconnectRequest();
}

// ---- caches -------------------------------------------------------------------------------

IUserDatabaseService::ReadOnlyMap<std::string, MonsterDbo> UserDatabaseSystem::GetMonsters(bool) {
    // Answers the cached map whatever the flag says and starts no request.
    return _monsters;
}

// In spite of its name this sends nothing: it hands out the cached list, which is empty rather
// than null before any load has filled it.
IUserDatabaseService::ReadOnlyList<BattleTeamDbo> UserDatabaseSystem::FetchBattleTeams() {
    return _battleTeams;
}

IUserDatabaseService::ReadOnlyList<BattleTeamDbo> UserDatabaseSystem::FetchCurrentBattleTeam() {
    return _currentBattleTeams;
}

const std::string& UserDatabaseSystem::PlayerUserId() const {
    // The method returns a reference, so the answer for a missing account must outlive the call; a
    // temporary would dangle. Otherwise the reference points into the account object and is valid
    // only as long as that is.
    static const std::string none;
    return _account ? _account->User.Id : none;
}

// The item, wallet, account, leaderboard and progress operations are in
// UserDatabaseItems.cpp, UserDatabaseWallet.cpp, UserDatabaseAccount.cpp,
// UserDatabaseLeaderboards.cpp and UserDatabaseProgress.cpp.

}  // namespace gorvane
