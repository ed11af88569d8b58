#pragma once
// The inventory screen's scene (its ScreenData: data/ScreenData/MyInventory.json):
//   InventoryScreen/{Background,
//       Header/{MonsterName, MonsterId, PreviousMonster, NextMonster},
//       Filters/{All, Bundles, Crates, Skins, Resources, Ingredients, Miscellaneous},
//       Grid/<a cell per item, named by its item id; EmptyCell for padding>,
//       EquipSlots/{Slot1, Slot2, Slot3}/{Item, Icon, LockIcon, LevelToUnlock,
//       QuantityBadge/Value}, DetailPanel/{TypeIcon, Icon, FragmentMask/DeactivatedIcon, Name,
//       Description, Quantity,
//           StatSection/StatCard/{Icon, Value}, ConfirmButton/Label, RedirectButton/Label,
//           Amount/{Decrease, Field, Increase}},
//       UnselectButton, BackButton, HomeButton, LoadingShade,
//       ReceivedPopup/{Text, Grid, ConfirmButton, CloseButton},
//       MonsterCamera/View, NearSpawnPoints/Point0, FarSpawnPoints/Point0}
#include <memory>

#include <string>

#include "Audio/AudioData.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ItemInfoPanelManager;
class ItemsCardsViewerController;
class ScreenIntroTextSO;

inline constexpr const char* kInventoryScene = "MyInventory";

// The screens the inventory leads to; any may be unset.
struct InventorySceneData {
    std::shared_ptr<ScreenData> home, lobby, overview, editDna, monsterOverview, sideMenu, carousel,
        introDialogueScreen;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<AudioData> normalRarity, veryRare, uniqueRarity;
};

void BuildInventoryScene(engine::Scene& scene, const InventorySceneData& data);

// The item detail panel under `parent` ("DetailPanel", laid out as above); its redirect button
// leads to the screens of `data` (lobby, overview, editDna, monsterOverview).
std::shared_ptr<ItemInfoPanelManager> AddItemDetailPanel(engine::GameObject& parent,
                                                         const InventorySceneData& data);
// An item grid whose cells go under its own object `name`.
std::shared_ptr<ItemsCardsViewerController> AddItemGrid(engine::GameObject& parent,
                                                        std::string name);

}  // namespace gorvane
