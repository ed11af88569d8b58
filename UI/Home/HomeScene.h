#pragma once
// The scenes of the home screen and of its two popups.
//
// Home: root "HomeScreen" with the top bar "TopBar" (the avatar area "TopBar/UserContainer" with
// "Avatar", "Placeholder" and "UserName", and "TopBar/Rank"), the feature buttons
// "Buttons/<Name>Button" and the top-bar buttons "TopBar/NotificationButton",
// "TopBar/SettingsButton" and "TopBar/MissionsButton", and the monster's spawn points
// "NearSpawnPoints/Point0" and "FarSpawnPoints/Point0".
//
// Trainer-name popup: root "ChangeDisplayNameScreen" with "Title", "NameInput", "NameTags",
// "ResponseText", "ConfirmButton" and "CloseButton". Change-log popup: root "ChangeLogsScreen"
// with "Version", "Content" (markdown) and "CloseButton".
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ScreenIntroTextSO;

struct HomeScenes {
    // The name by which the my-monsters screen recognises that home opened it.
    static constexpr const char* Home = "HomeScene";
    static constexpr const char* ChangeDisplayName = "ChangeDisplayName";
    static constexpr const char* ChangeLogs = "ChangeLogs";
};

// The editor data of the home scene: the descriptors of the screens its buttons open (a
// descriptor whose scene is not registered makes its button show "not available"), its own
// descriptor, and its intro dialogue.
struct HomeSceneData {
    std::shared_ptr<ScreenData> editDna, battleLobby, myTeams, marketplace, inventory, myMonsters,
        leaderboard, chat, casino, monsterGenerator, missions, notifications, settings, profile,
        changeDisplayName;
    std::shared_ptr<ScreenData> home;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<ScreenData> introDialogueScreen;
};

void BuildHomeScene(engine::Scene& scene, const HomeSceneData& data);
void BuildChangeDisplayNameScene(engine::Scene& scene);
void BuildChangeLogsScene(engine::Scene& scene);

}  // namespace gorvane
