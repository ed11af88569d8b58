#pragma once
// The player's account: display name, records, match history, referral, coupons and
// deletion.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <string>

#include "Backend/Payloads/CouponPayload.h"
#include "Backend/Responses/RedeemCouponResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAccountData : public UserDataViews {
public:
    virtual ~IAccountData() = default;

    // "changeUserDisplayNameRpc".
    virtual tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) = 0;
    // The player's scores and overall rank, live.
    virtual ReadOnlyList<std::string> GetRecords() = 0;
    // Battles, wins, losses and hours played, live.
    virtual ReadOnlyList<std::string> GetMatchHistory() = 0;
    // The referral text.
    virtual std::string GetReferral() = 0;
    // "requestAccountDeletionRpc".
    virtual tasks::Task<UserResponse> RequestAccountDeletion() = 0;
    // Fills the match-history and referral caches from the account metadata.
    virtual tasks::Task<void> FetchMatchHistory() = 0;
    // Fills the records cache from the four win leaderboards.
    virtual tasks::Task<void> FetchUserRecords() = 0;
    // Re-reads the account; nothing is kept.
    virtual tasks::Task<void> UpdateAccountAsync() = 0;
    // "redeemCouponRpc".
    virtual tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload payload) = 0;
};

}  // namespace gorvane
