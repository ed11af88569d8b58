#pragma once
// The events through which the battle HUD's parts talk: the command panel
// and the target selection, and the command bar's buttons among themselves.
#include <memory>
#include <string>

namespace gorvane {

class IMonster;
class AbilityReferences;
class ItemData;

// Picking on (every monster on the field can be tapped) or off. Raised only
// by the command panel, which locks it.
struct AbilityTargetSelectEnableEvent {
    bool IsEnemyTarget = false;
};

// The monster the player tapped while picking was on. Raised only by the
// target selection, which locks it.
struct SelectTargetMonsterEvent {
    std::string TargetMonsterId;
};

// A tap on a monster on the field (nothing listens yet).
struct BattleDescriptionEvent {
    bool BelongsToLocalPlayer = false;
    std::shared_ptr<IMonster> Monster;
};

// A command-bar button became the selected one. Not locked.
struct IBattleButtonClickEvent {
    std::string IdButton;
};

// The pointer entered (name set) or left (name empty) an ability button.
struct BattleAbilityDescriptionEvent {
    std::string SourceName;
    std::shared_ptr<AbilityReferences> Ability;
};

// The same for an item button.
struct BattleItemDescriptionEvent {
    std::string SourceName;
    std::shared_ptr<ItemData> Item;
};

}  // namespace gorvane
