/*
 * Shows the stored options in the settings controls, then turns later changes of a control into
 * events on the event bus. Setup keeps a fixed order: fetch the services, fill the dropdown lists,
 * show the stored values, and only then attach the slider and dropdown listeners. The control
 * handlers all meet in RaiseSetting, which sends the change together with this screen's _eventKey.
 * The button handlers raise session events, start requests, open another screen or open a link.
 * What they start asynchronously is not awaited, so the popup may be gone before an answer
 * arrives.
 */
#include "UI/Settings/SettingsScreen.h"

#include <functional>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAccountData.h"
#include "Backend/Struct/ScreenResolutions.h"
#include "Backend/Struct/SettingsInfo.h"
#include "Kavrin/Scripts/UI/KavrinWindowManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/WeakCall.h"
#include "core/UI/IUIService.h"

namespace gorvane {

void SettingsScreen::Setup() {
    UIScreen::Setup();
    _eventKey = std::make_unique<services::EventKey>();
    _eventService = services::EventBus::Current();
    _audioService = services::GetService<IAudioService>();
    _userDatabaseManager = services::GetService<IAccountData>();
    // Without any one of these services the setup ends here, before a control is filled or wired;
    // the base class setup has already run by then.
    if (!_eventService || !_audioService || !_userDatabaseManager)
        return;

    // The lists are cleared first so that a second Setup does not double the entries. They must be
    // filled before ReadSavedOptions, which finds the stored resolution by looking its text up
    // among these options.
    if (_screenResolutionDropDown) {
        _screenResolutionDropDown->ClearOptions();
        std::vector<std::string> resolutions;
        for (const auto& [text, size] : ScreenResolutions::GameResolution)
            resolutions.push_back(text);
        _screenResolutionDropDown->AddOptions(resolutions);
    }
    // The options are the engine's quality names in the engine's order, so an option's index
    // serves directly as the level that is stored and raised. Without a current engine the list
    // stays empty.
    if (_textureQualityDropDown) {
        _textureQualityDropDown->ClearOptions();
        if (engine::Engine* engine = engine::Engine::Current())
            _textureQualityDropDown->AddOptions(engine->quality().names);
    }

    // Reading comes before subscribing, so the values put into the sliders and dropdowns here are
    // not taken for changes made by the player.
    ReadSavedOptions();
    SubscribeControls();
    WireButtons();
    if (_walletWindow)
        _walletWindow->Setup();
    // Only the row is hidden. Its dropdown has been filled and wired like the others, so showing
    // the object is enough to bring the choice back.
    if (_screenResolutionObject)
        _screenResolutionObject->SetActive(false);
    if (_vibrationObject)
        _vibrationObject->SetActive(true);
}

// Walks the table of known settings and hands each key to the control that shows it. Only the keys
// of that table are used here, not their default values; a key without a branch is skipped, and a
// control whose key is not in the table keeps its initial state.
void SettingsScreen::ReadSavedOptions() {
    const std::vector<UIAudioNames> toggleSounds{UIAudioNames::ToggleOnClick,
                                                 UIAudioNames::ToggleOffClick};
    // Toggles need more than a value: the handler is attached, its subscription is kept in the
    // given member so that closing can end it, and the click sounds are passed along with the
    // state.
    auto setupToggle = [&](const std::shared_ptr<ToggleForPanels>& toggle, std::string_view key,
                           void (SettingsScreen::*handler)(bool), services::Subscription& id) {
        if (!toggle)
            return;
        id = toggle->OnToggleValueChange.Add(WeakCall(*this, handler));
        // Only the exact text "1" means on. "0", an empty text or "true" all show the toggle as
        // off.
        toggle->Setup(toggleSounds, SettingsInfo::GetText(key) == BooleanCheckRef);
    };
    auto setSlider = [](const std::shared_ptr<ui::Slider>& slider, std::string_view key) {
        // An unreadable stored volume shows the key's default.
        if (slider)
            slider->SetValueWithoutNotify(SettingsInfo::GetFloat(key).value_or(1.0f));
    };

    for (const auto& [key, fallback] : SettingsInfo::SettingsDefault) {
        if (key == SettingsInfo::AudioVolume) {
            setSlider(_audioSlider, key);
        } else if (key == SettingsInfo::MusicVolume) {
            setSlider(_musicSlider, key);
        } else if (key == SettingsInfo::VFXVolume) {
            setSlider(_vfxSlider, key);
        } else if (key == SettingsInfo::UiVolume) {
            setSlider(_uiSlider, key);
        } else if (key == SettingsInfo::Resolution) {
            // The setting is stored as the option's text, not as its index, so reordering the
            // resolution list does not change what a stored value means.
            if (_screenResolutionDropDown)
                _screenResolutionDropDown->SetValueWithoutNotify(
                    _screenResolutionDropDown->IndexOf(SettingsInfo::GetText(key)));
        } else if (key == SettingsInfo::Vibrations) {
            setupToggle(_vibrationToggle, key, &SettingsScreen::HandleVibrationsToggleValueChanged,
                        _vibrationHandler);
        } else if (key == SettingsInfo::PushNotifications) {
            setupToggle(_notificationToggle, key,
                        &SettingsScreen::HandlePushNotificationsToggleValueChanged,
                        _notificationHandler);
        } else if (key == SettingsInfo::GraphicsSettings) {
            // Every opening applies the stored level once.
            const int level = SettingsInfo::GetInt(key).value_or(5);
            // Called directly because SetValueWithoutNotify below does not run the handler. This
            // raises an event, so _eventService and _eventKey must be set before this method runs.
            // With no readable level the fallback is 5, and the event carries the text "5".
            HandleTextureQualityValueChanged(level);
            if (_textureQualityDropDown)
                _textureQualityDropDown->SetValueWithoutNotify(level);
        }
    }
}

// Covers the sliders and dropdowns; the two toggles were already attached in ReadSavedOptions.
// Each listener goes through WeakCall rather than a bare this pointer, and its subscription is
// handed to Hold.
void SettingsScreen::SubscribeControls() {
    if (_audioSlider)
        Hold(_audioSlider->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleAudioSliderValueChanged)));
    if (_musicSlider)
        Hold(_musicSlider->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleMusicSliderValueChanged)));
    if (_vfxSlider)
        Hold(_vfxSlider->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleVFXAudioSliderValueChanged)));
    if (_uiSlider)
        Hold(_uiSlider->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleUIAudioSliderValueChanged)));
    if (_screenResolutionDropDown)
        Hold(_screenResolutionDropDown->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleScreenResolutionValueChanged)));
    if (_textureQualityDropDown)
        Hold(_textureQualityDropDown->onValueChanged.AddListener(
            WeakCall(*this, &SettingsScreen::HandleTextureQualityValueChanged)));
}

// Pairs each button with its click handler, so a new button needs one row here and one handler.
// All of them share the same click sound.
void SettingsScreen::WireButtons() {
    const std::pair<std::shared_ptr<ui::Button>, void (SettingsScreen::*)()> buttons[] = {
        {_closeButton, &SettingsScreen::HandleCloseButtonClick},
        {_twitterButton, &SettingsScreen::HandleTwitterClick},
        {_discordButton, &SettingsScreen::HandleDiscordClick},
        {_youtubeButton, &SettingsScreen::HandleYoutubeClick},
        {_webSiteButton, &SettingsScreen::HandleWebSiteClick},
        {_rateAppButton, &SettingsScreen::HandleRateAppClick},
        {_tutorialButton, &SettingsScreen::HandleTutorialClick},
        {_editProfileButton, &SettingsScreen::HandleEditProfileClick},
        {_deleteAccountButton, &SettingsScreen::HandleDeleteAccountClick},
        {_facebookButton, &SettingsScreen::HandleFacebookClick},
        {_instagramButton, &SettingsScreen::HandleInstagramClick},
        {_logoutButton, &SettingsScreen::HandleLogoutClick},
        {_redeemButton, &SettingsScreen::HandleRedeemClick},
    };
    for (const auto& [button, handler] : buttons)
        AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick,
                                          WeakCall(*this, handler));
}

// ---- settings --------------------------------------------------------------------------------

void SettingsScreen::RaiseSetting(const SettingsChangedEvent& change) {
    // The key goes along with the event as the second argument, unlike the logout event, which is
    // raised without one.
    if (_eventService)
        _eventService->Invoke(change, _eventKey.get());
}

namespace {
json::Text Key(std::string_view key) {
    return json::Text(std::string(key));
}
}  // namespace

// Toggles send their state as a bool, although the stored form read back in ReadSavedOptions is
// text compared with "1"; the listeners do the conversion.
void SettingsScreen::HandleVibrationsToggleValueChanged(bool isOn) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::Vibrations), isOn));
}

void SettingsScreen::HandlePushNotificationsToggleValueChanged(bool isOn) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::PushNotifications), isOn));
}

// The four volume handlers differ only in their key. The slider's float is passed on as it is,
// with no clamping or rounding here.
void SettingsScreen::HandleAudioSliderValueChanged(float value) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::AudioVolume), value));
}

void SettingsScreen::HandleMusicSliderValueChanged(float value) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::MusicVolume), value));
}

void SettingsScreen::HandleUIAudioSliderValueChanged(float value) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::UiVolume), value));
}

void SettingsScreen::HandleVFXAudioSliderValueChanged(float value) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::VFXVolume), value));
}

void SettingsScreen::HandleScreenResolutionValueChanged(int index) {
    // Guards the array access below. With three options the indexes 0 to 2 pass, while -1 (nothing
    // chosen) and 3 raise nothing.
    if (!_screenResolutionDropDown || index < 0 ||
        index >= static_cast<int>(_screenResolutionDropDown->options().size()))
        return;
    RaiseSetting(
        SettingsChangedEvent(Key(SettingsInfo::Resolution),
                             json::Text(_screenResolutionDropDown->options()[index].text)));
}

// Runs both for a choice in the dropdown and once from ReadSavedOptions. The level is sent as
// decimal text, so level 2 becomes "2"; its range is not checked here.
void SettingsScreen::HandleTextureQualityValueChanged(int level) {
    RaiseSetting(SettingsChangedEvent(Key(SettingsInfo::GraphicsSettings),
                                      json::Text(std::to_string(level))));
}

// ---- buttons ---------------------------------------------------------------------------------

void SettingsScreen::HandleCloseButtonClick() {
    // The toggles' subscriptions live in their own members instead of going through Hold, so they
    // are ended one by one here, and each toggle is disposed after its handler is detached.
    CloseSelf();
    _vibrationHandler.End();
    if (_vibrationToggle)
        _vibrationToggle->Dispose();
    _notificationHandler.End();
    if (_notificationToggle)
        _notificationToggle->Dispose();
}

// The order matters to what the player sees and hears: listeners learn of the logout first, then
// the popup closes and all sound stops, and last the authentication screen is opened behind a
// splash. The opening is not awaited.
void SettingsScreen::HandleLogoutClick() {
    if (_eventService)
        _eventService->Invoke(LogoutEvent{});
    CloseSelf();
    if (_audioService)
        _audioService->StopAllAudios();
    if (auto screens = services::GetService<IUIService>())
        screens
            ->OpenScreenAsync(ScreenSpec{_authenticationScreen, false, false}, true,
                              LoadingType::Splash, false)
            .Forget();
}

void SettingsScreen::HandleDeleteAccountClick() {
    // The answer is not used: a failure is reported by the player data service.
    if (_userDatabaseManager)
        _userDatabaseManager->RequestAccountDeletion().Forget();
}

// The popup does not close itself here, unlike for logout and profile editing; the redeem screen
// is simply requested with the default loading display.
void SettingsScreen::HandleRedeemClick() {
    if (auto screens = services::GetService<IUIService>())
        screens
            ->OpenScreenAsync(ScreenSpec{_redeemCodeScreenData, true, false}, true,
                              LoadingType::Default, false)
            .Forget();
}

// This screen does not open the profile itself. It raises the request with its key and closes,
// leaving the opening to whoever listens for OpenProfileEvent.
void SettingsScreen::HandleEditProfileClick() {
    if (_eventService)
        _eventService->Invoke(OpenProfileEvent{}, _eventKey.get());
    CloseSelf();
}

// Shared by all link buttons. An address left empty in the editor makes its button do nothing, as
// does the lack of a current engine.
void SettingsScreen::OpenUrl(const std::string& url) {
    if (url.empty())
        return;
    if (engine::Engine* engine = engine::Engine::Current())
        engine->application().OpenURL(url);
}

// ---- lifetime --------------------------------------------------------------------------------

void SettingsScreen::CloseSelf() {
    UIScreen::CloseSelf();
}

void SettingsScreen::Dispose() {
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
