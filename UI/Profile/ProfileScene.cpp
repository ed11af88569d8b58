/*
 * Builds the object tree of the profile popup in code and fills in the pointers its components
 * work with. The page and the avatar chooser are sibling objects under the screen root, and each
 * holds a pointer to the other so that one can be hidden as the other is shown. Stat cards and
 * avatar slots are only described here as prefabs; ProfileHome and ProfileAvatarPopup instantiate
 * them once their data is read.
 */
#include "UI/Profile/ProfileScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Profile/ProfileScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;

// ProfileHome::SetupAsync looks up ProfileStat on the instantiated root and skips the card without
// it, so the component has to sit on the root itself.
engine::Prefab StatCard() {
    return engine::Prefab{"StatCard", [](GameObject& root) {
                              auto stat = root.AddComponent<ProfileStat>();
                              stat->_icon =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              stat->_title = scene_parts::AddLabel(root, "Title");
                              stat->_stat = scene_parts::AddLabel(root, "Value");
                          }};
}

// The root needs both the button and ProfileAvatarSlot: the chooser skips an object without the
// slot, and attaches its choice listener to the button.
engine::Prefab AvatarSlot() {
    return engine::Prefab{"AvatarSlot", [](GameObject& root) {
                              auto image = root.AddComponent<ui::Image>();
                              root.AddComponent<ui::Button>()->SetTargetGraphic(image);
                              auto slot = root.AddComponent<ProfileAvatarSlot>();
                              slot->_iconImage =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              slot->_highlight = scene_parts::Child(root, "Highlight");
                              slot->_highlight->SetActive(false);
                          }};
}

}  // namespace

void BuildProfileScene(engine::Scene&, const ProfileSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<ProfileScreen>("ProfileScreen");
    GameObject& root = *screen->gameObject();
    screen->_background = scene_parts::AddButton(root, "Background");
    screen->_closeButton = scene_parts::AddButton(root, "CloseButton", "Close");
    screen->_changeNameButton = scene_parts::AddButton(root, "ChangeNameButton", "Change name");
    screen->_changeDisplayNameScreenData = data.changeDisplayNameScreen;

    auto pageObject = GameObject::Create("Page", &root);
    auto chooserObject = GameObject::Create("AvatarChooser", &root);
    // The popup opens on the page. ProfileScreen::Setup calls the chooser's Setup through its
    // pointer, so the slots are filled even while this object is inactive.
    chooserObject->SetActive(false);

    auto page = pageObject->AddComponent<ProfileHome>();
    page->_username = scene_parts::AddLabel(*pageObject, "Username");
    page->_avatarButton = scene_parts::AddButton(*pageObject, "AvatarButton", "Change avatar");
    // ProfileHome is given just this container and finds the button on it and the label among its
    // children, so the code label has to be parented here.
    page->_referralContainer = scene_parts::AddButton(*pageObject, "Referral")->gameObjectPtr();
    scene_parts::AddLabel(*page->_referralContainer, "Code");
    page->_statsContainer = GameObject::Create("Stats", pageObject.get());
    page->_statsCard = StatCard();
    page->_profileAvatarPopup = chooserObject;
    screen->_profileHome = page;

    // The manager must share the chooser's object, because ProfileAvatarPopup::Setup finds it with
    // GetComponent.
    chooserObject->AddComponent<ProfileManager>();
    auto chooser = chooserObject->AddComponent<ProfileAvatarPopup>();
    chooser->_windowBackground = scene_parts::AddButton(*chooserObject, "WindowBackground");
    chooser->_userImage =
        scene_parts::Child(*chooserObject, "CurrentAvatar")->GetComponent<ui::Image>();
    // The placeholder stands in until an avatar is loaded or confirmed; the chooser then shows
    // this image and hides the placeholder.
    chooser->_userImage->gameObject()->SetActive(false);
    chooser->_placeHolder = scene_parts::Child(*chooserObject, "PlaceHolder");
    chooser->_avatarContainer = GameObject::Create("Avatars", chooserObject.get());
    chooser->_avatarCard = AvatarSlot();
    chooser->_confirmButton = scene_parts::AddButton(*chooserObject, "ConfirmButton", "Confirm");
    chooser->_avatarWindowCloseButton =
        scene_parts::AddButton(*chooserObject, "CloseButton", "Close");
    chooser->_profileHome = pageObject;
    screen->_profileAvatarPopup = chooser;
}

}  // namespace gorvane
