#pragma once
// The realtime socket: a connection for presence, socket RPC, chat, matches
// and the matchmaker, and the server's notices.
//
// Operations are called on the main thread; their tasks complete on the main
// thread and fail with SocketException (not connected, connect refused or
// timed out, closed while waiting), ApiResponseException (the server refused
// the request) or TransportException (no answer in time).
//
// Notices run on the socket's receive thread, never on the main thread: a
// listener that touches state switches to the main thread itself
// (through a tasks::SchedulerHandle taken on the main thread, or co_await
// tasks::SwitchToMainThread()).
// Listeners are added and removed through the Notice members on any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/GameServer/Notice.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

class ISocket {
public:
    virtual ~ISocket() = default;

    // Connects with the session's auth token. Fails with SocketException when
    // the server refuses (status 401 for a bad or expired token) or when
    // `timeoutSeconds` pass first (on the unscaled frame clock). Connecting a
    // connected socket completes at once.
    virtual tasks::Task<void> ConnectAsync(std::shared_ptr<ISession> session,
                                           bool appearOnline = false, int timeoutSeconds = 3,
                                           std::string langTag = "en") = 0;
    // Closes the connection; the Closed notice runs once. Requests still
    // waiting fail with SocketException. A closed socket may connect again.
    virtual tasks::Task<void> CloseAsync() = 0;
    virtual bool IsConnected() const = 0;  // any thread
    virtual bool IsConnecting() const = 0;

    // ---- presence ----
    // A status makes the user appear online with it; none appears offline.
    virtual tasks::Task<void> UpdateStatusAsync(std::optional<std::string> status) = 0;
    // Follows users' status presence; gives the followed users online now.
    virtual tasks::Task<Status> FollowUsersAsync(std::vector<std::string> userIds,
                                                 std::vector<std::string> usernames = {}) = 0;

    // ---- RPC over the socket ----
    virtual tasks::Task<ApiRpc> RpcAsync(std::string id,
                                         std::optional<std::string> payload = std::nullopt) = 0;

    // ---- chat ----
    // `target`: the room name, or the other user's id for a direct channel.
    virtual tasks::Task<Channel> JoinChatAsync(std::string target, ChannelType type,
                                               bool persistence = false, bool hidden = false) = 0;
    // `content`: a JSON object text.
    virtual tasks::Task<ChannelMessageAck> WriteChatMessageAsync(std::string channelId,
                                                                 std::string content) = 0;
    virtual tasks::Task<void> LeaveChatAsync(std::string channelId) = 0;

    // ---- matches ----
    virtual tasks::Task<Match> JoinMatchAsync(std::string matchId,
                                              std::map<std::string, std::string> metadata = {}) = 0;
    virtual tasks::Task<void> LeaveMatchAsync(std::string matchId) = 0;
    // Sends one match-state message; `presences` empty sends to the whole match.
    virtual tasks::Task<void> SendMatchStateAsync(std::string matchId, std::int64_t opCode,
                                                  std::string state,
                                                  std::vector<UserPresence> presences = {}) = 0;

    // ---- matchmaker ----
    virtual tasks::Task<MatchmakerTicket> AddMatchmakerAsync(
        std::string query, int minCount, int maxCount,
        std::map<std::string, std::string> stringProperties = {},
        std::map<std::string, double> numericProperties = {},
        std::optional<int> countMultiple = std::nullopt) = 0;
    virtual tasks::Task<void> RemoveMatchmakerAsync(std::string ticket) = 0;

    // ---- notices (receive thread) ----
    virtual Notice<>& Connected() = 0;
    virtual Notice<const std::string&>& Closed() = 0;  // the reason
    virtual Notice<const SocketError&>& ReceivedError() = 0;
    virtual Notice<const MatchState&>& ReceivedMatchState() = 0;
    virtual Notice<const MatchmakerMatched&>& ReceivedMatchmakerMatched() = 0;
    virtual Notice<const MatchPresenceEvent&>& ReceivedMatchPresence() = 0;
    virtual Notice<const ChannelMessage&>& ReceivedChannelMessage() = 0;
    virtual Notice<const ChannelPresenceEvent&>& ReceivedChannelPresence() = 0;
    virtual Notice<const StatusPresenceEvent&>& ReceivedStatusPresence() = 0;
    virtual Notice<const StreamState&>& ReceivedStreamState() = 0;
    virtual Notice<const StreamPresenceEvent&>& ReceivedStreamPresence() = 0;
    virtual Notice<const Notification&>& ReceivedNotification() = 0;  // one per notification
};

// A socket on `channel`. Socket requests that get no answer within
// `requestTimeoutSeconds` fail with SocketException.
std::shared_ptr<ISocket> CreateSocket(std::shared_ptr<IRealtimeChannel> channel,
                                      double requestTimeoutSeconds = 15);

}  // namespace gorvane::gameserver
