#pragma once
// Designer tools for placing a monster's cast origins: a mock-up monster with one marker per
// origin (CastOriginData::CreateMonsterCastOrigin), markers that write their position back to the
// asset (MockupUpdateCastOrigin), and the mock-up's named body points (MonsterCastSpots). The
// battle never uses them.
#include <memory>

#include "Gameplay/VFX/VfxTypes.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane {

class CastOriginData;

// The mock-up monster's body points.
class MonsterCastSpots : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<engine::GameObject> _bodyCenterTransform, _frontBodyCenterTransform,
        _overHeadTransform;

    const std::shared_ptr<engine::GameObject>& BodyCenterTransform() const {
        return _bodyCenterTransform;
    }
    const std::shared_ptr<engine::GameObject>& FrontBodyCenterTransform() const {
        return _frontBodyCenterTransform;
    }
    const std::shared_ptr<engine::GameObject>& OverHeadTransform() const {
        return _overHeadTransform;
    }
};

// One origin's marker under the mock-up monster.
class MockupUpdateCastOrigin : public engine::Component {
public:
    void Setup(std::shared_ptr<CastOriginData> castOriginData, VfxOriginType originType);
    // Writes the marker's local position into the asset as its origin's offset.
    void UpdateCastOriginPosition();

    VfxOriginType OriginType() const { return _vfxOriginType; }

private:
    std::weak_ptr<CastOriginData> _castOriginData;
    VfxOriginType _vfxOriginType = VfxOriginType::DefaultOrMonsterFeet;
};

}  // namespace gorvane
