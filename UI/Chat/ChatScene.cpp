#include "UI/Chat/ChatScene.h"

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/ScrollRect.h"
#include "UI/Chat/ChatFriend.h"
#include "UI/Chat/ChatMessage.h"
#include "UI/Chat/ChatScreen.h"
#include "UI/Chat/ChatWindow.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Friends/FriendPanels.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;
using scene_parts::AddButton;
using scene_parts::AddLabel;
using scene_parts::Child;

std::shared_ptr<ui::InputField> AddInput(GameObject& parent, const char* name,
                                         const char* placeholder) {
    auto object = GameObject::Create(name, &parent);
    auto image = object->AddComponent<ui::Image>();
    auto field = object->AddComponent<ui::InputField>();
    field->SetTargetGraphic(image);
    field->SetTextComponent(AddLabel(*object, "Text"));
    field->SetPlaceholder(AddLabel(*object, "Placeholder", placeholder));
    return field;
}

// A label inside a badge object that shows only while there is something to count.
std::shared_ptr<ui::Label> AddBadge(GameObject& parent, const char* name) {
    auto badge = Child(parent, name);
    auto count = AddLabel(*badge, "Count", "0");
    badge->SetActive(false);
    return count;
}

void BuildFriendRow(GameObject& root) {
    root.AddComponent<ui::Image>();
    auto row = root.AddComponent<ChatFriend>();
    row->_avatarImage = Child(root, "Avatar")->GetComponent<ui::Image>();
    row->_nameText = AddLabel(root, "Name");
    row->_statusText = AddLabel(root, "Status");
    row->_unreadCounterText = AddBadge(root, "UnreadBadge");
    auto highlight = Child(root, "Highlight");
    row->_selectionHighlight = highlight->GetComponent<ui::Image>();
    highlight->SetActive(false);
    row->_openButton = AddButton(root, "OpenButton", "Open");
}

void BuildBubble(GameObject& root) {
    auto bubble = root.AddComponent<ChatMessage>();
    bubble->panelImage = Child(root, "Panel")->GetComponent<ui::Image>();
    bubble->userFrame = Child(root, "UserFrame");
    bubble->userImage = Child(*bubble->userFrame, "Avatar")->GetComponent<ui::Image>();
    bubble->otherUserFrame = Child(root, "OtherUserFrame");
    bubble->otherUserImage = Child(*bubble->otherUserFrame, "Avatar")->GetComponent<ui::Image>();
    bubble->senderText = AddLabel(root, "Sender");
    bubble->messageText = AddLabel(root, "Text");
    bubble->timeText = AddLabel(root, "Time");
}

void BuildAddFriendCard(GameObject& root) {
    root.AddComponent<ui::Image>();
    auto group = root.AddComponent<ui::CanvasGroup>();
    auto card = root.AddComponent<ChatAddFriendCard>();
    card->_canvasGroup = group;
    card->_avatarImage = Child(root, "Avatar")->GetComponent<ui::Image>();
    card->_nameText = AddLabel(root, "Name");
    card->_statusText = AddLabel(root, "Status");
    card->_addButton = AddButton(root, "AddButton", "Add");
}

void BuildRequestCard(GameObject& root) {
    root.AddComponent<ui::Image>();
    auto card = root.AddComponent<RequestFriendCard>();
    card->_avatarImage = Child(root, "Avatar")->GetComponent<ui::Image>();
    card->_nameText = AddLabel(root, "Name");
    card->_statusText = AddLabel(root, "Status");
    card->_acceptButton = AddButton(root, "AcceptButton", "Accept");
    card->_refuseButton = AddButton(root, "RefuseButton", "Refuse");
}

std::shared_ptr<BackToHomeButton> AddHomeButton(GameObject& parent, const char* name,
                                                const char* caption,
                                                const std::shared_ptr<ScreenData>& home) {
    auto button = AddButton(parent, name, caption);
    auto widget = button->gameObject()->AddComponent<BackToHomeButton>();
    widget->_sceneToBack = home;
    return widget;
}

void BuildChatWindow(GameObject& root, ChatScreen& screen) {
    auto object = GameObject::Create("ChatWindow", &root);
    auto window = object->AddComponent<ChatWindow>();
    window->_scrollView = scene_parts::AddVerticalList(*object, "Messages");
    window->_userMessageInputField = AddInput(*object, "MessageInput", ChatWindow::NoFriends);
    window->_sendButton = AddButton(*object, "SendButton", "Send");
    window->_messageTemplate = engine::Prefab{"Message", BuildBubble};
    screen._chatWindow = window;
}

void BuildAddFriendPanel(GameObject& root, ChatScreen& screen) {
    auto panel = GameObject::Create("AddFriendPanel", &root);
    auto group = panel->AddComponent<ui::CanvasGroup>();
    auto receiver = panel->AddComponent<ui::GraphicRaycaster>();
    auto window = panel->AddComponent<ChatAddFriendWindow>();
    window->_canvasGroup = group;
    window->_inputReceiver = receiver;
    AddLabel(*panel, "Title", "ADD A FRIEND");
    window->_closeButton = AddButton(*panel, "CloseButton", "Close");

    auto searchObject = GameObject::Create("Search", panel.get());
    auto search = searchObject->AddComponent<ChatSearchFriendWindow>();
    search->_userNameInput = AddInput(*searchObject, "UserNameInput", "USER NAME");
    search->_addFriendButton = AddButton(*searchObject, "SearchButton", "Search");
    window->_searchWindow = search;

    auto players = GameObject::Create("Players", panel.get());
    auto container = players->AddComponent<ChatAddFriendContainer>();
    container->_content = GameObject::Create("Content", players.get());
    container->_content->AddComponent<ui::VerticalLayoutGroup>();
    container->_placeholder = GameObject::Create("Placeholder", players.get());
    AddLabel(*container->_placeholder, "Label", "No user found");
    container->_placeholder->SetActive(false);
    container->_cardTemplate = engine::Prefab{"Card", BuildAddFriendCard};
    screen._recentlyPlayedWithTemplate = container;

    screen._addFriendWindow = panel;
    panel->SetActive(false);
}

void BuildRequestPanel(GameObject& root, ChatScreen& screen) {
    auto panel = Child(root, "RequestPanel");
    AddLabel(*panel, "Title", "FRIEND REQUESTS");
    auto close = AddButton(*panel, "CloseButton", "Close");
    std::weak_ptr<GameObject> weakPanel = panel;
    close->Hold(close->onClick.AddListener([weakPanel] {
        if (auto shown = weakPanel.lock(); shown && !shown->IsDestroyed())
            shown->SetActive(false);
    }));

    auto requests = GameObject::Create("Requests", panel.get());
    auto window = requests->AddComponent<ChatRequestWindow>();
    window->_container = GameObject::Create("Content", requests.get());
    window->_container->AddComponent<ui::VerticalLayoutGroup>();
    window->_placeholder = GameObject::Create("Placeholder", requests.get());
    AddLabel(*window->_placeholder, "Label", "No friend requests");
    window->_cardTemplate = engine::Prefab{"Request", BuildRequestCard};
    screen._requestWindow = window;

    screen._requestFriendWindow = panel;
    panel->SetActive(false);
}

}  // namespace

void BuildChatScene(engine::Scene&, std::shared_ptr<ScreenData> homeScreenData) {
    auto screen = scene_parts::AddScreenRoot<ChatScreen>("ChatScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    AddLabel(*root, "Title", "CHAT");
    screen->_homeButton = AddHomeButton(*root, "HomeButton", "Home", homeScreenData);
    screen->_backButton = AddHomeButton(*root, "BackButton", "Back", homeScreenData);
    screen->_addFriendButton = AddButton(*root, "AddFriendButton", "Add friend");
    screen->_requestButton = AddButton(*root, "RequestButton", "Requests");
    screen->_requestCounter = AddBadge(*screen->_requestButton->gameObject(), "RequestBadge");

    auto friends = scene_parts::AddVerticalList(*root, "Friends");
    screen->_listContent = friends->content();
    screen->_friendTemplate = engine::Prefab{"Friend", BuildFriendRow};

    BuildChatWindow(*root, *screen);
    BuildAddFriendPanel(*root, *screen);
    BuildRequestPanel(*root, *screen);
}

}  // namespace gorvane
