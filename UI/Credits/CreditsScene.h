#pragma once
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kCreditsScene = "Credits";

class IAPCreditsScreen;
struct CreditsScreenData;

// The card of one offer, tapped to select it: an OfferCard (`Icon`, `Title`, `Price`, `Amount`
// when `withAmount`, `DiscountFlag/Discount`) and a SelectionHandler whose `Highlight` shows while
// it is selected.
engine::Prefab OfferCardTemplate(bool withAmount);

// The credits screen's scene: the card holder, the buy and close buttons, the card template.
std::shared_ptr<IAPCreditsScreen> BuildCreditsScene(engine::Scene& scene,
                                                    std::shared_ptr<CreditsScreenData> data);

}  // namespace gorvane
