#pragma once
// The store's scenes (ScreenData: data/ScreenData/Marketplace.json and StorePopUp.json):
//   MarketplaceScreen/{Background, TopBar/{BackButton, HomeButton},
//       Wallet/{GVT, NRG, Credits}, FeaturedBundle/<the bundle card>, Filters/<tabs, filters,
//       search>, Items/Grid/Content/<a slot per entry, named by its item id>,
//       Events/<the event store>, BuyItemPopover, NearSpawnPoints, FarSpawnPoints}
//   StorePopUpScreen/{Panel/{Background, CloseButton, Rows/Viewport/Content/Row0..Row9/
//       {Icon, Amount, Name, Description}, Price, BuyButton}}
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ScreenIntroTextSO;

inline constexpr const char* kMarketplaceScene = "Marketplace";
inline constexpr const char* kStorePopUpScene = "StorePopUp";

struct MarketplaceSceneData {
    std::shared_ptr<ScreenData> home, popup, introDialogueScreen, credits;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
};

void BuildMarketplaceScene(engine::Scene& scene, const MarketplaceSceneData& data);
void BuildStorePopUpScene(engine::Scene& scene);

}  // namespace gorvane
