#include "UI/Settings/SettingsScene.h"

#include "Backend/Settings/GorvaneUrl.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Settings/SettingsScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;

std::shared_ptr<ui::Button> AddCaptionedButton(GameObject& parent, const char* name,
                                               const char* caption) {
    auto button = scene_parts::AddButton(parent, name);
    scene_parts::AddLabel(*button->gameObject(), "Label", caption);
    return button;
}

std::shared_ptr<ui::Slider> AddVolumeSlider(GameObject& parent, const char* name) {
    auto slider = GameObject::Create(name, &parent)->AddComponent<ui::Slider>();
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    slider->SetValueWithoutNotify(1);
    return slider;
}

std::shared_ptr<ui::Dropdown> AddDropdown(GameObject& parent, const char* name) {
    auto object = GameObject::Create(name, &parent);
    auto dropdown = object->AddComponent<ui::Dropdown>();
    dropdown->SetCaptionText(scene_parts::AddLabel(*object, "Label"));
    return dropdown;
}

}  // namespace

void BuildSettingsScene(engine::Scene&, const SettingsSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<SettingsScreen>("SettingsScreen");
    GameObject& root = *screen->gameObject();
    scene_parts::Child(root, "Background");
    auto panel = scene_parts::Child(root, "Panel");

    screen->_vibrationObject = GameObject::Create("VibrationRow", panel.get());
    screen->_vibrationObject->SetActive(false);
    screen->_vibrationToggle =
        scene_parts::AddToggleForPanels(*screen->_vibrationObject, "VibrationToggle");
    screen->_notificationToggle = scene_parts::AddToggleForPanels(*panel, "NotificationToggle");

    screen->_audioSlider = AddVolumeSlider(*panel, "AudioSlider");
    screen->_musicSlider = AddVolumeSlider(*panel, "MusicSlider");
    screen->_uiSlider = AddVolumeSlider(*panel, "UISlider");
    screen->_vfxSlider = AddVolumeSlider(*panel, "VFXSlider");
    screen->_textureQualityDropDown = AddDropdown(*panel, "TextureQuality");
    screen->_screenResolutionObject = GameObject::Create("ResolutionRow", panel.get());
    screen->_screenResolutionDropDown =
        AddDropdown(*screen->_screenResolutionObject, "ResolutionDropdown");
    screen->_kavrinWindowManager = GameObject::Create("WalletWindow", panel.get());

    screen->_closeButton = AddCaptionedButton(*panel, "CloseButton", "Close");
    screen->_logoutButton = AddCaptionedButton(*panel, "LogoutButton", "Log out");
    screen->_deleteAccountButton =
        AddCaptionedButton(*panel, "DeleteAccountButton", "Delete account");
    screen->_redeemButton = AddCaptionedButton(*panel, "RedeemButton", "Redeem a code");
    screen->_editProfileButton = AddCaptionedButton(*panel, "EditProfileButton", "Edit profile");
    screen->_tutorialButton = AddCaptionedButton(*panel, "TutorialButton", "Tutorial");
    screen->_rateAppButton = AddCaptionedButton(*panel, "RateAppButton", "Rate the game");
    screen->_webSiteButton = AddCaptionedButton(*panel, "WebSiteButton", "Web site");
    screen->_youtubeButton = AddCaptionedButton(*panel, "YoutubeButton", "Videos");
    screen->_discordButton = AddCaptionedButton(*panel, "DiscordButton", "Community");
    screen->_instagramButton = AddCaptionedButton(*panel, "InstagramButton", "Photos");
    screen->_facebookButton = AddCaptionedButton(*panel, "FacebookButton", "Social");
    screen->_twitterButton = AddCaptionedButton(*panel, "TwitterButton", "News");

    screen->_authenticationScreen = data.authenticationScreen;
    screen->_redeemCodeScreenData = data.redeemCodeScreen;
    screen->_rateAppUrl = std::string(GorvaneUrl::AndroidStoreUrl);
    screen->_webSiteUrl = std::string(GorvaneUrl::WebsiteUrl);
    screen->_youtubeUrl = std::string(GorvaneUrl::YoutubeUrl);
    screen->_discordUrl = std::string(GorvaneUrl::DiscordUrl);
    screen->_instagramUrl = std::string(GorvaneUrl::InstagramURL);
    screen->_facebookUrl = std::string(GorvaneUrl::FacebookURL);
    screen->_twitterUrl = std::string(GorvaneUrl::TwitterUrl);
}

}  // namespace gorvane
