#pragma once
// What a player sees of one ability and what the battle plays: the catalogue record, its two
// icons, its effect description and its description texts with inline effect sprites. Owned by
// the ability service's cache. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "Backend/Dbos/AbilityDbo.h"
#include "Gameplay/VFX/VfxCoreData.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class AbilityReferences : public std::enable_shared_from_this<AbilityReferences> {
public:
    static constexpr std::string_view AbilityIconsWithTurnsText = "{0} {1} Per {2}";
    static constexpr std::string_view AbilityIconsText = "{0} {1} {2}";
    static constexpr std::string_view Turns = " Turns";
    static constexpr std::string_view Turn = " Turn";
    static constexpr std::string_view AbilityGeneralScalingText =
        " With <color=#D3D3D3>{0} base damage</color> and <color=#D3D3D3>{1} power "
        "scaling</color>";
    static constexpr std::string_view EffectOverTurnsText = " {0}";
    static constexpr std::string_view Empty = "";
    static constexpr std::string_view Space = "  ";
    static constexpr std::string_view Healing = "Healing";
    static constexpr std::string_view Damage = "Damage";
    static constexpr std::string_view IconPrefix = "IC_";
    static constexpr std::string_view NormalIconSuffix = "_01a";
    static constexpr std::string_view DisableIconSuffix = "_01b";

    explicit AbilityReferences(AbilityDbo abilityDbo);

    const AbilityDbo& GetAbilityDbo() const { return _abilityDbo; }
    const std::shared_ptr<VfxCoreData>& VfxReference() const { return _vfxReference; }
    const std::shared_ptr<engine::Sprite>& NormalIconReference() const {
        return _normalIconReference;
    }
    const std::shared_ptr<engine::Sprite>& DeactivatedIconReference() const {
        return _deactivatedIconReference;
    }
    const std::string& AbilityDescription() const { return _abilityDescription; }
    const std::string& InventoryDescription() const { return _inventoryDescription; }
    const std::string& BattleDescription() const { return _battleDescription; }

    // The content keys: G + "/IC_" + I + "_01a.png", "_01b.png" and G + "/" + I + ".asset",
    // with G the first element's name and I the id with its first character upper-cased.
    // Throws std::invalid_argument for an ability without elements or id.
    std::string NormalIconKey() const;
    std::string DeactivatedIconKey() const;
    std::string VfxKey() const;

    // Loads the normal icon, then the deactivated icon, then the effect description. Absent
    // keys leave their field empty; a located key that loads nothing is logged; a failed load
    // fails the call.
    tasks::Task<void> LoadAssets();

    // The in-battle description for a monster of that power (kept in BattleDescription).
    std::string GetBattleDescription(float monsterPower);
    std::string GetFormattedEffect(const DamageFeedbackInfos& effect) const;
    std::string GetFinalText(const DamageFeedbackInfos& effect, const std::string& valueText) const;
    // Throws std::invalid_argument("input cannot be empty") for an empty text.
    static std::string FirstCharToUpper(std::string_view input);

    // Store the loaded assets (LoadAssets does this).
    void SetIconsReference(std::shared_ptr<engine::Sprite> normal,
                           std::shared_ptr<engine::Sprite> deactivated) {
        _normalIconReference = std::move(normal);
        _deactivatedIconReference = std::move(deactivated);
    }
    void SetVfxReference(std::shared_ptr<VfxCoreData> vfx) { _vfxReference = std::move(vfx); }

    void SetDescription() { _abilityDescription = _abilityDbo.Description.Str(); }
    void SetInventoryDescription();

private:
    std::string KeyStem() const;

    AbilityDbo _abilityDbo;
    std::shared_ptr<VfxCoreData> _vfxReference;
    std::shared_ptr<engine::Sprite> _normalIconReference;
    std::shared_ptr<engine::Sprite> _deactivatedIconReference;
    std::string _abilityDescription;
    std::string _battleDescription;
    std::string _inventoryDescription;
};

}  // namespace gorvane
