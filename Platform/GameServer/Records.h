#pragma once
// The records the game server answers with and the realtime socket delivers.
// Plain value types, copied when handed on. Times of records are UTC texts of
// the form "yyyy-MM-ddTHH:mm:ssZ" (they order as text); JSON values (wallet,
// metadata, storage values, notification and chat contents) travel as JSON text.
// Their JSON forms are in Wire.h.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gorvane::gameserver {

// The owner of the public catalogue objects.
inline constexpr const char* kSystemUserId = "00000000-0000-0000-0000-000000000000";

// Session variables: text to text, sent with an authentication and kept by the session.
using Variables = std::map<std::string, std::string>;

// ---- users and accounts -------------------------------------------------------

struct User {
    std::string Id;
    std::string Username;
    std::string DisplayName;
    std::string AvatarUrl;
    std::string LangTag;
    std::string Location;
    std::string Timezone;
    std::string Metadata = "{}";  // JSON text
    bool Online = false;          // the user appears online on a realtime socket
    int EdgeCount = 0;            // mutual friends
    std::string CreateTime;
    std::string UpdateTime;
};

struct AccountDevice {
    std::string Id;
};

struct Account {
    gameserver::User User;
    std::string Wallet = "{}";  // JSON text
    std::string Email;
    std::vector<AccountDevice> Devices;
    std::string CustomId;
    std::string VerifyTime;
    std::string DisableTime;
};

// The changes of an account update; absent members stay as they are.
struct AccountUpdate {
    std::optional<std::string> Username;
    std::optional<std::string> DisplayName;
    std::optional<std::string> AvatarUrl;
    std::optional<std::string> LangTag;
    std::optional<std::string> Location;
    std::optional<std::string> Timezone;
};

// ---- storage -------------------------------------------------------------------

enum class ReadPermission : int { NoRead = 0, OwnerRead = 1, PublicRead = 2 };
enum class WritePermission : int { NoWrite = 0, OwnerWrite = 1 };

struct StorageObject {
    std::string Collection;
    std::string Key;
    std::string UserId;
    std::string Value;  // JSON text
    std::string Version;
    ReadPermission PermissionRead = ReadPermission::OwnerRead;
    WritePermission PermissionWrite = WritePermission::OwnerWrite;
    std::string CreateTime;
    std::string UpdateTime;
};

// Names one object. `UserId` empty means the caller's own object; `Version`
// (deletes only) makes the delete conditional on it.
struct StorageObjectId {
    std::string Collection;
    std::string Key;
    std::string UserId;
    std::string Version;
};

// One object to write for the caller. `Version` empty writes whatever the
// object holds; a version writes only over that version; "*" writes only
// when the object does not exist yet.
struct WriteStorageObject {
    std::string Collection;
    std::string Key;
    std::string Value;  // JSON text (an object)
    std::string Version;
    ReadPermission PermissionRead = ReadPermission::OwnerRead;
    WritePermission PermissionWrite = WritePermission::OwnerWrite;
};

struct StorageObjectAck {
    std::string Collection;
    std::string Key;
    std::string Version;
    std::string UserId;
};

struct StorageObjectList {
    std::vector<StorageObject> Objects;
    std::string Cursor;  // empty on the last page
};

// ---- leaderboards and tournaments ------------------------------------------------

struct LeaderboardRecord {
    std::string LeaderboardId;
    std::string OwnerId;
    std::string Username;
    std::int64_t Score = 0;
    std::int64_t Subscore = 0;
    int NumScore = 0;
    std::string Metadata = "{}";
    std::string CreateTime;
    std::string UpdateTime;
    std::string ExpiryTime;
    std::int64_t Rank = 0;  // 1 for the best
    int MaxNumScore = 0;
};

struct LeaderboardRecordList {
    std::vector<LeaderboardRecord> Records;
    std::vector<LeaderboardRecord> OwnerRecords;
    std::string NextCursor;
    std::string PrevCursor;
    std::int64_t RankCount = 0;
};

struct Tournament {
    std::string Id;
    std::string Title;
    std::string Description;
    int Category = 0;
    int SortOrder = 0;  // 0 descending (higher scores first), 1 ascending
    int Size = 0;
    int MaxSize = 0;
    int MaxNumScore = 0;
    bool CanEnter = true;
    std::uint32_t EndActive = 0;  // seconds since 1970-01-01 UTC
    std::uint32_t NextReset = 0;
    std::string Metadata = "{}";
    std::string CreateTime;
    std::string StartTime;
    std::string EndTime;
    std::uint32_t Duration = 0;
    std::uint32_t StartActive = 0;
};

struct TournamentList {
    std::vector<Tournament> Tournaments;
    std::string Cursor;
};

using TournamentRecordList = LeaderboardRecordList;

// ---- notifications ---------------------------------------------------------------------

struct Notification {
    std::string Id;
    std::string Subject;
    std::string Content = "{}";  // JSON text
    int Code = 0;
    std::string SenderId;
    std::string CreateTime;
    bool Persistent = false;
};

struct NotificationList {
    std::vector<Notification> Notifications;
    // Lists the notifications after this page; kept by callers to resume later.
    std::string CacheableCursor;
};

// Codes of the notifications the server itself sends.
inline constexpr int kNotificationFriendRequest = -2;
inline constexpr int kNotificationFriendAccepted = -3;

// ---- friends and users ---------------------------------------------------------------

enum class FriendState : int { Friend = 0, InviteSent = 1, InviteReceived = 2, Blocked = 3 };

struct Friend {
    gameserver::User User;
    FriendState State = FriendState::Friend;
    std::string UpdateTime;
};

struct FriendList {
    std::vector<Friend> Friends;
    std::string Cursor;
};

// ---- presences, chat, status and streams ----------------------------------------------

struct UserPresence {
    bool Persistence = false;
    std::string SessionId;
    std::string Status;
    std::string Username;
    std::string UserId;
};

enum class ChannelType : int { Room = 1, DirectMessage = 2, Group = 3 };

struct Channel {
    std::string Id;
    std::vector<UserPresence> Presences;
    UserPresence Self;
    std::string RoomName;
    std::string GroupId;
    std::string UserIdOne;
    std::string UserIdTwo;
};

struct ChannelMessage {
    std::string ChannelId;
    std::string MessageId;
    int Code = 0;
    std::string SenderId;
    std::string Username;
    std::string Content = "{}";  // JSON text
    std::string CreateTime;
    std::string UpdateTime;
    bool Persistent = false;
    std::string RoomName;
    std::string GroupId;
    std::string UserIdOne;
    std::string UserIdTwo;
};

struct ChannelMessageAck {
    std::string ChannelId;
    std::string MessageId;
    int Code = 0;
    std::string Username;
    std::string CreateTime;
    std::string UpdateTime;
    bool Persistent = false;
    std::string RoomName;
    std::string GroupId;
    std::string UserIdOne;
    std::string UserIdTwo;
};

struct ChannelMessageList {
    std::vector<ChannelMessage> Messages;
    std::string NextCursor;
    std::string PrevCursor;
    std::string CacheableCursor;
};

struct ChannelPresenceEvent {
    std::string ChannelId;
    std::vector<UserPresence> Joins;
    std::vector<UserPresence> Leaves;
    std::string RoomName;
    std::string GroupId;
    std::string UserIdOne;
    std::string UserIdTwo;
};

// The presences of followed users that are online now.
struct Status {
    std::vector<UserPresence> Presences;
};

struct StatusPresenceEvent {
    std::vector<UserPresence> Joins;
    std::vector<UserPresence> Leaves;
};

struct StreamId {
    int Mode = 0;
    std::string Subject;
    std::string Subcontext;
    std::string Label;
};

struct StreamState {
    StreamId Stream;
    UserPresence Sender;
    std::string State;
};

struct StreamPresenceEvent {
    StreamId Stream;
    std::vector<UserPresence> Joins;
    std::vector<UserPresence> Leaves;
};

// ---- matches and the matchmaker -----------------------------------------------------

struct Match {
    std::string MatchId;
    bool Authoritative = false;  // run by a server match handler
    std::string Label;
    int Size = 0;
    std::vector<UserPresence> Presences;  // the others, without Self
    UserPresence Self;
};

struct MatchState {
    std::string MatchId;
    std::int64_t OpCode = 0;
    std::string State;  // the body's bytes (as a rule UTF-8 JSON text)
    std::optional<gameserver::UserPresence>
        UserPresence;  // the sender; none when the server sent it
};

struct MatchPresenceEvent {
    std::string MatchId;
    std::vector<UserPresence> Joins;
    std::vector<UserPresence> Leaves;
};

struct MatchmakerTicket {
    std::string Ticket;
};

struct MatchmakerUser {
    UserPresence Presence;
    std::map<std::string, std::string> StringProperties;
    std::map<std::string, double> NumericProperties;
};

struct MatchmakerMatched {
    std::string Ticket;
    std::string MatchId;
    std::vector<MatchmakerUser> Users;
    MatchmakerUser Self;
};

// ---- RPC, purchases, socket errors ------------------------------------------------------

struct ApiRpc {
    std::string Id;
    std::optional<std::string> Payload;  // none: the server answered without a payload
};

struct ValidatedPurchase {
    std::string UserId;
    std::string ProductId;
    std::string TransactionId;
    std::string Store;
    std::string PurchaseTime;
    std::string CreateTime;
    std::string UpdateTime;
    std::string ProviderResponse;
    std::string Environment;
    bool SeenBefore = false;
};

struct ValidatePurchaseResponse {
    std::vector<ValidatedPurchase> ValidatedPurchases;
};

// A failure the socket reports as a notice (not tied to a request of the caller).
struct SocketError {
    std::string Message;
};

}  // namespace gorvane::gameserver
