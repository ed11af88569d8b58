#pragma once
// The scene of the battle lobby. Root "BattleLobbyScreen" with:
//   "TopBar/UserName", "TopBar/PlayersOnline", "TopBar/HomeButton", "TopBar/BackButton",
//   "TopBar/ModesButton" (the battle-mode picker);
//   "Headline/Outdated", "Headline/Updated", "Headline/Mode" (the battle-mode headline);
//   "TeamCards/Slot<i>" (the slot cards: "SelectedMarker", "StaminaBadge/Stamina");
//   "Profiles/Profile<i>" ("Name", "Photo", "RemoveButton");
//   "MonsterInfo" (the picked monster: "Name", "Level", "Experience", "ExperienceBar", the
//   attributes, "Abilities/Ability<j>");
//   "Options" ("Mode", "LootPot", "RoundsButton", "LootPotButton", "RuthlessOn", "RuthlessOff",
//   "BackToHomeButton"); "FindMatch" ("FindMatchButton", "Introduction", "Searching");
//   "TrainingMatchButton"; the choosers "LootPotPopup" and "RoundsPopup" (hidden until asked);
//   the battle-item slot buttons "ItemSlots/ItemSlot<0-2>" and their equip popup "EquipPopup"
//   (UI/LobbyEquip/LobbyEquipScene.h); the figures' spawn points "NearSpawnPoints" and
//   "FarSpawnPoints".
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ScreenIntroTextSO;

inline constexpr const char* kBattleLobbyScene = "BattleLobby";

struct BattleLobbySceneData {
    std::shared_ptr<ScreenData> home, battle, battleLobby, battleSelect, myMonsters,
        introDialogueScreen;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
};

void BuildBattleLobbyScene(engine::Scene& scene, const BattleLobbySceneData& data);

}  // namespace gorvane
