/*
 * Builds the short text for one battle effect in two steps. CreateDamageFeedback first picks the
 * class from the record's effect type, and for some types also from its attribute or genesis. The
 * two Update methods then combine that object's sprite tag with a format string. A null result
 * means there is no object to ask for text, which differs from the no-effect object, whose tag is
 * empty.
 */
#include "Gameplay/Battle/DamageFeedback.h"

#include "Platform/Text/Format.h"

namespace gorvane {

std::string DamageFeedbackBase::UpdateScreenTextWithNumber(float damage, bool isCrit) {
    // Stored before the tag is chosen because DamageFeedbackEspecial picks its tag from the sign
    // of Damage. With -25 it gives the damage tag; read before this line, a new object would still
    // hold 0 and give the heal tag.
    Damage = damage;
    // A critical hit bypasses FeedbackIconText, so the critical tag replaces even the
    // sign-dependent one.
    const std::string tag = isCrit ? std::string(CritImage) : FeedbackIconText();
    return text::Format(TextFormatWithNumber, tag, damage);
}

std::string DamageFeedbackBase::UpdateScreenText() {
    // Uses whatever Damage was last stored, so a DamageFeedbackEspecial that has had no number yet
    // gives the heal tag. An empty tag leaves just the two blanks of the format.
    return text::Format(TextFormat, FeedbackIconText());
}

namespace {

std::unique_ptr<DamageFeedbackBase> AttributeFeedback(int attribute, bool negative) {
    switch (attribute) {
        case 0:
            // One branch is converted to the base pointer explicitly because the two derived
            // unique_ptr types have no common type for the conditional operator.
            return negative ? std::unique_ptr<DamageFeedbackBase>(
                                  std::make_unique<DamageFeedbackAttributeModifierSpeedDeBuff>())
                            : std::make_unique<DamageFeedbackAttributeModifierSpeedBuff>();
        case 1:
            return negative ? std::unique_ptr<DamageFeedbackBase>(
                                  std::make_unique<DamageFeedbackAttributeModifierPowerDeBuff>())
                            : std::make_unique<DamageFeedbackAttributeModifierPowerBuff>();
        case 2:
            return negative
                       ? std::unique_ptr<DamageFeedbackBase>(
                             std::make_unique<DamageFeedbackAttributeModifierDexterityDeBuff>())
                       : std::make_unique<DamageFeedbackAttributeModifierDexterityBuff>();
        case 3:
            return negative ? std::unique_ptr<DamageFeedbackBase>(
                                  std::make_unique<DamageFeedbackAttributeModifierFocusDeBuff>())
                            : std::make_unique<DamageFeedbackAttributeModifierFocusBuff>();
        case 4:
            return negative ? std::unique_ptr<DamageFeedbackBase>(
                                  std::make_unique<DamageFeedbackAttributeModifierStrengthDeBuff>())
                            : std::make_unique<DamageFeedbackAttributeModifierStrengthBuff>();
        case 5:
            return negative ? std::unique_ptr<DamageFeedbackBase>(
                                  std::make_unique<DamageFeedbackAttributeModifierHealthDeBuff>())
                            : std::make_unique<DamageFeedbackAttributeModifierHealthBuff>();
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<DamageFeedbackBase> CreateDamageFeedback(const DamageFeedbackInfosDbo& feedback) {
    using T = AbilityEffectType;
    switch (feedback.Type) {
        case T::AttributeModifier: {
            const int attribute = static_cast<int>(feedback.AttributeIndex);
            // Rejects an index with a fractional part: 2.5 is cut to 2, which differs from 2.5, so
            // no attribute is guessed. Whole numbers outside 0 to 5 pass here and get null from
            // AttributeFeedback.
            if (static_cast<float>(attribute) != feedback.AttributeIndex)
                return nullptr;
            // Only a power below zero selects the debuff class; a power of 0 counts as a buff.
            return AttributeFeedback(attribute, feedback.AttributePower < 0);
        }
        case T::Burn:
            return std::make_unique<DamageFeedbackBurn>();
        case T::DamageReflection:
            return std::make_unique<DamageFeedbackInflict>();
        case T::Paralyze:
            return std::make_unique<DamageFeedbackParalyze>();
        case T::Silence:
            return std::make_unique<DamageFeedbackSilence>();
        case T::Regeneration:
            return std::make_unique<DamageFeedbackRegen>();
        case T::Scare:
            return std::make_unique<DamageFeedbackScare>();
        case T::Protect:
            return std::make_unique<DamageFeedbackProtect>();
        case T::Taunt:
            return std::make_unique<DamageFeedbackTaunt>();
        case T::ConsumeBurn:
            return std::make_unique<DamageFeedbackConsumeBurn>();
        // Only the Toxic genesis has a class here; another genesis gives null, not the no-effect
        // object.
        case T::ElementalWeakness:
            return feedback.AbilityGenesis == Genesis::Toxic
                       ? std::make_unique<DamageFeedbackToxicDebuff>()
                       : nullptr;
        case T::ElementalStrength:
            return feedback.AbilityGenesis == Genesis::Toxic
                       ? std::make_unique<DamageFeedbackToxicBuff>()
                       : nullptr;
        case T::Damage:
            return std::make_unique<DamageFeedbackDamage>();
        case T::InstantHeal:
            return std::make_unique<DamageFeedbackInstantHeal>();
        case T::Especial:
            return std::make_unique<DamageFeedbackEspecial>();
        case T::InvulnerableToEffect:
        case T::Focus:
        case T::Intangible:
        case T::Ressurrect:
        case T::OnDeath:
            return nullptr;
        // Unlisted types share this branch, so callers receive an object with an empty tag instead
        // of null.
        case T::NoEffect:
        default:
            return std::make_unique<DamageFeedbackNoEffect>();
    }
}

}  // namespace gorvane
