#pragma once
// Spawn positions of a screen and the spawn settings asset.
#include <array>
#include <memory>
#include <vector>

#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane {

class SpawnPoints : public engine::Component {
public:
    // Their world positions are the spawn positions, in order.
    std::vector<std::shared_ptr<engine::GameObject>> Points;
    std::array<bool, 3> Lives{};
};

class MonsterSpawnSystemSettings : public engine::DataAsset {
public:
    std::vector<int> NearSortingOrder;
    std::vector<int> FarSortingOrder;
    content::AssetReference MonsterTemplateReference{"MonsterTemplate"};
    engine::Vector3 NearMonsterScale = engine::Vector3::One();
    engine::Vector3 FarMonsterScale = engine::Vector3::One();
};

}  // namespace gorvane
