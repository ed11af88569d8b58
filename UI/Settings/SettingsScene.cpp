/*
 * Builds the settings page: toggles, volume sliders, dropdowns, the wallet window and the buttons
 * for account, help and links. The helpers create the repeated controls, and BuildSettingsScene
 * stores each one in the SettingsScreen field that the screen works with. Only the wallet's open
 * and close buttons get their click listeners here. The screens that settings can open come in
 * through SettingsSceneData, while the link addresses are taken from GorvaneUrl.
 */
#include "UI/Settings/SettingsScene.h"

#include "Backend/Settings/GorvaneUrl.h"
#include "Kavrin/Scripts/UI/KavrinWindowManager.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Settings/SettingsScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Volumes run from 0 to 1, and the range is set before the value so that 1 is already its upper
// end.
std::shared_ptr<ui::Slider> AddVolumeSlider(GameObject& parent, const char* name) {
    auto slider = GameObject::Create(name, &parent)->AddComponent<ui::Slider>();
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    // Starts at full volume without raising a change event, so building the scene does not look
    // like the player moving the slider.
    slider->SetValueWithoutNotify(1);
    return slider;
}

std::shared_ptr<ui::Dropdown> AddDropdown(GameObject& parent, const char* name) {
    auto object = GameObject::Create(name, &parent);
    auto dropdown = object->AddComponent<ui::Dropdown>();
    // The label sits under the dropdown's own object and shows the chosen option's text.
    dropdown->SetCaptionText(scene_parts::AddLabel(*object, "Label"));
    return dropdown;
}

// The wallet window in its host panel: an open button, and the window (closed at start) with the
// user's name, the total, a spinner, three tabs and their lists.
std::shared_ptr<kavrin::KavrinWindowManager> AddWalletWindow(GameObject& host) {
    auto windowObject = GameObject::Create("Window", &host);
    // The group belongs to the window as a whole; each tab panel gets another one of its own
    // further down.
    windowObject->AddComponent<ui::CanvasGroup>();
    auto window = windowObject->AddComponent<kavrin::KavrinWindowManager>();
    window->_nameText = scene_parts::AddLabel(*windowObject, "Name");
    window->_totalBalanceText = scene_parts::AddLabel(*windowObject, "TotalBalance");
    window->_balanceLoadingCircle = GameObject::Create("LoadingCircle", windowObject.get());
    window->_balanceLoadingCircle->AddComponent<kavrin::LoadingCircle>();
    auto tabs = GameObject::Create("Tabs", windowObject.get());
    for (const char* tab : {"Wallets", "Tokens", "Nfts"}) {
        // The name serves as both object name and caption. The buttons go in as Wallets, Tokens,
        // Nfts, and the panels below are added in the same order, so button 1 and panel 1 are both
        // Tokens. Keep the two lists in step when adding a tab.
        window->_buttons.push_back(scene_parts::AddButton(*tabs, tab, tab));
    }
    // Adds a panel to the window's list but returns the "List" object inside it, because the rows
    // belong in the list and not directly in the panel. The order of the three calls below fixes
    // the panel indexes.
    auto addPanel = [&](const char* name) {
        auto panel = GameObject::Create(name, windowObject.get());
        window->_panels.push_back(panel->AddComponent<ui::CanvasGroup>());
        return GameObject::Create("List", panel.get());
    };
    window->_walletListParent = addPanel("WalletsPanel");
    window->_accountListParent = addPanel("TokensPanel");
    window->_nftListParent = addPanel("NftsPanel");
    // The close button is a child of the window. A strong pointer in its listener would let the
    // button keep its own window alive.
    std::weak_ptr<kavrin::KavrinWindowManager> weak = window;
    auto closeButton = scene_parts::AddButton(*windowObject, "CloseButton", "Close");
    // The button holds its own subscription, so the listener lasts as long as the button and needs
    // no owner elsewhere.
    closeButton->Hold(closeButton->onClick.AddListener([weak] {
        if (auto w = weak.lock())
            w->CloseWindow();
    }));

    // Sits on the host and not on the window, as does the open button, so neither is part of what
    // gets closed.
    auto close = host.AddComponent<kavrin::WalletClose>();
    close->manager = window;
    // Weak for the same reason as above: the button hangs below the host that carries this
    // component.
    std::weak_ptr<kavrin::WalletClose> weakClose = close;
    auto openButton = scene_parts::AddButton(host, "OpenWalletButton", "Wallet");
    openButton->Hold(openButton->onClick.AddListener([weakClose] {
        if (auto c = weakClose.lock())
            c->OpenWallet();
    }));
    return window;
}

}  // namespace

void BuildSettingsScene(engine::Scene&, const SettingsSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<SettingsScreen>("SettingsScreen");
    GameObject& root = *screen->gameObject();
    scene_parts::Child(root, "Background");
    auto panel = scene_parts::Child(root, "Panel");

    screen->_vibrationObject = GameObject::Create("VibrationRow", panel.get());
    // The whole row starts hidden, and the toggle inside it stays out of sight until the row is
    // activated.
    screen->_vibrationObject->SetActive(false);
    screen->_vibrationToggle =
        scene_parts::AddToggleForPanels(*screen->_vibrationObject, "VibrationToggle");
    screen->_notificationToggle = scene_parts::AddToggleForPanels(*panel, "NotificationToggle");

    screen->_audioSlider = AddVolumeSlider(*panel, "AudioSlider");
    screen->_musicSlider = AddVolumeSlider(*panel, "MusicSlider");
    screen->_uiSlider = AddVolumeSlider(*panel, "UISlider");
    screen->_vfxSlider = AddVolumeSlider(*panel, "VFXSlider");
    screen->_textureQualityDropDown = AddDropdown(*panel, "TextureQuality");
    // The row is kept as well as its dropdown, so that the resolution setting can be shown or
    // hidden as one piece.
    screen->_screenResolutionObject = GameObject::Create("ResolutionRow", panel.get());
    screen->_screenResolutionDropDown =
        AddDropdown(*screen->_screenResolutionObject, "ResolutionDropdown");
    // Despite its name this field holds the host object. The KavrinWindowManager component itself
    // goes into _walletWindow.
    screen->_kavrinWindowManager = GameObject::Create("WalletWindow", panel.get());
    screen->_walletWindow = AddWalletWindow(*screen->_kavrinWindowManager);

    screen->_closeButton = scene_parts::AddButton(*panel, "CloseButton", "Close");
    screen->_logoutButton = scene_parts::AddButton(*panel, "LogoutButton", "Log out");
    screen->_deleteAccountButton =
        scene_parts::AddButton(*panel, "DeleteAccountButton", "Delete account");
    screen->_redeemButton = scene_parts::AddButton(*panel, "RedeemButton", "Redeem a code");
    screen->_editProfileButton =
        scene_parts::AddButton(*panel, "EditProfileButton", "Edit profile");
    screen->_tutorialButton = scene_parts::AddButton(*panel, "TutorialButton", "Tutorial");
    screen->_rateAppButton = scene_parts::AddButton(*panel, "RateAppButton", "Rate the game");
    screen->_webSiteButton = scene_parts::AddButton(*panel, "WebSiteButton", "Web site");
    screen->_youtubeButton = scene_parts::AddButton(*panel, "YoutubeButton", "Videos");
    screen->_discordButton = scene_parts::AddButton(*panel, "DiscordButton", "Community");
    screen->_instagramButton = scene_parts::AddButton(*panel, "InstagramButton", "Photos");
    screen->_facebookButton = scene_parts::AddButton(*panel, "FacebookButton", "Social");
    screen->_twitterButton = scene_parts::AddButton(*panel, "TwitterButton", "News");

    // These two come from the caller, so this builder does not need to know how their ScreenData
    // is loaded.
    screen->_authenticationScreen = data.authenticationScreen;
    screen->_redeemCodeScreenData = data.redeemCodeScreen;
    // The rate button gets the Android store address on every platform, as no other store is
    // chosen here.
    screen->_rateAppUrl = std::string(GorvaneUrl::AndroidStoreUrl);
    screen->_webSiteUrl = std::string(GorvaneUrl::WebsiteUrl);
    screen->_youtubeUrl = std::string(GorvaneUrl::YoutubeUrl);
    screen->_discordUrl = std::string(GorvaneUrl::DiscordUrl);
    screen->_instagramUrl = std::string(GorvaneUrl::InstagramURL);
    screen->_facebookUrl = std::string(GorvaneUrl::FacebookURL);
    screen->_twitterUrl = std::string(GorvaneUrl::TwitterUrl);
}

}  // namespace gorvane
