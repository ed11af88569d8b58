/*
 * Lets a designer edit a monster's cast origins by moving markers on a mock-up.
 * CreateMonsterCastOrigin instantiates the mock-up and gives it one child marker per listed
 * origin. Each marker can write its position back through UpdateMonsterCastPosition, while
 * ResetMonsterCastOrigin copies the other way, from the list to the markers. The asset owns the
 * mock-up and the marker map until DeleteMonsterCastOrigin drops both.
 */
#include "Gameplay/VFX/CastOriginTools.h"

#include <fmt/format.h>

#include <random>
#include <string>

#include "Gameplay/VFX/CastOriginData.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane {
namespace {

// The g format drops trailing zeros, so {0, 0.5, 0} prints as (0, 0.5, 0).
std::string PositionText(engine::Vector3 p) {
    return fmt::format("({:g}, {:g}, {:g})", p.x, p.y, p.z);
}

}  // namespace

void MockupUpdateCastOrigin::Setup(std::shared_ptr<CastOriginData> castOriginData,
                                   VfxOriginType originType) {
    // Held weakly: the asset keeps its markers in a map, and a strong link back would keep both
    // alive forever.
    _castOriginData = castOriginData;
    _vfxOriginType = originType;
}

void MockupUpdateCastOrigin::UpdateCastOriginPosition() {
    // Does nothing once the asset is gone. The local position is the offset itself, because the
    // marker is a direct child of the mock-up.
    if (auto data = _castOriginData.lock())
        data->UpdateMonsterCastPosition(_vfxOriginType, transform().localPosition);
}

void CastOriginData::CreateMonsterCastOrigin() {
    // A held pointer can outlive the object's destruction, so both are checked. A live mock-up is
    // shown again rather than rebuilt, which keeps its moved markers.
    if (_mockupMonster && !_mockupMonster->IsDestroyed()) {
        log::Info("Delete the Mockup monster before create another");
        _mockupMonster->SetActive(true);
        return;
    }
    _mockupMonster = engine::Instantiate(_monsterTemplate, engine::Vector3{0, 0, 0});
    // Cleared before the null check, so a failed instantiation leaves no markers of an earlier
    // mock-up.
    _castPositionMarkers.clear();
    if (!_mockupMonster)
        return;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    // Needs the asset to be owned by a shared_ptr, as one from Load is; otherwise shared_from_this
    // throws.
    auto self = std::static_pointer_cast<CastOriginData>(shared_from_this());
    for (const CastOrigin& origin : _monsterCastOrigins) {
        const std::string name(json::EnumName(origin.originType));
        auto marker = engine::GameObject::Create(name, _mockupMonster.get());
        auto renderer = marker->AddComponent<render2d::SpriteRenderer>();
        renderer->SetSprite(_icon);
        renderer->SetColor({channel(random), channel(random), channel(random), 1});
        renderer->SetSortingOrder(100);
        marker->AddComponent<MockupUpdateCastOrigin>()->Setup(self, origin.originType);
        marker->transform().localPosition = origin.originPosition;
        marker->transform().localScale = {0.7f, 0.7f, 0.7f};
        // For a repeated type the map keeps the first marker and the later one is reported.
        if (!_castPositionMarkers.emplace(origin.originType, marker).second)
            log::Info("Mockup Monster - Already created [{}], please remove repetitive cast", name);
    }
    log::Info("Mockup Monster - Created with [{}] position cast origin",
              _castPositionMarkers.size());
}

void CastOriginData::ResetMonsterCastOrigin() {
    if (!_castPositionMarkers.empty() && !_monsterCastOrigins.empty()) {
        for (auto it = _castPositionMarkers.begin(); it != _castPositionMarkers.end();) {
            const CastOrigin* origin = nullptr;
            for (const CastOrigin& candidate : _monsterCastOrigins)
                if (candidate.originType == it->first) {
                    origin = &candidate;
                    break;
                }
            if (origin) {
                it->second->transform().localPosition = origin->originPosition;
                ++it;
                continue;
            }
            // Logged before the destruction, while the marker's position can still be read.
            log::Info("Not exist anymore {} position {}", json::EnumName(it->first),
                      PositionText(it->second->transform().position()));
            engine::GameObject::Destroy(it->second);
            // erase returns the next entry, so this path must not advance the iterator again.
            it = _castPositionMarkers.erase(it);
        }
    }
    log::Info("Mockup Monster - Reseted");
}

void CastOriginData::UpdateMonsterCastPosition(VfxOriginType castType, engine::Vector3 position) {
    log::Info("Mockup Monster - Update [{}] new position {}", json::EnumName(castType),
              PositionText(position));
    // Stops at the first match; a type that is not listed changes nothing.
    for (CastOrigin& origin : _monsterCastOrigins)
        if (origin.originType == castType) {
            origin.originPosition = position;
            return;
        }
}

void CastOriginData::DeleteMonsterCastOrigin() {
    if (!_mockupMonster || _mockupMonster->IsDestroyed())
        return;
    log::Info("Mockup Monster - Deleted");
    engine::GameObject::Destroy(_mockupMonster);
    // Dropping the pointer and the markers lets the next CreateMonsterCastOrigin start afresh.
    _mockupMonster.reset();
    _castPositionMarkers.clear();
}

}  // namespace gorvane
