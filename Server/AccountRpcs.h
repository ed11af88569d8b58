#pragma once
// The server side of the player's account actions on the embedded game server:
//
//   "retrieveMailRpc"           {id, accept}  takes (accept) or declines one of the player's
//                                             mails ("PlayerMail", found by its key); taking
//                                             grants its rewards and marks it received, and an
//                                             informational notification (a receipt naming no
//                                             mail, so accepting it claims nothing) follows:
//                                             {success, response}
//   "redeemCouponRpc"           {couponId}    grants a coupon's rewards once per player and
//                                             sends an informational notification: {success}
//   "changeUserDisplayNameRpc"  {displayName} renames the player, spending one "nameTag"
//                                             item (a player's first name is free):
//                                             {success, response: the new name}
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
//
// Change logs are objects of the system user in "ChangeLogCollection" ({"version",
// "content"}); each player is sent one persistent change-log notification per version (type
// ChangeLog, its "version" and the content as description) and the player's
// "ChangeLogNotices" keeps which versions were sent.
#include <cstddef>
#include <string>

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
    // Longest display name accepted, in UTF-16 units as the client's name field counts them.
    static constexpr std::size_t MaxDisplayNameLength = 16;
    // Longest coupon code accepted, in bytes of UTF-8.
    static constexpr std::size_t MaxCouponLength = 64;
    // Codes of the notifications the handlers send.
    static constexpr int InfoNotificationCode = 1;
    static constexpr int GiftNotificationCode = 3;

    static constexpr const char* DailyMissionsCollection = "DailyMissions";
    static constexpr const char* PlayerMissionsCollection = "PlayerMissions";
    static constexpr const char* ChangeLogCollection = "ChangeLogCollection";
    static constexpr const char* ChangeLogNoticesCollection = "ChangeLogNotices";
    // The notification type of a change log (the inbox's ChangeLog), and its code: not the
    // informational one, so that a change log arriving at sign-in brings no corner notice.
    static constexpr int ChangeLogNotificationType = 1002;
    static constexpr int ChangeLogNotificationCode = 0;

    static void Install(gameserver::embedded::EmbeddedServer& server);
    // Gives a player without missions the day's set (the system's "DailyMissions" object
    // "daily", copied into the player's "PlayerMissions", which the player may read only).
    static void GrantDailyMissions(gameserver::embedded::EmbeddedServer& server,
                                   const std::string& userId);
    // Sends the player a change-log notification for every change log not sent to them yet.
    static void GrantChangeLogNotices(gameserver::embedded::EmbeddedServer& server,
                                      const std::string& userId);
};

}  // namespace gorvane
