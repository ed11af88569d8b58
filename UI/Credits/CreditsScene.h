#pragma once
#include <memory>

#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kCreditsScene = "Credits";

class IAPCreditsScreen;
struct CreditsScreenData;

// The credits screen's scene: the card holder, the buy and close buttons, the card template.
std::shared_ptr<IAPCreditsScreen> BuildCreditsScene(engine::Scene& scene,
                                                    std::shared_ptr<CreditsScreenData> data);

}  // namespace gorvane
