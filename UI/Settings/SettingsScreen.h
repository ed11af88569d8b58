#pragma once
// The settings popup that home opens over itself: the device settings (two
// switches, four volume sliders, the graphics quality and a hidden resolution
// choice), the host of the in-game wallet window, and the account actions (log
// out, request the account's deletion, redeem a coupon, edit the profile) with
// the outward links. It never writes a setting itself: every change is raised
// as SettingsChangedEvent, whose listeners store and apply it before the raise
// returns.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"
#include "UI/Core/UIScreen.h"
#include "UI/Widgets/ToggleForPanels.h"
#include "core/UI/ScreenData.h"

namespace gorvane::kavrin {
class KavrinWindowManager;
}

namespace gorvane {

class IAudioService;
class IAccountData;
struct SettingsChangedEvent;

class SettingsScreen : public UIScreen {
public:
    // The stored text of a switched-on toggle.
    static constexpr std::string_view BooleanCheckRef = "1";

    // Editor-set.
    std::shared_ptr<ToggleForPanels> _vibrationToggle, _notificationToggle;
    std::shared_ptr<engine::GameObject> _vibrationObject;
    std::shared_ptr<ui::Slider> _audioSlider, _musicSlider, _uiSlider, _vfxSlider;
    std::shared_ptr<ui::Dropdown> _textureQualityDropDown;
    std::shared_ptr<ui::Dropdown> _screenResolutionDropDown;
    std::shared_ptr<engine::GameObject> _screenResolutionObject;
    std::shared_ptr<ui::Button> _closeButton, _logoutButton, _deleteAccountButton, _redeemButton,
        _editProfileButton, _tutorialButton, _rateAppButton, _webSiteButton, _youtubeButton,
        _discordButton, _instagramButton, _facebookButton, _twitterButton;
    std::shared_ptr<ScreenData> _authenticationScreen;
    std::shared_ptr<ScreenData> _redeemCodeScreenData;
    // The panel that hosts the in-game wallet window, and the window (set up
    // with the screen).
    std::shared_ptr<engine::GameObject> _kavrinWindowManager;
    std::shared_ptr<kavrin::KavrinWindowManager> _walletWindow;
    // The outward addresses; an empty one opens nothing.
    std::string _rateAppUrl, _webSiteUrl, _youtubeUrl, _discordUrl, _instagramUrl, _facebookUrl,
        _twitterUrl;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

    void HandleVibrationsToggleValueChanged(bool isOn);
    void HandlePushNotificationsToggleValueChanged(bool isOn);
    void HandleAudioSliderValueChanged(float value);
    void HandleMusicSliderValueChanged(float value);
    void HandleUIAudioSliderValueChanged(float value);
    void HandleVFXAudioSliderValueChanged(float value);
    void HandleScreenResolutionValueChanged(int index);
    void HandleTextureQualityValueChanged(int level);

    void HandleCloseButtonClick();
    void HandleLogoutClick();
    void HandleDeleteAccountClick();
    void HandleRedeemClick();
    void HandleEditProfileClick();
    void HandleTutorialClick() {}
    void HandleRateAppClick() { OpenUrl(_rateAppUrl); }
    void HandleWebSiteClick() { OpenUrl(_webSiteUrl); }
    void HandleYoutubeClick() { OpenUrl(_youtubeUrl); }
    void HandleDiscordClick() { OpenUrl(_discordUrl); }
    void HandleInstagramClick() { OpenUrl(_instagramUrl); }
    void HandleFacebookClick() { OpenUrl(_facebookUrl); }
    void HandleTwitterClick() { OpenUrl(_twitterUrl); }

private:
    void ReadSavedOptions();
    void SubscribeControls();
    void WireButtons();
    void RaiseSetting(const SettingsChangedEvent& change);
    static void OpenUrl(const std::string& url);

    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IAccountData> _userDatabaseManager;
    std::unique_ptr<services::EventKey> _eventKey;
    services::ListenerSet _eventHandles;
    services::Subscription _vibrationHandler, _notificationHandler;
};

}  // namespace gorvane
