/*
 * Turns an ability effect into a rich-text sprite tag in three steps: it builds a text key from
 * the effect, looks the key up in a fixed table and wraps the number found in the tag's prefix and
 * suffix. The table is the only state and does not change once built.
 */
#include "Gameplay/Abilities/EmojiToTextController.h"

namespace gorvane {

const std::map<std::string, int, std::less<>>& EmojiToTextController::EmojisReference() {
    using R = TextEmojiReference;
    // The lambda runs once, on the first call, and later calls share the finished map. std::less<>
    // allows lookups by other string types without building a std::string.
    static const std::map<std::string, int, std::less<>> table = [] {
        const std::pair<const char*, R> rows[] = {
            {"0Up", R::SpeedUp},
            {"0Down", R::SpeedDown},
            {"1Up", R::PowerUp},
            {"1Down", R::PowerDown},
            {"2Up", R::DexterityUp},
            {"2Down", R::DexterityDown},
            {"3Up", R::FocusUp},
            {"3Down", R::FocusDown},
            {"4Up", R::StrengthUp},
            {"4Down", R::StrengthDown},
            {"5Up", R::HealthUp},
            {"5Down", R::HealthDown},
            {"Scare", R::Scare},
            {"Burn", R::Dot},
            {"DamageReflection", R::Inflict},
            {"Paralyze", R::BlockBasicAttack},
            {"Silence", R::BlockAbility},
            {"Regeneration", R::Regen},
            {"Protect", R::Protect},
            {"Taunt", R::Taunt},
            {"ConsumeBurn", R::RemoveDot},
            {"Damage", R::DamageBlanck},
            {"InstantHeal", R::Health},
            {"FireUp", R::FireUp},
            {"FireDown", R::FireDown},
            {"WaterUp", R::WaterUp},
            {"WaterDown", R::WaterDown},
            {"ToxicUp", R::ToxicUp},
            {"ToxicDown", R::ToxicDown},
            {"EarthUp", R::EarthUp},
            {"EarthDown", R::EarthDown},
            {"IceUp", R::IceUp},
            {"IceDown", R::IceDown},
            {"DarkMatterUp", R::DarkMatterUp},
            {"DarkMatterDown", R::DarkMatterDown},
        };
        std::map<std::string, int, std::less<>> built;
        // emplace keeps the first of two equal keys, so a repeated row would be dropped silently.
        for (const auto& [key, sprite] : rows)
            built.emplace(key, static_cast<int>(sprite));
        return built;
    }();
    return table;
}

std::string EmojiToTextController::GetEmojisReference(AbilityEffectType type,
                                                      std::optional<Genesis> genesis,
                                                      std::optional<int> attributeIndex,
                                                      bool isNegative) {
    if (type == AbilityEffectType::AttributeModifier || type == AbilityEffectType::Especial ||
        type == AbilityEffectType::NoEffect)
        return {};
    std::string key;
    // An attribute index takes precedence over the type: index 1 with isNegative set gives
    // "1Down", which is PowerDown, number 9, and so "<sprite=9>".
    if (attributeIndex) {
        key = std::to_string(*attributeIndex) + (isNegative ? "Down" : "Up");
    } else if (type == AbilityEffectType::ElementalWeakness ||
               type == AbilityEffectType::ElementalStrength) {
        const std::string element(genesis ? json::EnumName(*genesis) : std::string_view{});
        // A weakness to Fire gives "FireDown" and "<sprite=52>". With no element the key is just
        // "Down" or "Up", which the table lacks.
        key = element + (type == AbilityEffectType::ElementalWeakness ? "Down" : "Up");
    } else {
        // Here the type's own name is the key: "Burn" maps to Dot, number 15, and gives
        // "<sprite=15>".
        key = std::string(json::EnumName(type));
    }
    const auto& table = EmojisReference();
    auto found = table.find(key);
    // Effects without a picture (Focus, Intangible, an element without one genesis) show none.
    if (found == table.end())
        return {};
    return std::string(Prefix) + std::to_string(found->second) + std::string(Sufix);
}

}  // namespace gorvane
