/*
 * Runs the chat of one login: channel joins, sends and RPC calls go over the realtime socket,
 * while listings, friend requests and user lookups go through the client. Provide builds the
 * service and then Initialize subscribes to the bus and the socket and starts two background
 * tasks, one for the shared room and one for the friends. Delivered messages go from the socket
 * handler into a mutex-guarded list, which FetchMessages copies out. Catch-up reading is a
 * separate path: it advances the stored read cursors, and its messages do not enter that list.
 * Coroutines copy the shared pointers they use into locals, which keeps the socket or client alive
 * across a suspension.
 */
#include "Backend/Chat/ChatSystem.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Chat/UnreadMessages.h"
#include "Backend/Dbos/IdDbo.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Rpc/SocialRpcs.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// Gives one line of JSON. Invalid UTF-8 is replaced by U+FFFD; the library's default handling
// would throw, here from inside the socket's receive handler.
std::string TextOf(const gameserver::ChannelMessage& message) {
    return nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Times are compared as text, so the order is chronological only while the server writes them all
// in one fixed-width format. The id breaks ties: with equal times, id "a" comes before id "b".
bool Before(const gameserver::ChannelMessage& a, const gameserver::ChannelMessage& b) {
    if (a.CreateTime != b.CreateTime)
        return a.CreateTime < b.CreateTime;  // std::string compares ordinally
    return a.MessageId < b.MessageId;
}

// The separator depends on the text so far, not on the index: "a" and "b" give "a", a comma, a
// line break, two spaces and "b", while a leading empty part adds no separator.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += ",\n  ";
        text += part;
    }
    return text;
}

}  // namespace

// ---- the received-message list ------------------------------------------------------------

std::string ChatSystem::MessageList::Add(const gameserver::ChannelMessage& message) {
    std::vector<std::string> texts;
    std::lock_guard lock(mutex);
    // After every message that does not sort after it: the place a sort of the appended list
    // would give.
    auto at = std::upper_bound(messages.begin(), messages.end(), message, Before);
    // A message with the same time and id as a kept one is not dropped; it goes in right behind
    // it.
    messages.insert(at, message);
    // The texts are taken under the same lock as the insert, so the result shows the list as this
    // message left it, even when another message follows at once.
    texts.reserve(messages.size());
    for (const auto& kept : messages)
        texts.push_back(TextOf(kept));
    return Joined(texts);
}

std::vector<gameserver::ChannelMessage> ChatSystem::MessageList::Copy() const {
    // The returned vector is copied before the lock is released, because the return value is built
    // before locals are destroyed.
    std::lock_guard lock(mutex);
    return messages;
}

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<ChatSystem> ChatSystem::Provide(std::shared_ptr<gameserver::ISocket> socket,
                                                std::shared_ptr<gameserver::IClient> client,
                                                std::shared_ptr<gameserver::ISession> session) {
    auto system =
        std::make_shared<ChatSystem>(std::move(socket), std::move(client), std::move(session));
    // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
    // object, which is the case after make_shared returns.
    system->Initialize();
    return system;
}

ChatSystem::ChatSystem(std::shared_ptr<gameserver::ISocket> socket,
                       std::shared_ptr<gameserver::IClient> client,
                       std::shared_ptr<gameserver::ISession> session)
    : _socket(std::move(socket)),
      _client(std::move(client)),
      _session(std::move(session)),
      _messageList(std::make_shared<MessageList>()) {
    // Room for the first 100 messages without reallocation; it is not a cap, and the list grows
    // beyond it.
    _messageList->messages.reserve(100);
}

void ChatSystem::Initialize() {
    log::Info("ChatSystem Initialized");
    // Without a bus the service neither ends with the login scope nor hears friend choices, but
    // the socket part below still runs.
    if (Bus()) {
        EndWith<LoginScope>();
        Listen<ChatChangeChatEvent>(&ChatSystem::HandleChangeChatEvent);
    }
    // With any of the three missing there is no receive handler and no start-up reading, so
    // FetchMessages stays empty.
    if (!_socket || !_client || !_session)
        return;
    // Receive thread: only the shared list is touched (under its lock), never the service.
    auto id = _socket->ReceivedChannelMessage().Add(
        [list = _messageList](const gameserver::ChannelMessage& message) {
            log::Info("Received message: '{}'", TextOf(message));
            const std::string all = list->Add(message);
            log::Info("Message list: {}", all);
        });
    // Captures the socket and the handler id by value, so removing the handler does not depend on
    // the members of this object.
    AddRelease([socket = _socket, id] { socket->ReceivedChannelMessage().Remove(id); });
    // Started after the handler is registered, so messages delivered while channels are being
    // joined reach the list. Initialize waits for neither task.
    EnterGlobalRoom().Forget();
    InitializeFriends().Forget();
}

std::vector<gameserver::ChannelMessage> ChatSystem::FetchMessages() const {
    return _messageList->Copy();
}

// ---- start-up -----------------------------------------------------------------------------

tasks::Task<void> ChatSystem::EnterGlobalRoom() {
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    tasks::Task<gameserver::Channel> join =
        socket->JoinChatAsync(globalRoom, gameserver::ChannelType::Room, false, false);
    gameserver::Channel channel = co_await join;
    // Awaited for its side effect, the advanced read cursor of the room; the messages it returns
    // are not used.
    tasks::Task<std::vector<gameserver::ChannelMessage>> catchUp =
        GetUnreadMessages(channel.Id, CatchUpPageSize);
    co_await catchUp;
}

tasks::Task<void> ChatSystem::InitializeFriends() {
    tasks::Task<void> friends = GetFriends(FriendsJoinedAtStart);
    co_await friends;
}

// Works through one page of the friend listing strictly in sequence: join a channel, catch up on
// it, then take the next friend. An exception from a join or a reading leaves the loop, so the
// remaining friends are not joined and the listing cursor keeps its old value.
tasks::Task<void> ChatSystem::GetFriends(int limit) {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<gameserver::FriendList> listing =
        client->ListFriendsAsync(_session, std::nullopt, limit, _friendsCursor);
    gameserver::FriendList list = co_await listing;
    std::vector<std::string> names;
    for (const auto& entry : list.Friends) {
        // Checked before each join because the service can be disposed while the previous friend's
        // requests were suspended. Returning here also skips the cursor update and the log line.
        if (IsDisposed())
            co_return;
        std::shared_ptr<gameserver::ISocket> socket = _socket;
        // The last flag is true here and false in SetupChatWindow: the start-up joins are the
        // hidden ones, and opening a conversation is not.
        tasks::Task<gameserver::Channel> join = socket->JoinChatAsync(
            entry.User.Id, gameserver::ChannelType::DirectMessage, true, true);
        gameserver::Channel channel = co_await join;
        tasks::Task<std::vector<gameserver::ChannelMessage>> catchUp =
            GetUnreadMessages(channel.Id, CatchUpPageSize);
        co_await catchUp;
        names.push_back(entry.User.Username);
    }
    // Set only after the whole page is done, so a later call would continue the listing behind
    // these friends.
    _friendsCursor = list.Cursor;
    log::Info("Friends: [{}]", Joined(names));
}

tasks::Task<std::vector<gameserver::ChannelMessage>> ChatSystem::GetUnreadMessages(
    std::string channelId, int batchSize) {
    // Built before the call below because that call moves channelId. Argument evaluation order is
    // unspecified, so making the key inside the call could read a moved-from string. Channel "c1"
    // gives the key "c1_cursor".
    std::string key = chat::CursorKey(channelId);
    tasks::Task<std::vector<gameserver::ChannelMessage>> reading = chat::ReadAfterStoredCursor(
        _client, _session, std::move(channelId), batchSize, std::move(key));
    co_return co_await reading;
}

// ---- conversations ------------------------------------------------------------------------

void ChatSystem::HandleChangeChatEvent(const ChatChangeChatEvent& e) {
    // _activeChannel holds the chosen friend's id, the value passed on as friendId, and not the
    // channel id the server returns from the join.
    if (e.ChatId.Str() == _activeChannel)
        return;
    // Recorded before the join starts, so a second event for the same friend is ignored while the
    // first join is still pending. LeaveChatScreen clears it.
    _activeChannel = e.ChatId.Str();
    // The strings are passed by value, so the coroutine owns them and does not refer to the event
    // after this handler has returned.
    SetupChatWindow(e.ChatId.Str(), e.OtherUserAvatar.Str(), e.DisplayName.Str()).Forget();
}

tasks::Task<void> ChatSystem::SetupChatWindow(std::string friendId, std::string avatarId,
                                              std::string displayName) {
    // The session is required as well as the socket because its user name is read after the join.
    if (!_socket || !_session)
        throw std::runtime_error("There is no realtime socket");
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    tasks::Task<gameserver::Channel> join =
        socket->JoinChatAsync(friendId, gameserver::ChannelType::DirectMessage, true, false);
    gameserver::Channel channel = co_await join;
    log::Info("Now connected to channel id: '{}'", channel.Id);
    // The login may have ended during the join; in that case no conversation window is told to
    // start.
    if (IsDisposed())
        co_return;
    StartChatEvent start;
    start.ChannelId = json::Text(channel.Id);
    start.UserName = json::Text(_session->Username());
    start.AvatarId = json::Text(std::move(avatarId));
    start.DisplayName = json::Text(std::move(displayName));
    Raise(start);
}

tasks::Task<gameserver::ChannelMessageAck> ChatSystem::SendMessage(std::string channelId,
                                                                   std::string text) {
    if (!_socket)
        throw std::runtime_error("There is no realtime socket");
    // The nested braces make a JSON object, not an array: the text hi becomes {"content":"hi"}.
    // Quotes and control characters are escaped by the dump, and invalid UTF-8 is replaced instead
    // of throwing.
    const std::string body = nlohmann::json{{"content", text}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    tasks::Task<gameserver::ChannelMessageAck> write =
        socket->WriteChatMessageAsync(std::move(channelId), body);
    co_return co_await write;
}

tasks::Task<std::vector<gameserver::ChannelMessage>> ChatSystem::FetchChannelMessages(
    std::string channelId, int batchSize) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    std::shared_ptr<gameserver::IClient> client = _client;
    // The empty cursor starts at the beginning of the channel. Unlike the catch-up, this neither
    // reads nor moves the stored read cursor, and it fetches a single page.
    tasks::Task<gameserver::ChannelMessageList> listing =
        client->ListChannelMessagesAsync(_session, std::move(channelId), batchSize, true, {});
    gameserver::ChannelMessageList list = co_await listing;
    // The explicit move is needed because a member of a local is not moved implicitly on return.
    co_return std::move(list.Messages);
}

// ---- friends ------------------------------------------------------------------------------

tasks::Task<void> ChatSystem::AddFriendsByUserName(std::vector<std::string> userNames) {
    std::shared_ptr<gameserver::IClient> client = _client;
    // The client takes ids first and user names second, so the lookup by name leaves the first
    // list empty and AddFriendsByID leaves the second empty. The two removal methods follow the
    // same order.
    tasks::Task<void> add = client->AddFriendsAsync(_session, {}, std::move(userNames));
    co_await add;
}

tasks::Task<void> ChatSystem::AddFriendsByID(std::vector<std::string> userIds) {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<void> add = client->AddFriendsAsync(_session, std::move(userIds), {});
    co_await add;
}

tasks::Task<void> ChatSystem::RemoveFriendsByUserName(std::vector<std::string> userNames) {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<void> remove = client->DeleteFriendsAsync(_session, {}, std::move(userNames));
    co_await remove;
}

tasks::Task<void> ChatSystem::RemoveFriendsByID(std::vector<std::string> userIds) {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<void> remove = client->DeleteFriendsAsync(_session, std::move(userIds), {});
    co_await remove;
}

// ---- user search and recent opponents ------------------------------------------------------

tasks::Task<std::vector<gameserver::User>> ChatSystem::SearchUsersAsync(std::string text) {
    // Searches in two steps: an RPC over the socket yields the matching ids, then the client turns
    // those ids into full user records. Both connections are therefore checked before anything is
    // sent.
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    std::shared_ptr<gameserver::IClient> client = _client;
    if (!socket || !client)
        throw std::runtime_error("There is no game-server connection");
    PartialSearchPayload payload;
    payload.User = json::Text(std::move(text));
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*socket, rpcs::PartialSearch, payload);
    gameserver::ApiRpc answer = co_await call;
    if (!answer.Payload)
        throw std::runtime_error("The search gave no answer");
    const auto response = gameserver::rpc::Read(rpcs::PartialSearch, answer);
    if (response.Response.IsNullOrEmpty())
        throw std::runtime_error("The search's answer has no response text");
    // The response field is itself JSON text, so the answer is parsed twice: first the envelope,
    // then the list inside it.
    const auto ids = json::FromJson<json::List<IdDbo>>(response.Response.Str());
    std::vector<std::string> userIds;
    // Blank ids are left out of the lookup: ids "a", "" and "b" ask for "a" and "b".
    for (const auto& id : ids)
        if (!id.Id.IsNullOrEmpty())
            userIds.push_back(id.Id.Str());
    // No match is a normal result: it gives an empty list and spares the second request.
    if (userIds.empty())
        co_return std::vector<gameserver::User>{};
    tasks::Task<std::vector<gameserver::User>> users =
        client->GetUsersAsync(_session, std::move(userIds));
    co_return co_await users;
}

tasks::Task<std::vector<PlayerDbo>> ChatSystem::GetRecentlyPlayedAsync() {
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    std::vector<PlayerDbo> players;
    try {
        // Thrown inside the try so that a missing socket ends in the handler below, logged and
        // answered with an empty list, unlike SearchUsersAsync, which lets the exception reach its
        // caller.
        if (!socket)
            throw std::runtime_error("There is no game-server connection");
        tasks::Task<gameserver::ApiRpc> call =
            gameserver::rpc::Send(*socket, rpcs::GetRecentlyPlayed);
        gameserver::ApiRpc answer = co_await call;
        // A missing payload, like an empty user text below, counts as no opponents and is not
        // logged.
        if (!answer.Payload)
            co_return players;
        const auto response = gameserver::rpc::Read(rpcs::GetRecentlyPlayed, answer);
        if (response.Users.IsNullOrEmpty())
            co_return players;
        for (const auto& player : json::FromJson<json::List<PlayerDbo>>(response.Users.Str()))
            players.push_back(player);
    } catch (const gameserver::ApiResponseException& e) {
        log::Warning("ChatScreen: the recent opponents were refused: {}", e.what());
        // Drops entries added before the failure, so the caller gets either the full list or none.
        players.clear();
    } catch (const std::exception& e) {
        log::Warning("ChatScreen: the recent opponents could not be read: {}", e.what());
        players.clear();
    }
    co_return players;
}

}  // namespace gorvane
