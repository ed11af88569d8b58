#pragma once
// The named points of a monster (offsets in the monster's local space) and of the screen (world
// positions, used for ScreenCenter), as a designer set them. Data asset
// data/CastOriginData/<Name>.json:
//   {"_monsterCastOrigins": [{"originType": 2, "originPosition": [0, 0.5, 0]}, ...],
//    "_screenCastOrigins": [{"originType": 4, "originPosition": [0, 0, 0]}]}
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "Gameplay/VFX/MonsterAbility.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"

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

    // Designer tools (the battle never calls them): a mock-up monster made from
    // `_monsterTemplate` with one marker showing `_icon` per monster cast origin.
    engine::Prefab _monsterTemplate;
    std::shared_ptr<engine::Sprite> _icon;

    void CreateMonsterCastOrigin();
    // Puts every marker back at its origin's offset; a marker whose origin is gone goes.
    void ResetMonsterCastOrigin();
    // The first monster cast origin of `castType` takes the new offset.
    void UpdateMonsterCastPosition(VfxOriginType castType, engine::Vector3 position);
    void DeleteMonsterCastOrigin();

    const std::shared_ptr<engine::GameObject>& MockupMonster() const { return _mockupMonster; }
    const std::map<VfxOriginType, std::shared_ptr<engine::GameObject>>& CastPositionMarkers()
        const {
        return _castPositionMarkers;
    }

private:
    std::shared_ptr<engine::GameObject> _mockupMonster;
    std::map<VfxOriginType, std::shared_ptr<engine::GameObject>> _castPositionMarkers;
};

}  // namespace gorvane
