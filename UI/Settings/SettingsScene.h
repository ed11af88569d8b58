#pragma once
// The settings popup's scene (its ScreenData: data/ScreenData/Settings.json):
//   SettingsScreen/{Background, Panel/{
//       VibrationRow/VibrationToggle/{On, Off}, NotificationToggle/{On, Off},
//       AudioSlider, MusicSlider, UISlider, VFXSlider, TextureQuality,
//       ResolutionRow/ResolutionDropdown (hidden), WalletWindow,
//       CloseButton, LogoutButton, DeleteAccountButton, RedeemButton, EditProfileButton,
//       TutorialButton, RateAppButton, WebSiteButton, YoutubeButton, DiscordButton,
//       InstagramButton, FacebookButton, TwitterButton (each with a Label)}}
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kSettingsScene = "Settings";

struct SettingsSceneData {
    std::shared_ptr<ScreenData> authenticationScreen;
    std::shared_ptr<ScreenData> redeemCodeScreen;
};

void BuildSettingsScene(engine::Scene& scene, const SettingsSceneData& data);

}  // namespace gorvane
