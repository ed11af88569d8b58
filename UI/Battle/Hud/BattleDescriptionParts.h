#pragma once
// The description panel's monster part (a monster's name, level, genesis icons and current
// attribute values) and its rows of active ability effects.
#include <memory>
#include <string>

#include "Backend/Dbos/AbilityEffectSpecDbo.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"

namespace gorvane {

class GenesisIconShowUI;
class IMonster;

// Shows the sprite of content key `key` in `icon`, released when the icon's object goes; an icon
// that cannot be loaded keeps the previous one.
tasks::Task<void> ShowContentIcon(std::shared_ptr<ui::Image> icon, std::string key);

class MonsterDescriptionHolder : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Image> _monsterImage;
    std::shared_ptr<ui::Label> _monsterName, _monsterLevel;
    std::shared_ptr<GenesisIconShowUI> _genesisIconsToShowUI;
    std::shared_ptr<ui::Label> _healthAttributeValue, _speedAttributeValue, _focusAttributeValue,
        _powerAttributeValue, _accuracyAttributeValue, _strengthAttributeValue;

    // The monster's id as its name, its level, genesis icons and current attribute values
    // (dexterity in the accuracy label).
    void ShowMonster(const IMonster& monster);
};

// One active effect: its icon, its value and the rounds it has left.
struct AbilityEffectMensager {
    float DamageValueText = 0;
    float TurnCountText = 0;
    float Executions = 0;
};

class AbilityEffectDescription {};

class AbilityEffectTemplate : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Label> _damageValueText, _turnCountText;
    std::shared_ptr<ui::Image> _abilityEffectIcon;
    engine::Color32 _abilityEffectPositiveColor{255, 255, 255, 255};
    engine::Color32 _abilityEffectNegativeColor{255, 255, 255, 255};
    engine::Color32 _blanckColor{255, 255, 255, 255};
    engine::Color32 _currentColor{255, 255, 255, 255};

    // Value = the effect's base power, turns = rounds left; the icon comes from the effect's
    // data asset (an attribute modifier without a known attribute has none). Not waited for.
    tasks::Task<void> SetupAbilityEffectTemplate(AbilityEffectSpecDbo effect);
};

}  // namespace gorvane
