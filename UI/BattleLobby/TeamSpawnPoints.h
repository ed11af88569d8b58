#pragma once
// The spawn points of a screen that lays the battle team out as figures: "NearSpawnPoints" and
// "FarSpawnPoints" under `root`, three points each in a row at height `y`.
#include <memory>
#include <string>
#include <vector>

#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::scene_parts {

inline void AddTeamSpawnPoints(engine::GameObject& root, float y,
                               std::vector<std::shared_ptr<SpawnPoints>>& nearPoints,
                               std::vector<std::shared_ptr<SpawnPoints>>& farPoints) {
    for (const bool nearSide : {true, false}) {
        auto points =
            engine::GameObject::Create(nearSide ? "NearSpawnPoints" : "FarSpawnPoints", &root)
                ->AddComponent<SpawnPoints>();
        for (int i = 0; i < 3; ++i) {
            auto point =
                engine::GameObject::Create("Point" + std::to_string(i), points->gameObject());
            point->transform().localPosition = {(nearSide ? -5.0f : 5.0f) + 2.0f * i, y, 0};
            points->Points.push_back(point);
        }
        (nearSide ? nearPoints : farPoints).push_back(points);
    }
}

}  // namespace gorvane::scene_parts
