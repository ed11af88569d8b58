// Server-side friendship, direct-message history and user search: what the world's sample data
// and the game's handlers set up without a caller's session.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"

namespace gorvane::gameserver::embedded {

namespace {

using Lock = detail::StateLock;

// Works on its own by-value copy, so callers keep their original text. SearchUsers passes both the
// wanted text and the stored names through it, which makes the match ignore case.
std::string LowerAscii(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Writes both directions of the relation under one lock, replacing whatever state either side had.
// With accepted false, fromId gets InviteSent and toId gets InviteReceived; with true, both get
// Friend.
void EmbeddedServer::SetFriendship(const std::string& fromId, const std::string& toId,
                                   bool accepted) {
    Lock lock(*_state);
    State& state = *_state;
    // Checked before anything is touched, so a rejected call leaves both friend lists as they
    // were.
    if (fromId == toId || !state.accounts.count(fromId) || !state.accounts.count(toId))
        throw std::invalid_argument("a friendship needs two known users");
    const std::int64_t now = state.NowMs();
    state.Touch(detail::kinds::kFriends, fromId);
    state.Touch(detail::kinds::kFriends, toId);
    // Both entries share one timestamp but take separate sequence numbers, the fromId side first.
    state.friends[fromId][toId] = {accepted ? FriendState::Friend : FriendState::InviteSent, now,
                                   ++state.nextSeq};
    state.friends[toId][fromId] = {accepted ? FriendState::Friend : FriendState::InviteReceived,
                                   now, ++state.nextSeq};
}

// Appends to the pair's stored history, creating it on the first message, and returns the channel
// id.
std::string EmbeddedServer::AddDirectMessage(const std::string& senderId,
                                             const std::string& otherId,
                                             const std::string& contentJson) {
    Lock lock(*_state);
    State& state = *_state;
    auto sender = state.accounts.find(senderId);
    if (senderId == otherId || sender == state.accounts.end() || !state.accounts.count(otherId))
        throw std::invalid_argument("a direct message needs two known users");
    detail::RequireJsonObject(contentJson, "A chat message");
    // Sorting the two ids gives both directions one channel: "b" writing to "a" and "a" writing to
    // "b" both use "4.a.b.".
    const auto [one, two] = std::minmax(senderId, otherId);
    ChannelMessage message;
    message.ChannelId = "4." + one + "." + two + ".";
    message.MessageId = gameserver::detail::NewUuid();
    message.SenderId = senderId;
    message.Username = sender->second.username;
    message.Content = contentJson;
    message.CreateTime = message.UpdateTime = state.Now();
    message.Persistent = true;
    message.UserIdOne = one;
    message.UserIdTwo = two;
    auto& history = state.channelHistory[message.ChannelId];
    // The size is read before push_back, so it is the index the new message will take: 0 for the
    // first message, 1 for the second.
    state.Touch(detail::kinds::kMessage,
                detail::Dump(Json::array({message.ChannelId, history.size()})));
    history.push_back(message);
    // Only members of a currently open channel get the message live; without one it is just kept
    // in the history.
    if (auto live = state.channels.find(message.ChannelId); live != state.channels.end())
        for (const auto& [memberId, member] : live->second.members)
            state.Deliver(memberId, rt::kChannelMessage, message);
    return message.ChannelId;
}

std::vector<User> EmbeddedServer::SearchUsers(const std::string& text, std::size_t limit) const {
    Lock lock(*_state);
    std::vector<User> found;
    // An empty string is found in every name, so without this return it would match all users.
    if (text.empty())
        return found;
    const std::string wanted = LowerAscii(text);
    // `usernames` is ordered by user name.
    for (const auto& [username, userId] : _state->usernames) {
        // Tested before each addition, so a limit of 0 gives no users and a larger one keeps the
        // first matches in user name order.
        if (found.size() >= limit)
            break;
        if (userId == kSystemUserId)
            continue;
        const auto& account = _state->accounts.at(userId);
        if (LowerAscii(username).find(wanted) != std::string::npos ||
            LowerAscii(account.displayName).find(wanted) != std::string::npos)
            found.push_back(_state->UserOf(account));
    }
    return found;
}

}  // namespace gorvane::gameserver::embedded
