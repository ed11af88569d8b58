#pragma once
// The wire format shared by the client and every server behind a transport:
// the JSON form of each record (members under their own names; a missing
// member reads as its default, a member of the wrong type or a null where no
// null fits fails the document), the operation names of the request channel
// and the envelope operations of the realtime channel.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "Platform/GameServer/Records.h"

namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value) {
        if (value) {
            j = *value;
        } else {
            j = nullptr;
        }
    }
    static void from_json(const json& j, std::optional<T>& value) {
        if (j.is_null()) {
            value.reset();
        } else {
            value = j.get<T>();
        }
    }
};
}  // namespace nlohmann

namespace gorvane::gameserver {

using Json = nlohmann::json;

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(User, Id, Username, DisplayName, AvatarUrl, LangTag,
                                                Location, Timezone, Metadata, Online, EdgeCount,
                                                CreateTime, UpdateTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AccountDevice, Id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Account, User, Wallet, Email, Devices, CustomId,
                                                VerifyTime, DisableTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AccountUpdate, Username, DisplayName, AvatarUrl,
                                                LangTag, Location, Timezone)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StorageObject, Collection, Key, UserId, Value,
                                                Version, PermissionRead, PermissionWrite,
                                                CreateTime, UpdateTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StorageObjectId, Collection, Key, UserId, Version)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WriteStorageObject, Collection, Key, Value, Version,
                                                PermissionRead, PermissionWrite)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StorageObjectAck, Collection, Key, Version, UserId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StorageObjectList, Objects, Cursor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LeaderboardRecord, LeaderboardId, OwnerId, Username,
                                                Score, Subscore, NumScore, Metadata, CreateTime,
                                                UpdateTime, ExpiryTime, Rank, MaxNumScore)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LeaderboardRecordList, Records, OwnerRecords,
                                                NextCursor, PrevCursor, RankCount)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Tournament, Id, Title, Description, Category,
                                                SortOrder, Size, MaxSize, MaxNumScore, CanEnter,
                                                EndActive, NextReset, Metadata, CreateTime,
                                                StartTime, EndTime, Duration, StartActive)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TournamentList, Tournaments, Cursor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Notification, Id, Subject, Content, Code, SenderId,
                                                CreateTime, Persistent)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NotificationList, Notifications, CacheableCursor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Friend, User, State, UpdateTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FriendList, Friends, Cursor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UserPresence, Persistence, SessionId, Status,
                                                Username, UserId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Channel, Id, Presences, Self, RoomName, GroupId,
                                                UserIdOne, UserIdTwo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelMessage, ChannelId, MessageId, Code,
                                                SenderId, Username, Content, CreateTime, UpdateTime,
                                                Persistent, RoomName, GroupId, UserIdOne, UserIdTwo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelMessageAck, ChannelId, MessageId, Code,
                                                Username, CreateTime, UpdateTime, Persistent,
                                                RoomName, GroupId, UserIdOne, UserIdTwo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelMessageList, Messages, NextCursor,
                                                PrevCursor, CacheableCursor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelPresenceEvent, ChannelId, Joins, Leaves,
                                                RoomName, GroupId, UserIdOne, UserIdTwo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Status, Presences)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StatusPresenceEvent, Joins, Leaves)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StreamId, Mode, Subject, Subcontext, Label)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StreamState, Stream, Sender, State)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StreamPresenceEvent, Stream, Joins, Leaves)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Match, MatchId, Authoritative, Label, Size,
                                                Presences, Self)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MatchPresenceEvent, MatchId, Joins, Leaves)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MatchmakerTicket, Ticket)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MatchmakerUser, Presence, StringProperties,
                                                NumericProperties)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MatchmakerMatched, Ticket, MatchId, Users, Self)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApiRpc, Id, Payload)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ValidatedPurchase, UserId, ProductId, TransactionId,
                                                Store, PurchaseTime, CreateTime, UpdateTime,
                                                ProviderResponse, Environment, SeenBefore)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ValidatePurchaseResponse, ValidatedPurchases)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SocketError, Message)

// Match state carries its bytes base64-encoded ("State"), so any body survives JSON.
void to_json(Json& j, const MatchState& state);
void from_json(const Json& j, MatchState& state);

// The JSON text of a record (for logs and for the wire).
template <class T>
std::string ToJsonText(const T& record) {
    return Json(record).dump();
}

// Reads a record from JSON text; throws std::invalid_argument with a clear
// message when the text is not JSON or not the record's form.
template <class T>
T FromJsonText(const std::string& text);

namespace detail {
[[noreturn]] void ThrowMalformed(const std::string& what, const std::exception& error);
}

template <class T>
T FromJsonText(const std::string& text) {
    try {
        return Json::parse(text).get<T>();
    } catch (const Json::exception& error) {
        detail::ThrowMalformed("record", error);
    }
}

// The deepest nesting of arrays and objects in JSON text (brackets inside strings do not
// count), read without parsing: a text from outside is measured before it is parsed, copied
// or written out, so that no value reaches code that walks it recursively too deep.
std::size_t JsonNesting(std::string_view text);
// The deepest nesting a value from a peer may have.
inline constexpr std::size_t kMaxJsonNesting = 64;

// Operation names of the request channel. Every request body and answer is a
// JSON object; an error answer is {"Error": {"Code": grpc code, "Message": text}}
// with a status of 400 or above.
namespace ops {
inline constexpr const char* kAuthenticateDevice = "authenticate.device";
inline constexpr const char* kAuthenticateEmail = "authenticate.email";
inline constexpr const char* kAuthenticateCustom = "authenticate.custom";
inline constexpr const char* kSessionRefresh = "session.refresh";
inline constexpr const char* kAccountGet = "account.get";
inline constexpr const char* kAccountUpdate = "account.update";
inline constexpr const char* kRpc = "rpc";
inline constexpr const char* kStorageList = "storage.list";
inline constexpr const char* kStorageRead = "storage.read";
inline constexpr const char* kStorageWrite = "storage.write";
inline constexpr const char* kStorageDelete = "storage.delete";
inline constexpr const char* kLeaderboardList = "leaderboard.list";
inline constexpr const char* kLeaderboardAround = "leaderboard.around";
inline constexpr const char* kTournamentList = "tournament.list";
inline constexpr const char* kTournamentRecords = "tournament.records";
inline constexpr const char* kTournamentAround = "tournament.around";
inline constexpr const char* kNotificationList = "notification.list";
inline constexpr const char* kNotificationDelete = "notification.delete";
inline constexpr const char* kFriendList = "friend.list";
inline constexpr const char* kFriendAdd = "friend.add";
inline constexpr const char* kFriendDelete = "friend.delete";
inline constexpr const char* kUserGet = "user.get";
inline constexpr const char* kChannelMessages = "channel.messages";
inline constexpr const char* kPurchaseValidateGoogle = "purchase.validate.google";
}  // namespace ops

// Envelope operations of the realtime channel. A request envelope is
// {"Cid": id, "Op": op, "Body": {...}}; its answer repeats the Cid with a
// "Body" or an "Error" {"Code", "Message", "Status"}. A notice has no Cid.
namespace rt {
inline constexpr const char* kStatusUpdate = "status.update";
inline constexpr const char* kStatusFollow = "status.follow";
inline constexpr const char* kRpc = "rpc";
inline constexpr const char* kChannelJoin = "channel.join";
inline constexpr const char* kChannelLeave = "channel.leave";
inline constexpr const char* kChannelWrite = "channel.write";
inline constexpr const char* kMatchJoin = "match.join";
inline constexpr const char* kMatchLeave = "match.leave";
inline constexpr const char* kMatchData = "match.data";
inline constexpr const char* kMatchmakerAdd = "matchmaker.add";
inline constexpr const char* kMatchmakerRemove = "matchmaker.remove";
// notices
inline constexpr const char* kNotifications = "notifications";
inline constexpr const char* kMatchPresence = "match.presence";
inline constexpr const char* kMatchmakerMatched = "matchmaker.matched";
inline constexpr const char* kChannelMessage = "channel.message";
inline constexpr const char* kChannelPresence = "channel.presence";
inline constexpr const char* kStatusPresence = "status.presence";
inline constexpr const char* kStreamData = "stream.data";
inline constexpr const char* kStreamPresence = "stream.presence";
inline constexpr const char* kError = "error";
}  // namespace rt

}  // namespace gorvane::gameserver
