/*
 * Keeps one table of scene names and builders. Both the name check and the registration walk it,
 * so a scene added there is known to both.
 */
#include "Developers/DeveloperScenes.h"

#include "Developers/Mockup/VFXTestingScene.h"
#include "Developers/Prototypes/PrototypeScenes.h"
#include "Developers/TestScripts/TestScriptsScenes.h"

namespace gorvane::developers {

const std::vector<DeveloperScene>& DeveloperScenes() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<DeveloperScene> scenes{
        {mockup::kVFXTestingScene, mockup::BuildVFXTestingScene},
        {kServiceTestScriptsScene, BuildServiceTestScriptsScene},
        {kPictureTestScene, BuildPictureTestScene},
        {kBattleDebugMenuScene, BuildBattleDebugMenuScene},
        {prototypes::kGradientPrototypesScene, prototypes::BuildGradientPrototypesScene},
        {prototypes::kMonsterColorDownloadScene, prototypes::BuildMonsterColorDownloadScene},
        {prototypes::kSkinPrototypeScene, prototypes::BuildSkinPrototypeScene},
    };
    return scenes;
}

bool IsDeveloperScene(std::string_view name) {
    // The name is a string_view, so == compares characters, not pointers, and upper and lower case
    // differ.
    for (const auto& scene : DeveloperScenes())
        if (name == scene.name)
            return true;
    return false;
}

void RegisterDeveloperScenes(engine::SceneManager& scenes) {
    for (const auto& scene : DeveloperScenes())
        scenes.Register(scene.name, scene.build);
}

}  // namespace gorvane::developers
