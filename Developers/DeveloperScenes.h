#pragma once
// The developer test scenes: tools with which developers try abilities, colourings and services
// by hand. No game screen opens them; the composition root registers them only in a
// development run (the editor flag), and the front end's `dev-scene <name>` loads one.
#include <string_view>
#include <vector>

#include "Platform/Engine/Scene.h"

namespace gorvane::developers {

struct DeveloperScene {
    const char* name;
    engine::SceneBuilder build;
};

// Every developer scene, by name.
const std::vector<DeveloperScene>& DeveloperScenes();
bool IsDeveloperScene(std::string_view name);
void RegisterDeveloperScenes(engine::SceneManager& scenes);

}  // namespace gorvane::developers
