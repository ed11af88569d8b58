#pragma once
// The short rich texts that float above a monster for one visible effect of a resolved action:
// the effect's inline sprite tag, optionally followed by the number. One class per effect kind
// carries the tag; the base builds the text. A critical hit shows the critical tag instead.
#include <memory>
#include <string>
#include <string_view>

#include "Backend/Dbos/DamageFeedbackInfosDbo.h"

namespace gorvane {

class DamageFeedbackBase {
public:
    static constexpr std::string_view TextFormatWithNumber = " {0} {1}";
    static constexpr std::string_view TextFormat = " {0} ";
    static constexpr std::string_view CritImage = "<sprite=42>";

    virtual ~DamageFeedbackBase() = default;

    // The effect's sprite tag.
    virtual std::string FeedbackIconText() const { return {}; }
    // Keeps `damage`, then the tag (the critical one when `isCrit`) and the number in its
    // shortest form (" <sprite=41> -25").
    virtual std::string UpdateScreenTextWithNumber(float damage, bool isCrit);
    // The tag alone with a blank on each side.
    virtual std::string UpdateScreenText();

    float Damage = 0;
};

// The class for one feedback line, or none for effects that show no text.
std::unique_ptr<DamageFeedbackBase> CreateDamageFeedback(const DamageFeedbackInfosDbo& feedback);

#define GORVANE_DAMAGE_FEEDBACK(Name, Tag)                            \
    class Name : public DamageFeedbackBase {                          \
    public:                                                           \
        std::string FeedbackIconText() const override { return Tag; } \
    };

GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierSpeedBuff, "<sprite=4>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierSpeedDeBuff, "<sprite=10>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierPowerBuff, "<sprite=3>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierPowerDeBuff, "<sprite=9>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierDexterityBuff, "<sprite=0>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierDexterityDeBuff, "<sprite=6>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierFocusBuff, "<sprite=2>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierFocusDeBuff, "<sprite=8>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierStrengthBuff, "<sprite=5>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierStrengthDeBuff, "<sprite=11>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierHealthBuff, "<sprite=1>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackAttributeModifierHealthDeBuff, "<sprite=7>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackBurn, "<sprite=15>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackInflict, "<sprite=17>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackParalyze, "<sprite=14>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackSilence, "<sprite=13>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackRegen, "<sprite=19>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackScare, "<sprite=12>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackProtect, "<sprite=16>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackTaunt, "<sprite=18>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackConsumeBurn, "<sprite=56>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackToxicDebuff, "<sprite=54>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackToxicBuff, "<sprite=48>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackDamage, "<sprite=41>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackInstantHeal, "<sprite=43>")
GORVANE_DAMAGE_FEEDBACK(DamageFeedbackNoEffect, "")

#undef GORVANE_DAMAGE_FEEDBACK

// Shown as damage for a negative number, as a heal otherwise.
class DamageFeedbackEspecial : public DamageFeedbackBase {
public:
    std::string FeedbackIconText() const override {
        return Damage < 0 ? "<sprite=41>" : "<sprite=43>";
    }
};

}  // namespace gorvane
