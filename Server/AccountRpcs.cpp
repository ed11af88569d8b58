/*
 * Answers the player's account requests and hands out what a player gets on entering the game.
 * Install ties the handlers to RPC descriptors, and each of them finds the server and the caller
 * in its RpcContext. State lives in the server's storage and accounts, not in this code: a handler
 * checks the request, reads the stored objects, makes its changes and answers. Where something is
 * given out once, a stored mark decides it, so the mark is looked up before the grant and written
 * after it. Most refusals come back as an unsuccessful answer, while ReportUser throws API errors.
 */
#include "Server/AccountRpcs.h"

#include <memory>
#include <optional>
#include <string>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Text/Strings.h"
#include "Server/PlayerStore.h"

namespace gorvane {

namespace {

using namespace playerstore;
using gameserver::embedded::Register;

// The notification type of a reward notification.
constexpr int kItemRewardNotification = 101;

// Looks through the player's own mails for the key. The result holds the parsed value, so
// RetrieveMail can change a member and write the whole object back.
std::optional<StoredObject> FindMail(EmbeddedServer& server, const std::string& userId,
                                     const std::string& mailId) {
    for (const auto& object : server.ListStorage(AccountRpcs::MailCollection, userId)) {
        if (object.Key != mailId)
            continue;
        // With exceptions turned off, bad JSON gives a discarded value that is not an object, so
        // an unreadable mail ends up as not found instead of throwing.
        Json value = Json::parse(object.Value, nullptr, false);
        if (value.is_object())
            return StoredObject{object.Key, std::move(value)};
    }
    return std::nullopt;
}

UserResponse UserAnswer(bool success, const std::string& response) {
    return UserResponse{success, json::Text(response)};
}

// Takes the content by value because it adds its own members; "type", "Code" and "persistent"
// replace members of the same name that a caller passed.
void NotifyReward(EmbeddedServer& server, const std::string& userId, const std::string& subject,
                  int code, Json content) {
    content["type"] = kItemRewardNotification;
    content["Code"] = code;
    content["persistent"] = true;
    server.SendNotification(userId, subject, content.dump(), code, std::string(), true);
}

// Declining deletes the mail, while accepting keeps it with "received" set. The received check
// comes before both, so a mail whose rewards were taken can no longer be declined either.
UserResponse RetrieveMail(const RpcContext& context, MailPayload request) {
    EmbeddedServer& server = *context.Server;
    // Accept must be present, whatever its value: a missing answer must not count as a decline,
    // which would delete the mail.
    if (request.Id.IsNull() || !request.Accept)
        return UserAnswer(false, "A mail and an answer are needed.");
    auto mail = FindMail(server, context.UserId, request.Id);
    if (!mail)
        return UserAnswer(false, "Mail not found.");
    if (mail->value.value("received", false))
        return UserAnswer(false, "This mail was already received.");
    if (!*request.Accept) {
        server.DeleteStorage(AccountRpcs::MailCollection, mail->key, context.UserId);
        return UserAnswer(true, "Mail declined.");
    }
    const Json rewards = mail->value.value("rewards", Json());
    // A failed grant returns before the mark is written, so the mail stays unreceived and can be
    // tried again.
    if (!GrantRewards(server, context.UserId, rewards))
        return UserAnswer(false, "This mail's rewards cannot be granted.");
    // This mark is what the check above reads on the next call; without the write the same mail
    // would grant its rewards again.
    mail->value["received"] = true;
    WriteServerOwned(server, context.UserId, AccountRpcs::MailCollection, mail->key, mail->value);
    // A receipt: an informational notice that names no mail, so accepting it claims nothing.
    NotifyReward(server, context.UserId, "You received the rewards of a mail",
                 AccountRpcs::InfoNotificationCode, Json{{"rewards", rewards}});
    return UserAnswer(true, "Mail rewards received.");
}

// Each refusal gives the same answer, so the caller cannot tell an unknown code from one already
// redeemed.
RedeemCouponResponse RedeemCoupon(const RpcContext& context, CouponPayload request) {
    EmbeddedServer& server = *context.Server;
    const RedeemCouponResponse refused{false};
    const json::Text& code = request.CouponID;
    // Checked before the storage is listed, so an empty or overlong code costs no search. A code
    // of exactly 64 bytes still passes.
    if (code.empty() || code.size() > AccountRpcs::MaxCouponLength)
        return refused;
    // The code is compared with each coupon as data.
    std::optional<StoredObject> coupon;
    // Coupons are found by their "code" member, not by their key, hence the walk over the
    // collection. The first match wins if two coupons share a code.
    for (const auto& object :
         server.ListStorage(AccountRpcs::CouponsCollection, gameserver::kSystemUserId)) {
        Json value = Json::parse(object.Value, nullptr, false);
        if (value.is_object() && TextMember(value, "code") == code.Str()) {
            coupon = StoredObject{object.Key, std::move(value)};
            break;
        }
    }
    if (!coupon)
        return refused;
    // The redemption lies under the caller's id with the coupon's object key, so one player's
    // redemption does not use up the coupon for others.
    if (server.ReadStorage(AccountRpcs::RedemptionsCollection, coupon->key, context.UserId))
        return refused;
    // Granted before the redemption is written: if the rewards are refused, no redemption is kept
    // and the coupon stays open to this player.
    if (!GrantRewards(server, context.UserId, coupon->value.value("rewards", Json())))
        return refused;
    WriteServerOwned(server, context.UserId, AccountRpcs::RedemptionsCollection, coupon->key,
                     Json{{"redeemedAt", server.NowMilliseconds()}});
    NotifyReward(server, context.UserId, "Coupon redeemed", AccountRpcs::InfoNotificationCode,
                 Json{{"rewards", coupon->value.value("rewards", Json::array())}});
    return RedeemCouponResponse{true};
}

// A display name: 1 to MaxDisplayNameLength UTF-16 units after trimming blanks, no control
// characters.
std::optional<std::string> ValidDisplayName(const std::string& name) {
    // Only spaces are trimmed. For "  Al  " first is 2 and last is 3, so substr(2, 2) gives "Al".
    const auto first = name.find_first_not_of(' ');
    // An empty name and one made of spaces both end here, so the trimmed name has at least one
    // character.
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = name.find_last_not_of(' ');
    std::string trimmed = name.substr(first, last - first + 1);
    if (text::Utf16Length(trimmed) > AccountRpcs::MaxDisplayNameLength)
        return std::nullopt;
    // The bytes must be read as unsigned: bytes of multi-byte UTF-8 characters are 0x80 or more,
    // and as negative chars they would fall below 0x20 and be refused.
    for (unsigned char c : trimmed)
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;
    return trimmed;
}

// The name is validated before the name tag is touched, so a refused name costs nothing. The
// answer carries the trimmed name, which may differ from the one sent.
UserResponse ChangeDisplayName(const RpcContext& context, ChangeUserDisplayNamePayload request) {
    EmbeddedServer& server = *context.Server;
    const auto name =
        request.displayName.IsNull() ? std::nullopt : ValidDisplayName(request.displayName);
    if (!name)
        return UserAnswer(false, "This name cannot be used.");
    // A player without a display name chooses the first one for free.
    const auto account = server.FindAccount(context.UserId);
    // Without an account this is false, so the free first name needs a found account with an empty
    // display name.
    const bool firstName = account && account->User.DisplayName.empty();
    if (!firstName) {
        if (OwnedQuantity(server, context.UserId, AccountRpcs::NameTagItem) == 0)
            return UserAnswer(false, "You need a name tag to change your name.");
        AddItems(server, context.UserId, AccountRpcs::NameTagItem, -1);
    }
    server.SetDisplayName(context.UserId, *name);
    return UserAnswer(true, *name);
}

// Sets a flag in the account's metadata and deletes nothing itself.
UserResponse RequestDeletion(const RpcContext& context) {
    EmbeddedServer& server = *context.Server;
    auto account = server.FindAccount(context.UserId);
    if (!account)
        return UserAnswer(false, "User not found.");
    Json metadata = Json::parse(account->User.Metadata, nullptr, false);
    // Metadata that is not a JSON object is replaced by an empty one so the flag can be set;
    // otherwise the other members are kept.
    if (!metadata.is_object())
        metadata = Json::object();
    metadata["deletionRequested"] = true;
    server.SetMetadata(context.UserId, metadata.dump());
    return UserAnswer(true, "Your account will be deleted.");
}

// Success tells whether the request named a version.
std::shared_ptr<ChangeLogResponse> ChangeLogSeen(const RpcContext&, ChangeLogPayload request) {
    return std::make_shared<ChangeLogResponse>(ChangeLogResponse{!request.Version.IsNull()});
}

// A report of the caller's opponent. The reporter is the session's user; the reported user
// must exist and be someone else, and the reason one of the listed ones.
SuccessResponse ReportUser(const RpcContext& context, ReportUserPayload request) {
    EmbeddedServer& server = *context.Server;
    const std::string& userId = request.UserId;
    if (userId.empty() || !request.Reason)
        throw gameserver::ApiResponseException(gameserver::ErrorKind::InvalidArgument,
                                               "A player and a reason are needed.");
    const std::int64_t code = *request.Reason;
    // With MaxReportReason at 4, the codes 0 and 4 pass while -1 and 5 are refused.
    if (code < 0 || code > AccountRpcs::MaxReportReason)
        throw gameserver::ApiResponseException(gameserver::ErrorKind::InvalidArgument,
                                               "Choose a reason for the report.");
    if (userId == context.UserId)
        throw gameserver::ApiResponseException(gameserver::ErrorKind::InvalidArgument,
                                               "You cannot report yourself.");
    if (!server.FindAccount(userId))
        throw gameserver::ApiResponseException(gameserver::ErrorKind::NotFound, "User not found.");
    // The key joins the time and the number of reports the caller already has. A third report at
    // millisecond 1000 becomes "report-1000-2", so two reports in the same millisecond still get
    // different keys.
    const std::string key =
        "report-" + std::to_string(server.NowMilliseconds()) + "-" +
        std::to_string(server.ListStorage(AccountRpcs::ReportsCollection, context.UserId).size());
    WriteServerOwned(server, context.UserId, AccountRpcs::ReportsCollection, key,
                     Json{{"userId", userId},
                          {"matchId", request.MatchId.Str()},
                          {"reason", code},
                          {"reportedAt", server.NowMilliseconds()}});
    return SuccessResponse{true};
}

}  // namespace

// One object in the player's missions is enough to skip the grant, so a repeated call does not
// overwrite progress. Without a readable "daily" object the player gets nothing, and a later call
// tries again.
void AccountRpcs::GrantDailyMissions(gameserver::embedded::EmbeddedServer& server,
                                     const std::string& userId) {
    if (!server.ListStorage(PlayerMissionsCollection, userId).empty())
        return;
    const auto daily =
        server.ReadStorage(DailyMissionsCollection, "daily", gameserver::kSystemUserId);
    if (!daily)
        return;
    Json value = Json::parse(daily->Value, nullptr, false);
    if (value.is_object())
        WriteServerOwned(server, userId, PlayerMissionsCollection, "daily", value);
}

// Can be called at each entry into the game: the notices kept under the change log's object key
// hold back those already sent.
void AccountRpcs::GrantChangeLogNotices(gameserver::embedded::EmbeddedServer& server,
                                        const std::string& userId) {
    for (const auto& object : server.ListStorage(ChangeLogCollection, gameserver::kSystemUserId)) {
        const Json log = Json::parse(object.Value, nullptr, false);
        const auto version = log.is_object() ? TextMember(log, "version") : std::nullopt;
        // Logs without a readable version are passed over without a notice being kept, so they are
        // sent once their version is filled in.
        if (!version || version->empty() ||
            server.ReadStorage(ChangeLogNoticesCollection, object.Key, userId))
            continue;
        const Json content{{"type", ChangeLogNotificationType},
                           {"persistent", true},
                           {"version", *version},
                           {"description", TextMember(log, "content").value_or(std::string())}};
        server.SendNotification(userId, "What's new in " + *version, content.dump(),
                                ChangeLogNotificationCode);
        // Kept after the notification, so if sending throws, the next call sends this log again
        // instead of losing it.
        WriteServerOwned(server, userId, ChangeLogNoticesCollection, object.Key,
                         Json{{"version", *version}});
    }
}

// The handlers share one set of options: a session is required, and the payload is read as an
// object.
void AccountRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    // A member that is absent or of another type counts as not given.
    const gameserver::embedded::RpcOptions session{
        RequireSession, {}, gameserver::embedded::PayloadReading::Object};
    Register(server, rpcs::RetrieveMail, RetrieveMail, session);
    Register(server, rpcs::RedeemCoupon, RedeemCoupon, session);
    Register(server, rpcs::ChangeUserDisplayName, ChangeDisplayName, session);
    Register(server, rpcs::RequestAccountDeletion, RequestDeletion, session);
    Register(server, rpcs::ChangeLog, ChangeLogSeen, session);
    Register(server, rpcs::ReportUserAfterMatch, ReportUser, session);
}

}  // namespace gorvane
