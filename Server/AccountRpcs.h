#pragma once
// The server side of the player's account actions on the embedded game server:
//
//   "retrieveMailRpc"           {id, accept}  takes (accept) or declines one of the player's
//                                             mails ("PlayerMail", found by its key); taking
//                                             grants its rewards and marks it received, and a
//                                             gift notification (a receipt naming no mail)
//                                             follows: {success, response}
//   "redeemCouponRpc"           {couponId}    grants a coupon's rewards once per player and
//                                             sends an informational notification: {success}
//   "changeUserDisplayNameRpc"  {displayName} renames the player, spending one "nameTag"
//                                             item: {success, response: the new name}
//   "requestAccountDeletionRpc" (no payload)  marks the account for deletion (metadata
//                                             "deletionRequested"): {success, response}
//   "changeLogRpc"              {version}     notes that the player saw a version's change
//                                             log: {success}
//   "reportUserAfterMatchRpc"   {matchId, userId, reason}  (socket) keeps the caller's report
//                                             of another player ("PlayerReports"); an unknown
//                                             or own user id or a reason outside 0..4 is
//                                             refused with an API error: {success}
//
// Coupons are objects of the system user in "Coupons" that players cannot read:
// {"code", "rewards": [..]}; a code is compared with them as data. Redemptions are kept in
// the player's "CouponRedemptions", keyed by the coupon's object key (never by the code).
#include <cstddef>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct AccountRpcs {
    static constexpr const char* MailCollection = "PlayerMail";
    static constexpr const char* CouponsCollection = "Coupons";
    static constexpr const char* RedemptionsCollection = "CouponRedemptions";
    static constexpr const char* NameTagItem = "nameTag";
    static constexpr const char* ReportsCollection = "PlayerReports";
    // The report reasons are 0 to this.
    static constexpr int MaxReportReason = 4;
    // Longest display name and coupon code accepted (in bytes of UTF-8).
    static constexpr std::size_t MaxDisplayNameLength = 20;
    static constexpr std::size_t MaxCouponLength = 64;
    // Codes of the notifications the handlers send.
    static constexpr int InfoNotificationCode = 1;
    static constexpr int GiftNotificationCode = 3;

    static void Install(gameserver::embedded::EmbeddedServer& server);
};

}  // namespace gorvane
