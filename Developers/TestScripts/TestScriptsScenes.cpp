/*
 * Builds three developer scenes in code. Each builder makes a canvas root, hangs components and
 * child objects under it, and assigns the references that those components expect to have been set
 * in an editor. Objects that a component refers to are made before the assignment, so the order
 * within a builder matters. The builders share no state, and what happens afterwards is driven by
 * the components and by the button listener registered here.
 */
#include "Developers/TestScripts/TestScriptsScenes.h"

#include "Developers/Common/DeveloperSceneParts.h"
#include "Developers/Common/DeveloperToolSettings.h"
#include "Developers/Debug/DebugPanel.h"
#include "Developers/TestScripts/BattleDebugHudManager.h"
#include "Developers/TestScripts/ServiceTestScripts.h"
#include "Platform/Log/Log.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Missions/MissionInfoTemplate.h"

namespace gorvane {
namespace {

// A named stand-in of an effect template (an empty object under its name).
engine::Prefab MarkerTemplate(std::string name) {
    return {std::move(name), [](engine::GameObject&) {}};
}

}  // namespace

void BuildServiceTestScriptsScene(engine::Scene&) {
    auto root = developers::CanvasRoot("ServiceTestScripts");
    root->AddComponent<SetBattleTeamTest>();
    root->AddComponent<DisconnectTest>();

    auto pulse = scene_parts::Child(*root, "Pulse");
    // The tween gets a child of its own to scale; using the root instead would scale the buttons
    // along with it.
    auto scale = root->AddComponent<ScaleTweenTestScript>();
    scale->_buttonHolder = pulse;

    auto tester = root->AddComponent<UI_Animation_Tester>();
    tester->_missionTemplate = MissionInfoTemplate::Template();
    tester->_missionCardTestButton =
        scene_parts::AddButton(*root, "AddMissionCard", "Add mission card");
    tester->_missionContainer = engine::GameObject::Create("Missions", root.get());

    auto spot = engine::GameObject::Create("MonsterSpot", root.get());
    spot->transform().localPosition = {-3, -1, 0};
    auto spawner = root->AddComponent<BattleMockManager>();
    // A raw pointer that keeps nothing alive, so the spot is placed under the same root as the
    // spawner that reads it.
    spawner->mon1 = &spot->transform();
    // The index grows before it is used: the first three clicks spawn Missile1, Missile2 and
    // Missile3, and the fourth asks for index 4 of 4 and throws.
    for (const char* name : {"Missile0", "Missile1", "Missile2", "Missile3"})
        spawner->vfxs.push_back(MarkerTemplate(name));
    // The listener holds no ownership of the spawner. The lock can still succeed while something
    // else holds a destroyed component, hence the second test.
    std::weak_ptr<BattleMockManager> weak = spawner;
    auto missile = scene_parts::AddButton(*root, "CallMissile", "Call missile");
    missile->Hold(missile->onClick.AddListener([weak] {
        auto manager = weak.lock();
        if (!manager || manager->IsDestroyed())
            return;
        try {
            manager->CallMissile();
        } catch (const std::out_of_range&) {
            log::Error("BattleMockManager: no effect template after the last one");
        }
    }));
}

void BuildPictureTestScene(engine::Scene&) {
    auto root = developers::CanvasRoot("PictureTest");
    const DeveloperToolSettings settings = DeveloperToolSettings::Load();
    auto test = root->AddComponent<ImageWebRequestTest>();
    test->_contentId = settings.ipfsContentId;
    test->BaseUrl = settings.ipfsGatewayBaseUrl;
    // The image is looked up, not added, so this relies on the child already carrying one; the raw
    // picture below adds its own.
    test->_yourImage = scene_parts::Child(*root, "Picture")->GetComponent<ui::Image>();
    test->_yourRawImage =
        engine::GameObject::Create("RawPicture", root.get())->AddComponent<ui::RawImage>();
}

void BuildBattleDebugMenuScene(engine::Scene&) {
    auto root = developers::CanvasRoot("BattleDebugMenu");
    auto panel = engine::GameObject::Create("DebugPanel", root.get())
                     ->AddComponent<debugpanel::DebugPanel>();
    auto overlay = engine::GameObject::Create("MatchDebug", root.get());
    auto text = scene_parts::AddLabel(*overlay, "Message");
    overlay->SetActive(false);
    auto graph = engine::GameObject::Create("FrameRateGraph", root.get());
    auto fps = graph->AddComponent<debugpanel::FrameRateGraph>();
    fps->_label = scene_parts::AddLabel(*graph, "Label");
    graph->SetActive(false);

    // Created last because it takes references to the panel, the overlay, its text and the graph.
    auto hud = engine::GameObject::Create("BattleDebugHud", root.get())
                   ->AddComponent<BattleDebugHudManager>();
    hud->_debugCanvas = overlay;
    hud->_debugText = text;
    hud->_debugUiRoot = panel;
    hud->_fpsGraphCanvas = graph;
    // This scene keeps the menu, which the shipped component removes before its first frame.
    hud->_destroyOnStart = false;
}

}  // namespace gorvane
