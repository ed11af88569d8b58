/*
 * Builds the inbox's object tree in code and hands each widget to the NotificationScreen field
 * that the screen's logic reads. BuildNotificationScene makes the fixed parts: close button, tabs,
 * two lists, the empty sign and the loading text. The three row builders are not called here; they
 * are stored in the screen's prefabs, from which the screen instantiates one row per notification.
 * Everything starts in the state the screen's set-up expects, with both tabs off and the marker,
 * the sign and the loading text hidden.
 */
#include "UI/Notifications/NotificationScene.h"

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Toggle.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Notifications/NotificationRows.h"
#include "UI/Notifications/NotificationScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Puts a caption on the shared button part. `label` is an optional out-parameter for rows that
// change their caption later; callers with a fixed caption leave it null.
std::shared_ptr<ui::Button> AddButton(GameObject& parent, const char* name, const char* caption,
                                      std::shared_ptr<ui::Label>* label = nullptr) {
    auto button = scene_parts::AddButton(parent, name);
    auto text = scene_parts::AddLabel(*button->gameObject(), "Label", caption);
    // The caption lies over the button, so it must not take the pointer hits meant for it.
    text->SetRaycastTarget(false);
    if (label)
        *label = text;
    return button;
}

// Fills the fields that every row type inherits from NotificationContentTemplate, except
// `_acceptButton`, which each builder must set itself because the captions differ.
template <class Row>
std::shared_ptr<Row> AddRowParts(GameObject& root) {
    auto row = root.AddComponent<Row>();
    row->_canvasGroup = root.AddComponent<ui::CanvasGroup>();
    // The image is fetched, not added: this relies on Child() supplying one.
    row->_icon = scene_parts::Child(root, "Icon")->template GetComponent<ui::Image>();
    row->_title = scene_parts::AddLabel(root, "Title");
    row->_description = scene_parts::AddLabel(root, "Description");
    return row;
}

void BuildInfoRow(GameObject& root) {
    auto row = AddRowParts<NotificationInfo>(root);
    row->_itemIcon = scene_parts::Child(root, "ItemIcon")->GetComponent<ui::Image>();
    row->_itemText = scene_parts::AddLabel(root, "ItemText");
    row->_acceptButton = AddButton(root, "AcceptButton", "OK", &row->_buttonText);
}

// Uses the same component as the information row; only the button's caption differs, so both are
// filled by the same Setup.
void BuildClaimRow(GameObject& root) {
    auto row = AddRowParts<NotificationInfo>(root);
    row->_itemIcon = scene_parts::Child(root, "ItemIcon")->GetComponent<ui::Image>();
    row->_itemText = scene_parts::AddLabel(root, "ItemText");
    row->_acceptButton = AddButton(root, "AcceptButton", "Claim", &row->_buttonText);
}

// A request row has no item icon or quantity label, and its captions stay fixed, so no label is
// handed out.
void BuildRequestRow(GameObject& root) {
    auto row = AddRowParts<NotificationRequest>(root);
    row->_acceptButton = AddButton(root, "AcceptButton", "Accept");
    row->_rejectButton = AddButton(root, "RejectButton", "Reject");
}

std::shared_ptr<ui::Toggle> AddTab(GameObject& parent, const char* name, const char* caption,
                                   const std::shared_ptr<ui::ToggleGroup>& group) {
    auto object = scene_parts::Child(parent, name);
    auto toggle = object->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(object->GetComponent<ui::Image>());
    scene_parts::AddLabel(*object, "Label", caption)->SetRaycastTarget(false);
    // Sharing one group is what makes the tabs exclude each other.
    toggle->SetGroup(group);
    return toggle;
}

}  // namespace

void BuildNotificationScene(engine::Scene&, std::shared_ptr<ScreenData> changeLogScreenData) {
    auto screen = scene_parts::AddScreenRoot<NotificationScreen>("NotificationScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    scene_parts::AddLabel(*root, "Title", "NOTIFICATIONS");
    screen->_closeButton = AddButton(*root, "CloseButton", "Close");

    auto tabs = GameObject::Create("Tabs", root.get());
    auto group = tabs->AddComponent<ui::ToggleGroup>();
    // Both tabs start off; the set-up switches the rewards tab on once the list is read.
    group->SetAllowSwitchOff(true);
    screen->_rewardToggle = AddTab(*tabs, "RewardsToggle", "REWARDS", group);
    screen->_changeLogsToggle = AddTab(*tabs, "ChangeLogsToggle", "CHANGE LOGS", group);
    screen->_changeLogNotfier =
        scene_parts::Child(*screen->_changeLogsToggle->gameObject(), "ChangeLogNotifier")
            ->GetComponent<ui::Image>();
    screen->_changeLogNotfier->gameObject()->SetActive(false);

    screen->_notificationListRewards = scene_parts::AddVerticalList(*root, "RewardsList");
    screen->_notificationListChangeLogs = scene_parts::AddVerticalList(*root, "ChangeLogsList");
    // Only the rewards list is visible at first, matching the tab that set-up switches on.
    screen->_notificationListChangeLogs->gameObject()->SetActive(false);

    auto sign = scene_parts::Child(*root, "NoNotificationsSign");
    scene_parts::AddLabel(*sign, "Label", "No notifications");
    screen->_noNotificationsSign = sign->GetComponent<ui::Image>();
    // Whether the inbox is empty is unknown until the stored notifications are read, so the sign
    // starts hidden.
    sign->SetActive(false);
    screen->_loadingText = scene_parts::AddLabel(*root, "LoadingText", "Loading...");
    screen->_loadingText->gameObject()->SetActive(false);

    screen->_infoNotificationTemplate = engine::Prefab{"NotificationInfo", BuildInfoRow};
    screen->_claimNotificationTemplate = engine::Prefab{"NotificationClaim", BuildClaimRow};
    screen->_requestNotificationTemplate = engine::Prefab{"NotificationRequest", BuildRequestRow};
    screen->_changeLogScreenData = std::move(changeLogScreenData);
}

}  // namespace gorvane
