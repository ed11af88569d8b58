#pragma once
// The prize wheel screen's scene (its ScreenData: data/ScreenData/Roulette.json):
//   RouletteScreen/{Background, IdleImage/Label, GoodLuck/Label, Reward/{Icon, Prize},
//       Wheel/{Background/Sector<i>, Spinner/{Pieces/Piece<i>/{Icon, Description},
//           Lines/Line<i>}, Pointer},
//       SpinButton/Label, AvailableSpins, Timer/TimeLeft,
//       BuyWindow/{Background, Title, Cards/Offer<id>/{Picture, Title, Cost}, BuyButton/Label,
//           CloseButton},
//       TopBar/{BackButton, HomeButton}, NearSpawnPoints/Point0, FarSpawnPoints/Point0}
// The ticket window is hidden until a spin finds no ticket.
#include <memory>

#include "Audio/AudioData.h"
#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ScreenIntroTextSO;

inline constexpr const char* kRouletteScene = "Roulette";

struct RouletteSceneData {
    std::shared_ptr<ScreenData> home, introDialogueScreen;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<AudioData> spinSound;
    // The wheel's spin: seconds and whole turns per second.
    int spinDuration = 5;
    int rotateSpeed = 2;
};

void BuildRouletteScene(engine::Scene& scene, const RouletteSceneData& data);

}  // namespace gorvane
