// Account reads and single-request account actions of the player data service: missions,
// match history and referral, the player's records, mail answers, notification removal,
// coupons, the display name, account deletion and the online count.
//
// Texts the player typed (a coupon code, a display name) and ids from the server (a mail id)
// travel only inside the payload records, never inside an RPC id or a storage key.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Dbos/UserMetadataDbo.h"
#include "Backend/Payloads/ChangeUserDisplayNamePayload.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Rpc/SessionRpcs.h"
#include "Backend/Systems/UserDatabaseProtocol.h"
#include "Platform/Text/Format.h"

namespace gorvane {

namespace {

constexpr const char* kPlayerMissionsCollection = "PlayerMissions";
constexpr const char* kMatchLeaderboardPrefix = "LEADERBOARD_WIN_MATCH_";
constexpr const char* kOverallLeaderboard = "LEADERBOARD_WIN_OVERALL";

std::string CountText(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : std::string("0");
}

}  // namespace

// ---- missions and the account -------------------------------------------------------------

tasks::Task<MissionValue> UserDatabaseSystem::FetchMissions() {
    tasks::Task<std::vector<MissionValue>> listing =
        FetchDatabaseObjectsAsync<MissionValue>(kPlayerMissionsCollection, PageLimit);
    std::vector<MissionValue> stored = co_await listing;
    if (stored.empty()) {
        MissionValue none;
        none.Missions = json::List<MissionDbo>::Empty();
        co_return none;
    }
    co_return stored.front();
}

tasks::Task<void> UserDatabaseSystem::UpdateAccountAsync() {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    tasks::Task<gameserver::Account> request = _client->GetAccountAsync(_session);
    co_await request;
}

tasks::Task<void> UserDatabaseSystem::FetchMatchHistory() {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    tasks::Task<gameserver::Account> request = _client->GetAccountAsync(_session);
    const gameserver::Account account = co_await request;
    // Read in full before either cache changes.
    const UserMetadataDbo metadata = json::FromJson<UserMetadataDbo>(account.User.Metadata);
    _userReferral = metadata.userReferral.Str();
    std::vector<std::string> history{
        CountText(metadata.battles),
        CountText(metadata.wins),
        CountText(metadata.loses),
        metadata.hoursPlayed ? text::ToText(text::FormatArg(*metadata.hoursPlayed), "0.0")
                             : std::string("0"),
    };
    *_matchHistory = std::move(history);
}

IUserDatabaseService::ReadOnlyList<std::string> UserDatabaseSystem::GetMatchHistory() {
    return _matchHistory;
}

std::string UserDatabaseSystem::GetReferral() {
    return _userReferral;
}

// ---- records ------------------------------------------------------------------------------

tasks::Task<void> UserDatabaseSystem::FetchUserRecords() {
    _records->clear();
    // One board after the other; a failed read ends the call with what was gathered so far.
    for (int mode = 1; mode <= 3; ++mode) {
        tasks::Task<LeaderboardObject> read =
            LeaderboardSelfCall(kMatchLeaderboardPrefix + std::to_string(mode));
        const LeaderboardObject row = co_await read;
        _records->push_back(row.Points.Str());
    }
    tasks::Task<LeaderboardObject> overall = LeaderboardSelfCall(kOverallLeaderboard);
    const LeaderboardObject row = co_await overall;
    _records->push_back(row.Position.Str());
}

IUserDatabaseService::ReadOnlyList<std::string> UserDatabaseSystem::GetRecords() {
    return _records;
}

// ---- mail, notifications, coupon, display name, deletion ----------------------------------

tasks::Task<UserResponse> UserDatabaseSystem::ReadEmail(MailPayload payload) {
    tasks::Task<UserResponse> call = RpcCallAsync(rpcs::RetrieveMail, std::move(payload));
    UserResponse answer = co_await call;
    // A mail may carry rewards.
    if (answer.success) {
        tasks::Task<std::shared_ptr<WalletDbo>> wallet = FetchWalletAsync();
        co_await wallet;
    }
    co_return answer;
}

tasks::Task<void> UserDatabaseSystem::RemoveNotification(gameserver::Notification notification) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    std::vector<std::string> ids{notification.Id};
    tasks::Task<void> request = _client->DeleteNotificationsAsync(_session, std::move(ids));
    co_await request;
}

tasks::Task<RedeemCouponResponse> UserDatabaseSystem::RedeemCodeCouponAsync(CouponPayload payload) {
    return RpcCallAsync(rpcs::RedeemCoupon, std::move(payload));
}

tasks::Task<UserResponse> UserDatabaseSystem::ChangeUserDisplayName(std::string displayName) {
    ChangeUserDisplayNamePayload payload;
    payload.displayName = json::Text(std::move(displayName));
    return RpcCallAsync(rpcs::ChangeUserDisplayName, std::move(payload));
}

tasks::Task<UserResponse> UserDatabaseSystem::RequestAccountDeletion() {
    return RpcCallAsync(rpcs::RequestAccountDeletion);
}

tasks::Task<json::Text> UserDatabaseSystem::GetUsersCountOnlineStatus() {
    // The count may come as a JSON text or as a bare number; either is its text.
    tasks::Task<json::NumberText> call = RpcCallAsync(rpcs::GetUsersCountOnlineStatus);
    co_return json::Text(co_await call);
}

}  // namespace gorvane
