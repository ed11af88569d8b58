#pragma once
// The named points of a monster (offsets in the monster's local space) and of the screen (world
// positions, used for ScreenCenter), as a designer set them. Data asset
// data/CastOriginData/<Name>.json:
//   {"_monsterCastOrigins": [{"originType": 2, "originPosition": [0, 0.5, 0]}, ...],
//    "_screenCastOrigins": [{"originType": 4, "originPosition": [0, 0, 0]}]}
#include <memory>
#include <string_view>
#include <vector>

#include "Gameplay/VFX/MonsterAbility.h"
#include "Platform/Engine/Assets.h"

namespace gorvane {

struct CastOrigin {
    VfxOriginType originType = VfxOriginType::DefaultOrMonsterFeet;
    engine::Vector3 originPosition;
};

class CastOriginData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "CastOriginData";

    std::vector<CastOrigin> _monsterCastOrigins;
    std::vector<CastOrigin> _screenCastOrigins;

    // Maps built from the lists on every access. Throws VfxConfigurationError when a list
    // names one origin type twice.
    CastOriginMap MonsterCastOriginsDictionary() const {
        return GetCastOriginsDictionary(_monsterCastOrigins);
    }
    CastOriginMap ScreenCastOriginsDictionary() const {
        return GetCastOriginsDictionary(_screenCastOrigins);
    }
    static CastOriginMap GetCastOriginsDictionary(const std::vector<CastOrigin>& list);

    // The asset of that name (none, logged, when it is missing or not valid).
    static std::shared_ptr<CastOriginData> Load(std::string_view name);
};

}  // namespace gorvane
