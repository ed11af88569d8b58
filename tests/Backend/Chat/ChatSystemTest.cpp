// The chat service: the start-up joins and their read-cursor catch-up, the received-message
// list shared with the receive thread, conversations, sending and its lifetime.
#include <atomic>
#include <thread>

#include "Backend/Chat/UnreadMessages.h"
#include "Backend/Events/ChatEvents.h"
#include "Platform/Prefs/Preferences.h"
#include "tests/Backend/Chat/ChatFixture.h"

namespace gorvane {
namespace {

using testing::ChatTest;

std::string StoredCursor(const std::string& channelId) {
    return prefs::Preferences::Instance()->GetString(chat::CursorKey(channelId), "<none>");
}

// The cursor a listing from the channel's start to its end gives.
std::string EndCursor(gameserver::IClient& client,
                      const std::shared_ptr<gameserver::ISession>& session, ChatTest& test,
                      const std::string& channelId) {
    // Follows the cursors in pages of 100 as a reference for what the service should have stored.
    // A full page may have more behind it and leads to another listing; a shorter one is the end.
    // An empty page leaves the cursor of the page before it, or the initial empty string for a
    // channel without messages.
    std::string cursor;
    while (true) {
        auto page =
            test.Run(client.ListChannelMessagesAsync(session, channelId, 100, true, cursor));
        if (page.Messages.empty())
            return cursor;
        cursor = page.CacheableCursor;
        if (static_cast<int>(page.Messages.size()) < 100)
            return cursor;
    }
}

TEST_F(ChatTest, CatchUpReadsFullPagesPlusOneAndStoresTheLastCursor) {
    struct Case {
        const char* name;
        int messages;
        int listings;  // k full pages take k + 1
    };
    // A page with fewer than 100 messages ends the reading. So 250 messages take pages of 100, 100
    // and 50, while 300 take three full pages and a fourth, empty one that shows nothing follows.
    const Case cases[] = {{"empty", 0, 1},
                          {"short", 40, 1},
                          {"one-page", 100, 2},
                          {"two-and-a-half", 250, 3},
                          {"three-pages", 300, 4}};
    std::vector<std::string> channels;
    for (const auto& c : cases)
        channels.push_back(AddHistory(AddUser(c.name), c.messages));

    StartChat();
    // The start-up can go on after StartChat returns. The log line with the friends marks its end,
    // and the tests below wait for it in the same way.
    ASSERT_TRUE(Settle([&] { return logs.Contains("Friends: ["); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Checked before EndCursor runs, because its listings go through the same transport and
        // would raise the count.
        EXPECT_EQ(transport->Listings(channels[i]), cases[i].listings);
        EXPECT_EQ(StoredCursor(channels[i]), EndCursor(*client, session, *this, channels[i]));
    }
    // Read again, nothing new: one listing each, the cursors stay at the end.
    auto again = chat::ReadAfterStoredCursor(client, session, channels[3], 100,
                                             chat::CursorKey(channels[3]));
    EXPECT_TRUE(Run(again).empty());
}

TEST_F(ChatTest, ARefusedPageStoresNoCursorAndStopsAtThatFriend) {
    const std::string first = AddUser("anna");
    // 250 messages need three listings, so refusing the second stops the reading with one page
    // read and one still to come.
    const std::string firstChannel = AddHistory(first, 250);
    const std::string later = AddUser("zed");
    const std::string laterChannel = AddHistory(later, 3);
    transport->RefuseListing(firstChannel, 2);

    StartChat();
    Settle();
    EXPECT_EQ(transport->Listings(firstChannel), 2) << "the reading ends at the refused page";
    // The first page did arrive with a cursor. It is not kept, so a cursor is stored for a
    // finished reading and not page by page.
    EXPECT_EQ(StoredCursor(firstChannel), "<none>");
    // Relies on anna being joined before zed.
    EXPECT_EQ(transport->Listings(laterChannel), 0) << "no later friend is joined";
    EXPECT_FALSE(logs.Contains("Friends: ["));
}

TEST_F(ChatTest, OnlyTheFirstTenFriendsAndTheRoomAreJoinedAtStart) {
    // Every fifth user (i = 4, 9, 14, 19, 24) is a received request and the other 20 are friends,
    // so there are more than ten of them to choose from. Starting at 100 keeps all names equally
    // long, which makes their text order the order of their numbers.
    for (int i = 0; i < 25; ++i)
        AddUser("friend" + std::to_string(100 + i), i % 5 == 4 ? 2 : 0);
    StartChat();
    ASSERT_TRUE(Settle([&] { return logs.Contains("Friends: ["); }));
    EXPECT_EQ(transport->ChannelsListed(), 11u) << "10 direct channels and the shared room";
    EXPECT_EQ(transport->Listings("2.global-room."), 1);
    EXPECT_FALSE(chat->FriendsCursor().empty()) << "the listing's cursor is kept";
}

// Fills just the two fields that decide the order in the list.
gameserver::ChannelMessage Message(std::string time, std::string id) {
    gameserver::ChannelMessage message;
    message.CreateTime = std::move(time);
    message.MessageId = std::move(id);
    return message;
}

// The times share one format and zone, so comparing them as text puts them in time order. Three
// messages have the time 10:00:05 and are ordered by id, a, b, c, although they are added as c, a,
// b. The id counts only on equal times: "z" comes before "a" because it is four seconds older.
TEST(ChatMessageListTest, MessagesAreKeptInCreateTimeThenIdOrder) {
    ChatSystem::MessageList list;
    for (const auto& m :
         {Message("2026-01-02T10:00:05Z", "c"), Message("2026-01-02T10:00:01Z", "z"),
          Message("2026-01-02T10:00:05Z", "a"), Message("2025-12-31T23:59:59Z", "q"),
          Message("2026-01-02T10:00:05Z", "b")})
        list.Add(m);
    std::vector<std::string> order;
    for (const auto& m : list.Copy())
        order.push_back(m.MessageId);
    EXPECT_EQ(order, (std::vector<std::string>{"q", "z", "a", "b", "c"}));
}

TEST_F(ChatTest, ReceivedMessagesArriveOnTheReceiveThreadWhileTheMainThreadReadsCopies) {
    const std::string mira = AddUser("mira");
    StartChat();
    ASSERT_TRUE(Settle([&] { return logs.Contains("Friends: ["); }));
    // The server writes while the main thread keeps taking copies of the list.
    std::atomic<bool> done{false};
    // Sends from a second thread so that messages arrive while the loop below copies the list.
    std::thread writer([&] {
        for (int i = 0; i < 60; ++i)
            server->AddDirectMessage(mira, userId, R"({"content": "hi"})");
        done = true;
    });
    std::size_t seen = 0;
    // Ends when the writer is done and all 60 messages were seen. The limit on rounds turns a lost
    // message into a failed check at the end instead of an endless loop.
    for (int round = 0; round < 100000 && (!done || seen < 60); ++round) {
        const auto copy = chat->FetchMessages();
        // Uses the list's own order, time and then id, so a copy taken halfway through an
        // insertion would show up as unsorted.
        EXPECT_TRUE(std::is_sorted(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
            return a.CreateTime != b.CreateTime ? a.CreateTime < b.CreateTime
                                                : a.MessageId < b.MessageId;
        }));
        seen = copy.size();
        server->WaitForDelivery();
        if (done && seen < 60)
            Step();
    }
    // Joined before the last check and before the locals go: the thread holds references to them,
    // and destroying a thread that was not joined ends the program.
    writer.join();
    EXPECT_EQ(chat->FetchMessages().size(), 60u);
}

TEST_F(ChatTest, OpeningAConversationJoinsOnceUntilTheWindowLeaves) {
    const std::string mira = AddUser("mira");
    StartChat();
    // Declared before the listener set, so it is destroyed after it and outlives the listener that
    // writes to it.
    std::vector<StartChatEvent> starts;
    services::ListenerSet heard;
    heard.Add<StartChatEvent>([&](const StartChatEvent& e) { starts.push_back(e); });
    const ChatChangeChatEvent open{json::Text(mira), "mira", "MaleTrainer_1", "Mira"};

    bus().Invoke(open);
    Settle();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].ChannelId.Str(), chat::DirectChannelId(mira, userId));
    EXPECT_EQ(starts[0].UserName.Str(), "wren") << "the player's own name";
    EXPECT_EQ(starts[0].AvatarId.Str(), "MaleTrainer_1");
    EXPECT_EQ(starts[0].DisplayName.Str(), "Mira");

    // The same event again starts nothing, because the service remembers which friend is open.
    // LeaveChatScreen clears that, and the third event starts the conversation anew.
    bus().Invoke(open);
    Settle();
    EXPECT_EQ(starts.size(), 1u) << "the friend already open";
    chat->LeaveChatScreen();
    bus().Invoke(open);
    Settle();
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(ChatTest, SendingWritesTheContentObjectAndFriendOperationsReachTheServer) {
    const std::string mira = AddUser("mira");
    const std::string rhea = AddUser("rhea", 2);
    // tobin has no relation to the player yet, so adding him can only send a request, whereas
    // rhea's request is already waiting.
    const std::string tobin = AddUser("tobin", -1);
    StartChat();
    const std::string channel =
        Run(socket->JoinChatAsync(mira, gameserver::ChannelType::DirectMessage, true)).Id;
    // The quotes in the text would break a content object put together without escaping.
    const auto ack = Run(chat->SendMessage(channel, "He said \"hi\""));
    EXPECT_EQ(ack.Username, "wren");
    const auto history = Run(chat->FetchChannelMessages(channel, 100));
    ASSERT_EQ(history.size(), 1u);
    // Compares parsed JSON, so spacing and the way of escaping do not matter.
    EXPECT_EQ(nlohmann::json::parse(history[0].Content),
              (nlohmann::json{{"content", "He said \"hi\""}}));

    Run(chat->AddFriendsByUserName({"rhea"}));  // accepts rhea's request
    Run(chat->AddFriendsByID({tobin}));         // sends a request
    // Asks the server anew on each call, so each check sees the state after the operations before
    // it and not what the service remembers.
    auto states = [&] {
        std::map<std::string, gameserver::FriendState> found;
        for (const auto& f : Run(client->ListFriendsAsync(session, std::nullopt, 100)).Friends)
            found[f.User.Username] = f.State;
        return found;
    };
    EXPECT_EQ(states()["rhea"], gameserver::FriendState::Friend);
    EXPECT_EQ(states()["tobin"], gameserver::FriendState::InviteSent);
    Run(chat->RemoveFriendsByUserName({"rhea"}));
    Run(chat->RemoveFriendsByID({tobin}));
    // The sum is 0 only if both names are gone from the list.
    EXPECT_EQ(states().count("rhea") + states().count("tobin"), 0u);
    (void)rhea;
}

TEST_F(ChatTest, AfterLogoutOnlyTheNewLoginsServiceReacts) {
    const std::string mira = AddUser("mira");
    StartChat();
    // Keeps the old service alive after the logout, so the checks below can see whether it still
    // reacts.
    auto first = chat;
    bus().Invoke(AfterLogoutEvent{});
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_FALSE(services::GetService<IChatService>());
    EXPECT_TRUE(first->FriendsCursor().empty());

    bus().Invoke(AfterLoginEvent{client, session, socket, account});
    // Replaces the fixture's pointer too, so the destructor disposes the new service.
    chat = std::dynamic_pointer_cast<ChatSystem>(services::GetService<IChatService>());
    ASSERT_TRUE(chat && chat != first);
    Settle();
    EXPECT_TRUE(chat->FetchMessages().empty());
    int starts = 0;
    services::ListenerSet heard;
    heard.Add<StartChatEvent>([&](const StartChatEvent&) { ++starts; });
    bus().Invoke(ChatChangeChatEvent{json::Text(mira), "mira", "", "mira"});
    Settle();
    // If the old service still listened, both would answer the event and the count would be 2.
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(first->ActiveChannel().empty());
    first.reset();
}

}  // namespace
}  // namespace gorvane
