#pragma once
// Rich-text sprite tags of ability effects: "<sprite=" + index + ">" into the shared sprite
// sheet, chosen by the effect's type, element, attribute and sign.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Backend/Types/AbilityEffectType.h"
#include "Backend/Types/Genesis.h"
#include "Platform/Json/Enum.h"

namespace gorvane {

// The pictures of the sprite sheet by index.
GORVANE_JSON_ENUM(TextEmojiReference, DexterityUp = 0, HealthUp = 1, FocusUp = 2, PowerUp = 3,
                  SpeedUp = 4, StrengthUp = 5, DexterityDown = 6, HealthDown = 7, FocusDown = 8,
                  PowerDown = 9, SpeedDown = 10, StrengthDown = 11, Scare = 12, BlockAbility = 13,
                  BlockBasicAttack = 14, Dot = 15, Protect = 16, Inflict = 17, Taunt = 18,
                  Regen = 19, HealthBlanck = 20, PowerBlanck = 21, SpeedBlanck = 22,
                  FocusBlank = 23, DexterityBlanck = 24, StrengthBlanck = 25, AllInBattlefield = 26,
                  AlliesInBattlefield = 27, EnemiesInBattleField = 28,
                  AllyAndEnemyInBattleField = 29, SelfAndAllyInBattleField = 30,
                  SelfInBattleField = 31, DurationTime = 32, NoEffect = 33, Cost = 34,
                  DamageBlanck = 35, OnDeath = 36, Ressurect = 37, UpArrowBlanck = 38,
                  UpArrowBlue = 39, DownArrowRed = 40, Damage = 41, Crit = 42, Health = 43,
                  DarkMatterUp = 44, EarthUp = 45, FireUp = 46, IceUp = 47, ToxicUp = 48,
                  WaterUp = 49, DarkMatterDown = 50, EarthDown = 51, FireDown = 52, IceDown = 53,
                  ToxicDown = 54, WaterDown = 55, RemoveDot = 56)

class EmojiToTextController {
public:
    static constexpr std::string_view Prefix = "<sprite=";
    static constexpr std::string_view Sufix = ">";

    // Key text -> sprite index.
    static const std::map<std::string, int, std::less<>>& EmojisReference();

    // The tag of an effect: none ("") for AttributeModifier, Especial and NoEffect and for keys
    // the table does not have; otherwise the key is the attribute index with "Up"/"Down", else
    // the element with "Down" (weakness) or "Up" (strength), else the type's name.
    static std::string GetEmojisReference(AbilityEffectType type, std::optional<Genesis> genesis,
                                          std::optional<int> attributeIndex, bool isNegative);
};

}  // namespace gorvane
