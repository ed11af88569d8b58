#pragma once
// The pregame screen's scene (its ScreenData: data/ScreenData/Pregame.json):
//   PregameScreen/{Background, TipsContainer/{Title, Description, NextTipButton/Label},
//                  LoadingInfoText, LoadingBarContainer/{LoadingBar, LoadingText},
//                  HomeButton/Label (hidden until the pregame work is done)}
//   MonsterPersistence (the roster; kept across scene loads once it is set up)
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kPregameScene = "Pregame";

// The screen's editor data.
struct PregameSceneData {
    // The remote-content labels to download.
    std::vector<std::string> downloadLabels;
    std::shared_ptr<ScreenData> homeScreenData;
    std::shared_ptr<AudioData> backgroundAudioData;
};

void BuildPregameScene(engine::Scene& scene, const PregameSceneData& data);

}  // namespace gorvane
