// The chat through the front end, on the sample world: the sample player signs in, opens the
// chat from home, sends a message to a sample friend and switches between friends, quickly too;
// each conversation shows only its own messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

constexpr const char* kOpenChat = R"(wait-screen Authentication
wait-overlay gone
click AuthenticationScreen/BottomArea/LoginButton
type AuthenticationScreen/LoginContainer/EmailInput player@example.com
type AuthenticationScreen/LoginContainer/PasswordInput sample-password
click AuthenticationScreen/LoginContainer/ConfirmLoginButton
wait 1s
click AuthenticationScreen/ConsentPopup/ContinueButton
wait-screen Pregame
wait 2s
click PregameScreen/HomeButton
wait-screen HomeScene
wait-overlay gone
wait 10
state
)";

// Home's intro shows once per player (the server keeps it for the run).
constexpr const char* kSkipIntro =
    "click IntroDialogueScreen/Panel/SkipButton\nwait-screen HomeScene\n";

constexpr const char* kFromHome = R"(click HomeScreen/Buttons/ChatButton
wait-screen Chat
wait-overlay gone
wait 1s
state
)";

constexpr const char* kRows = "ChatScreen/Friends/Viewport/Content/";
constexpr const char* kBubbles = "ChatScreen/ChatWindow/Messages/Viewport/Content/";

class ChatFrontEndTest : public testing::WorldTest {
protected:
    std::string Script(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }

    // The texts of the bubbles a state shows, in order.
    static std::vector<std::string> Bubbles(const std::string& state) {
        std::vector<std::string> texts;
        std::istringstream lines(state);
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find(kBubbles);
            const auto text = line.find("/Text: label text=\"");
            if (at == std::string::npos || text == std::string::npos)
                continue;
            const auto start = text + std::string("/Text: label text=\"").size();
            texts.push_back(line.substr(start, line.size() - start - 1));
        }
        return texts;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    std::string OpenChat() {
        if (Has(Script(kOpenChat), "IntroDialogueScreen/Panel/SkipButton"))
            Script(kSkipIntro);
        return Script(kFromHome);
    }
    static std::string Open(int row) {
        return std::string("click ") + kRows + "Friend" + std::to_string(row) + "/OpenButton\n";
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(ChatFrontEndTest, EachConversationShowsOnlyItsOwnMessages) {
    frontEnd.Boot();
    const std::string chat = OpenChat();
    ASSERT_EQ(frontEnd.failures(), 0) << chat;
    // Online first, then by name in the language's order: alice before Bob.
    for (const char* line :
         {"Friend1/Name: label text=\"Alice\"", "Friend2/Name: label text=\"Bob\"",
          "Friend3/Name: label text=\"Mira\"", "Friend3/UnreadBadge/Count: label text=\"2\"",
          "Friend4/Name: label text=\"Tobin\"", "RequestBadge/Count: label text=\"1\"",
          "MessageInput: input text=\"\" placeholder=\"SELECT A FRIEND TO START A CHAT\" "
          "interactable=false"})
        EXPECT_TRUE(Has(chat, line)) << line << "\n" << chat;
    EXPECT_TRUE(Bubbles(chat).empty());

    // Alice has no history; the sent message shows once, from the acknowledgement.
    const std::string sent = Script(Open(1) + "wait 2s\n" +
                                    "type ChatScreen/ChatWindow/MessageInput Hello Alice\n"
                                    "click ChatScreen/ChatWindow/SendButton\nwait 2s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << sent;
    EXPECT_EQ(Bubbles(sent), (std::vector<std::string>{"Hello Alice"})) << sent;
    EXPECT_TRUE(Has(sent, "MessageInput: input text=\"\" placeholder=\"TYPE A MESSAGE\""));

    // Mira, then straight back to Alice in the same frame: none of Mira's messages follow.
    const std::string quick = Script(Open(3) + Open(1) + "wait 3s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << quick;
    EXPECT_EQ(Bubbles(quick), (std::vector<std::string>{"Hello Alice"})) << quick;

    // Mira's own conversation: her history, oldest first, and the unread badge is cleared.
    const std::string mira = Script(Open(3) + "wait 3s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << mira;
    EXPECT_EQ(Bubbles(mira), (std::vector<std::string>{"Hi! Ready for a rematch?", "Any time.",
                                                       "Bring your drake this time."}))
        << mira;
    EXPECT_FALSE(Has(mira, "Friend3/UnreadBadge"));
    EXPECT_TRUE(Has(mira, "Message") && Has(mira, "/Sender: label text=\"Sample Player\""));
}

TEST_F(ChatFrontEndTest, SearchAndRequestsPanelsThroughTheFrontEnd) {
    frontEnd.Boot();
    const std::string chat = OpenChat();
    ASSERT_EQ(frontEnd.failures(), 0) << chat;
    // The add-friend panel: the recent opponents, latest first; mira is already a friend.
    const std::string panel = Script("click ChatScreen/AddFriendButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << panel;
    for (const char* line : {"AddFriendPanel/Players/Content/Card1/Name: label text=\"kestrel\"",
                             "AddFriendPanel/Players/Content/Card2/Name: label text=\"mira\"",
                             "AddFriendPanel/Players/Content/Card2/AddButton: button text=\"Add\" "
                             "interactable=false",
                             "AddFriendPanel/Players/Content/Card3/Name: label text=\"oren\""})
        EXPECT_TRUE(Has(panel, line)) << line << "\n" << panel;
    EXPECT_FALSE(Has(panel, "Card4/"));

    // A search fills the cards with the users found; none of them sent a request, which the
    // request list tells.
    const std::string found = Script(
        "type ChatScreen/AddFriendPanel/Search/UserNameInput re\n"
        "click ChatScreen/AddFriendPanel/Search/SearchButton\nwait 5\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << found;
    for (const char* line : {"Card1/Name: label text=\"kestrel\"",
                             "Card1/AddButton: button text=\"Add\" interactable=true",
                             "Card2/Name: label text=\"oren\"",
                             "CornerPopover/Container: button text=\"No user found!\""})
        EXPECT_TRUE(Has(found, line)) << line << "\n" << found;
    EXPECT_FALSE(Has(found, "Card3/")) << found;

    // Sending a request from a card hides it; closing and reopening shows the opponents again.
    const std::string reopened = Script(
        "click ChatScreen/AddFriendPanel/Players/Content/Card1/AddButton\nwait 10\nstate\n"
        "click ChatScreen/AddFriendPanel/CloseButton\nclick ChatScreen/AddFriendButton\nwait 1s\n"
        "state\n");
    ASSERT_EQ(frontEnd.failures(), 0) << reopened;
    const auto reopenedAt = reopened.rfind("== scene Chat ==");
    EXPECT_TRUE(Has(reopened.substr(0, reopenedAt), "A friend request has been sent!")) << reopened;
    EXPECT_FALSE(Has(reopened.substr(0, reopenedAt), "Card1/Name")) << "the card hid itself";
    EXPECT_TRUE(Has(reopened.substr(reopenedAt), "Card1/Name: label text=\"kestrel\"")) << reopened;

    // The request panel: rhea's request; accepting it makes her a friend row.
    const std::string accepted = Script(
        "click ChatScreen/AddFriendPanel/CloseButton\nclick ChatScreen/RequestButton\nwait 10\n"
        "click ChatScreen/RequestPanel/Requests/Content/Request1/AcceptButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << accepted;
    EXPECT_TRUE(Has(accepted, "Name: label text=\"Rhea\"")) << accepted;
    EXPECT_FALSE(Has(accepted, "RequestBadge/Count")) << accepted;
    EXPECT_TRUE(
        Has(accepted, "RequestPanel/Requests/Placeholder/Label: label text=\"No friend requests\""))
        << accepted;
}

}  // namespace
}  // namespace gorvane
