// Damage-feedback tags and texts, effect sprite tags and the ability description lines.
#include <gtest/gtest.h>

#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Abilities/EmojiToTextController.h"
#include "Gameplay/Battle/DamageFeedback.h"

namespace gorvane {
namespace {

using T = AbilityEffectType;

// The defaults stand for a line without attribute, power or element, so the table rows below name
// only what decides their tag.
DamageFeedbackInfosDbo Line(T type, float attribute = 0, float power = 0,
                            Genesis genesis = Genesis::None) {
    DamageFeedbackInfosDbo dbo;
    dbo.Type = type;
    dbo.AttributeIndex = attribute;
    dbo.AttributePower = power;
    dbo.AbilityGenesis = genesis;
    return dbo;
}

// Checks the choice of feedback class and its text for one line per case. A null tag means that no
// object is created, while an empty tag means that an object exists and shows no sprite, as
// NoEffect does.
TEST(DamageFeedback, EachVisibleEffectGetsItsTag) {
    struct Case {
        DamageFeedbackInfosDbo line;
        const char* tag;  // none: no class
    };
    // For attribute modifiers the index picks the attribute and the sign of the power picks buff
    // or debuff. In these rows the debuff sprite is the buff sprite plus 6, for example 4 and 10
    // for index 0. Index 6 has no tag.
    const Case cases[] = {
        {Line(T::AttributeModifier, 0, 3), "<sprite=4>"},
        {Line(T::AttributeModifier, 0, -3), "<sprite=10>"},
        {Line(T::AttributeModifier, 1, 0), "<sprite=3>"},  // power 0 is a buff
        {Line(T::AttributeModifier, 1, -1), "<sprite=9>"},
        {Line(T::AttributeModifier, 2, 1), "<sprite=0>"},
        {Line(T::AttributeModifier, 2, -1), "<sprite=6>"},
        {Line(T::AttributeModifier, 3, 1), "<sprite=2>"},
        {Line(T::AttributeModifier, 3, -1), "<sprite=8>"},
        {Line(T::AttributeModifier, 4, 1), "<sprite=5>"},
        {Line(T::AttributeModifier, 4, -1), "<sprite=11>"},
        {Line(T::AttributeModifier, 5, 1), "<sprite=1>"},
        {Line(T::AttributeModifier, 5, -1), "<sprite=7>"},
        {Line(T::AttributeModifier, 6, 1), nullptr},
        {Line(T::Burn), "<sprite=15>"},
        {Line(T::DamageReflection), "<sprite=17>"},
        {Line(T::Paralyze), "<sprite=14>"},
        {Line(T::Silence), "<sprite=13>"},
        {Line(T::Regeneration), "<sprite=19>"},
        {Line(T::Scare), "<sprite=12>"},
        {Line(T::Protect), "<sprite=16>"},
        {Line(T::Taunt), "<sprite=18>"},
        {Line(T::ConsumeBurn), "<sprite=56>"},
        {Line(T::ElementalWeakness, 0, 0, Genesis::Toxic), "<sprite=54>"},
        {Line(T::ElementalStrength, 0, 0, Genesis::Toxic), "<sprite=48>"},
        {Line(T::ElementalWeakness, 0, 0, Genesis::Fire), nullptr},
        {Line(T::Damage), "<sprite=41>"},
        {Line(T::InstantHeal), "<sprite=43>"},
        {Line(T::NoEffect), ""},
        {Line(T::Focus), nullptr},
        {Line(T::Intangible), nullptr},
        {Line(T::OnDeath), nullptr},
    };
    for (const auto& c : cases) {
        auto feedback = CreateDamageFeedback(c.line);
        // The null case must leave the loop body here, since the checks below dereference the
        // object.
        if (!c.tag) {
            EXPECT_EQ(feedback, nullptr) << json::EnumName(c.line.Type);
            continue;
        }
        ASSERT_NE(feedback, nullptr) << json::EnumName(c.line.Type);
        // The tag is wrapped in one blank on each side, so the empty tag of NoEffect gives two
        // blanks.
        EXPECT_EQ(feedback->UpdateScreenText(), std::string(" ") + c.tag + " ");
        EXPECT_EQ(feedback->UpdateScreenTextWithNumber(-25, true), " <sprite=42> -25")
            << "a critical hit shows the critical tag for every class";
    }
}

TEST(DamageFeedback, NumbersAndTheSpecialEffect) {
    DamageFeedbackDamage damage;
    EXPECT_EQ(damage.UpdateScreenTextWithNumber(-25, false), " <sprite=41> -25");
    // The call also stores the number in the object, besides returning the text.
    EXPECT_EQ(damage.Damage, -25);
    // Fractions are kept here, unlike in the ability description, where values are rounded to
    // whole numbers.
    EXPECT_EQ(damage.UpdateScreenTextWithNumber(12.5f, false), " <sprite=41> 12.5");
    DamageFeedbackNoEffect none;
    EXPECT_EQ(none.UpdateScreenText(), "  ");
    // The special effect picks its tag by the sign of the number: -10 shows the damage tag and 10
    // the heal tag. Before a number is given it falls back to the heal tag.
    DamageFeedbackEspecial special;
    EXPECT_EQ(special.UpdateScreenText(), " <sprite=43> ") << "a fresh object shows the heal tag";
    EXPECT_EQ(special.UpdateScreenTextWithNumber(-10, false), " <sprite=41> -10");
    EXPECT_EQ(special.UpdateScreenTextWithNumber(10, false), " <sprite=43> 10");
}

TEST(EffectSpriteTags, ByTypeAttributeAndElement) {
    using E = EmojiToTextController;
    EXPECT_EQ(E::EmojisReference().size(), 35u);
    EXPECT_EQ(E::GetEmojisReference(T::Burn, std::nullopt, std::nullopt, false), "<sprite=15>");
    // This table has its own sprite for damage, 35, where the damage feedback above uses 41. The
    // two sets of tags are not interchangeable.
    EXPECT_EQ(E::GetEmojisReference(T::Damage, std::nullopt, std::nullopt, false), "<sprite=35>");
    // With attribute index 3 and the flag set, the result is 8, the sprite that damage feedback
    // shows for a debuff of attribute 3. The Burn type no longer matters.
    EXPECT_EQ(E::GetEmojisReference(T::Burn, std::nullopt, 3, true), "<sprite=8>")
        << "an attribute index decides the key";
    // AttributeModifier itself yields no tag even with an index, which is why the description test
    // below expects a value line without a sprite.
    EXPECT_EQ(E::GetEmojisReference(T::AttributeModifier, std::nullopt, 3, true), "");
    EXPECT_EQ(E::GetEmojisReference(T::ElementalWeakness, Genesis::Ice, std::nullopt, false),
              "<sprite=53>");
    EXPECT_EQ(E::GetEmojisReference(T::ElementalStrength, Genesis::DarkMatter, std::nullopt, false),
              "<sprite=44>");
    // Two elements combined match no single key, and a key that is not found gives an empty text
    // rather than an error.
    EXPECT_EQ(E::GetEmojisReference(T::ElementalStrength, Genesis::Fire | Genesis::Ice,
                                    std::nullopt, false),
              "");
    EXPECT_EQ(E::GetEmojisReference(T::Focus, std::nullopt, std::nullopt, false), "");
    EXPECT_EQ(E::GetEmojisReference(T::Especial, std::nullopt, std::nullopt, false), "");
}

// Builds one effect of an ability. The shown value is base + multiplier * power, with the power
// given when the description is made.
DamageFeedbackInfos Effect(T type, float base, float multiplier, int duration) {
    DamageFeedbackInfos effect;
    effect.Type = type;
    effect.BaseValue = base;
    effect.Multiplier = multiplier;
    effect.Duration = duration;
    return effect;
}

TEST(AbilityDescription, ValueLinesAndTurns) {
    AbilityDbo dbo;
    dbo.Id = "ab-ember";
    dbo.Description = "Flames.";
    struct Case {
        DamageFeedbackInfos primary, secondary;
        float power;
        const char* expected;
    };
    // In the first row, Burn gives 4 + 0.5 * 10 = 9 and Damage gives 10 + 0 * 10 = 10. In the
    // last, 0.5 * 3 = 1.5 and 1 + 0.25 * 3 = 1.75 both round to 2. Rows with a duration end in
    // "Per n Turns", with the singular for 1, and the damage and heal rows end in a word instead.
    const Case cases[] = {
        {Effect(T::Burn, 4, 0.5f, 3), Effect(T::Damage, 10, 0, 0), 10,
         "Flames.\n <sprite=15> 9 Per 3 Turns\n <sprite=35> 10 Damage"},
        {Effect(T::Regeneration, 2, 0, 1), Effect(T::InstantHeal, 0, 1, 0), 7,
         "Flames.\n <sprite=19> 2 Per 1 Turn\n <sprite=43> 7 Healing"},
        // The empty value at exactly 0; the special effect's empty line keeps both new lines.
        {Effect(T::Especial, 5, 0, 0), Effect(T::Damage, 0, 0, 0), 3,
         "Flames.\n\n <sprite=35>  Damage"},
        // An attribute modifier has no tag: two blanks before the value.
        {Effect(T::AttributeModifier, 3, 0, 2), Effect(T::NoEffect, 0, 0, 0), 0,
         "Flames.\n  3 Per 2 Turns\n"},
        // Format "0" rounds half away from zero.
        {Effect(T::Damage, 2.5f, 0, 0), Effect(T::Damage, -2.5f, 0, 0), 0,
         "Flames.\n <sprite=35> 3 Damage\n <sprite=35> -3 Damage"},
        {Effect(T::Damage, 0, 0.5f, 0), Effect(T::Damage, 1, 0.25f, 0), 3,
         "Flames.\n <sprite=35> 2 Damage\n <sprite=35> 2 Damage"},
    };
    for (const auto& c : cases) {
        dbo.PrimaryEffect = c.primary;
        dbo.SecundaryEffect = c.secondary;
        // The record is built after both effects are set, so each case starts from its own data
        // and carries no text over from the case before.
        AbilityReferences record(dbo);
        EXPECT_EQ(record.GetBattleDescription(c.power), c.expected);
        // The same text is returned and kept in the record, so both ways of reading it must agree.
        EXPECT_EQ(record.BattleDescription(), c.expected);
    }
}

TEST(AbilityDescription, KeysAndTheInventoryText) {
    AbilityDbo dbo;
    dbo.Id = "ab-ember";
    // With two elements, the first in the list names the folder. Swapping them would change the
    // icon and effect keys below.
    dbo.Genesis = json::List<Genesis>{Genesis::DarkMatter, Genesis::Fire};
    dbo.Description = "Flames.";
    dbo.BaseScalingType = SkillScalingType::Low;
    dbo.PowerScalingType = SkillScalingType::High;
    dbo.PrimaryEffect = Effect(T::Burn, 0, 0, 1);
    dbo.SecundaryEffect = Effect(T::Paralyze, 0, 0, 1);
    AbilityReferences record(dbo);
    // The file name carries the id with its first letter raised, "ab-ember" becoming "Ab-ember".
    // The suffixes a and b tell the normal icon from the deactivated one.
    EXPECT_EQ(record.NormalIconKey(), "DarkMatter/IC_Ab-ember_01a.png");
    EXPECT_EQ(record.DeactivatedIconKey(), "DarkMatter/IC_Ab-ember_01b.png");
    EXPECT_EQ(record.VfxKey(), "DarkMatter/Ab-ember.asset");
    // The inventory text is read from the record after this call. It names the two scalings and
    // the tags of both effects, but neither values nor turns.
    record.SetInventoryDescription();
    EXPECT_EQ(record.InventoryDescription(),
              "Flames.\n With <color=#D3D3D3>Low base damage</color> and <color=#D3D3D3>High power "
              "scaling</color> <sprite=15>   <sprite=14>");
    // An empty text has no first letter to raise, so it is refused instead of being returned
    // unchanged.
    EXPECT_THROW(AbilityReferences::FirstCharToUpper(""), std::invalid_argument);
    // Without an element there is no folder to build the key from, so the result is an exception
    // rather than a key with a gap.
    dbo.Genesis = json::List<Genesis>::Empty();
    EXPECT_THROW(AbilityReferences(dbo).VfxKey(), std::invalid_argument);
}

}  // namespace
}  // namespace gorvane
