/*
 * Builds the missions screen's object tree and hands its parts to MissionScreen, which fills them
 * once it is set up. The cards are not made here: the screen gets their template and two empty
 * parents to put them under.
 */
#include "UI/Missions/MissionsScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Missions/MissionScreen.h"

namespace gorvane {

void BuildMissionsScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<MissionScreen>("MissionScreen");
    engine::GameObject& root = *screen->gameObject();
    scene_parts::Child(root, "Background");
    screen->_uiContainer = engine::GameObject::Create("Content", &root);
    // Hidden until FetchMissionsScreenInfo has refreshed the account, so the empty labels and
    // lists are not seen before then.
    screen->_uiContainer->SetActive(false);
    engine::GameObject& content = *screen->_uiContainer;
    scene_parts::AddLabel(content, "Title", "DAILY MISSIONS");
    screen->_timeToResetMissionsText = scene_parts::AddLabel(content, "TimeToReset");
    screen->_playerMissionCoinText = scene_parts::AddLabel(content, "MissionCoins");
    screen->_closeButton = scene_parts::AddButton(content, "CloseButton", "Close");
    screen->_onGoingMissionsSpawnReference =
        engine::GameObject::Create("OngoingMissions", &content);
    screen->_completeMissionsSpawnReference =
        engine::GameObject::Create("CompletedMissions", &content);
    screen->_completeMissionsSpawnReference->SetActive(false);
    screen->_missionInfoTemplate = MissionInfoTemplate::Template();
}

}  // namespace gorvane
