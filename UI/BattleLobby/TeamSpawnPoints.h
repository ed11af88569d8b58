#pragma once
// Laying the battle team out as figures on a screen: the spawn points ("NearSpawnPoints" and
// "FarSpawnPoints", three points each in a row) and the records to spawn.
#include <memory>
#include <string>
#include <vector>

#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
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

// The records a screen lays out for the team: every slot (empty ones too) when at least one
// slot holds a monster, else none.
inline std::vector<MonsterDbo> TeamToLayOut(const IMonsterPersistence::BattleTeam& team) {
    for (const auto& member : team)
        if (!member.NftId.IsNullOrEmpty())
            return {team.begin(), team.end()};
    return {};
}

}  // namespace gorvane::scene_parts
