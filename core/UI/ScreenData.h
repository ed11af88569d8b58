#pragma once
// The designer-made descriptor of one screen: the scene that holds it and the
// remote-content labels it uses.
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"

namespace gorvane {

class ScreenData : public engine::DataAsset {
public:
    // The scene that holds the screen; loaded and found by this name.
    std::string _sceneName;
    // Labels of the remote content the screen uses.
    std::vector<std::string> _sceneAssets;

    const std::string& SceneName() const { return _sceneName; }
    const std::vector<std::string>& SceneAssets() const { return _sceneAssets; }
};

}  // namespace gorvane
