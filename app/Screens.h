#pragma once
// The screen table: every scene of the client, one row each (app/Screens.cpp).
//
// A row names the scene, the screen descriptor that opens it (data/ScreenData/<name>.json,
// whose "_sceneName" is the row's scene) and the builder that makes it. The table is the one
// place a screen is registered: RegisterScenes registers every row, and the screen table test
// checks that every descriptor in data/ScreenData belongs to exactly one row and names its scene.
#include <string_view>
#include <vector>

#include "Platform/Engine/Scene.h"

namespace gorvane::app {

struct ScreenEntry {
    // The scene's name.
    std::string_view scene;
    // The descriptor that opens it; null for a scene no screen opens (the first scene).
    const char* screenData;
    engine::SceneBuilder build;
};

// Every scene of the client.
const std::vector<ScreenEntry>& Screens();

// Registers every row of Screens() by its scene's name.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace gorvane::app
