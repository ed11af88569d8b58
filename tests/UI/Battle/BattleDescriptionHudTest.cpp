// The description panel shown while the pointer is over an ability or item button.
#include <gtest/gtest.h>

#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Items/ItemData.h"
#include "UI/Battle/Hud/BattleDescriptionHud.h"
#include "UI/Core/ScreenSceneParts.h"
#include "tests/UI/Battle/MonsterHudFixture.h"

namespace gorvane {
namespace {

TEST(SplitCamelCaseTest, SplitsBeforeEveryCapitalButTheFirst) {
    using Parts = std::vector<std::string>;
    struct Case {
        const char* text;
        Parts parts;
    };
    // A capital always starts a new part, so a run of them falls into single letters: "NPCHit"
    // gives N, P, C and Hit. A digit stays with the letters before it, so "Heal2Me" gives Heal2
    // and Me. Empty text gives no parts, not one empty part.
    for (const Case& c : {Case{"FireBallStrike", {"Fire", "Ball", "Strike"}}, Case{"", {}},
                          Case{"Slash", {"Slash"}}, Case{"lowStrike", {"low", "Strike"}},
                          Case{"NPCHit", {"N", "P", "C", "Hit"}}, Case{"Heal2Me", {"Heal2", "Me"}}})
        EXPECT_EQ(BattleDescriptionHud::SplitCamelCase(c.text), c.parts) << c.text;
}

// Builds the panel by hand with two sibling groups, one for abilities and items and one for
// monsters, so tests can see which of them is faded in. Most tests send events over the bus and
// then read the labels. The monster holder is left unset here, and the test that needs it adds its
// own.
class BattleDescriptionHudTest : public testing::BattleHudTest {
protected:
    BattleDescriptionHudTest() {
        auto object = engine::GameObject::Create("DescriptionPanel");
        panel = object->AddComponent<BattleDescriptionHud>();
        auto action = engine::GameObject::Create("Action", object.get());
        panel->_ablityAndConsumalesCanvasGroup = action->AddComponent<ui::CanvasGroup>();
        panel->_monsterCanvasGroup =
            engine::GameObject::Create("Monster", object.get())->AddComponent<ui::CanvasGroup>();
        panel->_abilityTittle = scene_parts::AddLabel(*action, "Title");
        panel->_abilityDescription = scene_parts::AddLabel(*action, "Description");
        panel->_abilityDescriptionImage =
            scene_parts::Child(*action, "Icon")->GetComponent<ui::Image>();
        // The panel starts hidden, so when a test finds it shown, an event or call in that test
        // must have shown it.
        object->SetActive(false);

        actor->powerAttribute.CurrentValue = 7;
        // The actor is the only monster on the player's side. That is why "a0" can be found when a
        // round begins, while "e0" can't and leaves the current monster alone.
        battle->data.SelfMonsters = std::vector<IMonsterWithPhoto>{{actor, nullptr}};
        panel->Setup();
    }
    // Runs before the base fixture is torn down, so the panel can let go of the bus while the bus
    // still exists.
    ~BattleDescriptionHudTest() override { panel->Dispose(); }

    // Builds an ability with one damage effect of 10 plus 2 times power; with the actor's power of
    // 7 that makes 24. The name is empty unless given, which sends the title down the path that
    // splits the id.
    static std::shared_ptr<AbilityReferences> Ability(const std::string& id,
                                                      const std::string& name = "") {
        AbilityDbo dbo;
        dbo.Id = id;
        dbo.Name = name;
        dbo.PrimaryEffect.Type = AbilityEffectType::Damage;
        dbo.PrimaryEffect.BaseValue = 10;
        dbo.PrimaryEffect.Multiplier = 2;
        return std::make_shared<AbilityReferences>(dbo);
    }
    bool Shown() const { return panel->gameObject()->activeSelf(); }

    std::shared_ptr<testing::HudMonster> actor = testing::MakeHudMonster("a0", 50);
    std::shared_ptr<BattleDescriptionHud> panel;
};

TEST_F(BattleDescriptionHudTest, AnAbilityShowsItsNameElseItsSplitIdAndTheActorsPowerInItsText) {
    bus().Invoke(testing::BeginRound("a0"));
    EXPECT_EQ(panel->CurrentMonster(), actor);
    bus().Invoke(testing::BeginRound("e0"));  // the opponent's turn keeps the actor
    EXPECT_EQ(panel->CurrentMonster(), actor);

    bus().Invoke(BattleAbilityDescriptionEvent{"FireBallStrike", Ability("fire")});
    EXPECT_TRUE(Shown());
    // The words come from the event's source name, not from the ability's own id, which is "fire"
    // here. Each part is followed by a space, so the title ends with one too.
    EXPECT_EQ(panel->_abilityTittle->text(), "Fire Ball Strike ");
    EXPECT_NE(panel->_abilityDescription->text().find("24"), std::string::npos)
        << panel->_abilityDescription->text() << ": 10 + 2 x power 7";
    EXPECT_EQ(panel->_ablityAndConsumalesCanvasGroup->alpha(), 1.0f);
    EXPECT_EQ(panel->_monsterCanvasGroup->alpha(), 0.0f);

    // Leaving the button hides the panel; entering the next shows it again.
    bus().Invoke(BattleAbilityDescriptionEvent{"", Ability("fire")});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(panel->_abilityTittle->text(), "");
    bus().Invoke(BattleAbilityDescriptionEvent{"Slash", Ability("slash")});
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->_abilityTittle->text(), "Slash ");
    // Missing ability data hides the panel even though the source name is filled in, just as an
    // empty name does with valid data.
    bus().Invoke(BattleAbilityDescriptionEvent{"Slash", nullptr});
    EXPECT_FALSE(Shown());

    // An ability the catalogue names shows its name, not its id.
    bus().Invoke(
        BattleAbilityDescriptionEvent{"ab-glacier", Ability("ab-glacier", "Glacier Wall")});
    // A catalogue name is taken whole, so it has no trailing space, unlike a title joined from
    // split parts.
    EXPECT_EQ(panel->_abilityTittle->text(), "Glacier Wall");
}

TEST_F(BattleDescriptionHudTest, AnItemShowsItsNameElseItsIdAsStoredAndItsDescription) {
    auto item = std::make_shared<ItemData>();
    item->ItemDescription = "Restores health.";
    // The item has no name yet, so the id is the title. It is shown unsplit: "potionOfLife_2"
    // keeps its capitals and its underscore.
    bus().Invoke(BattleItemDescriptionEvent{"potionOfLife_2", item});
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->_abilityTittle->text(), "potionOfLife_2");
    EXPECT_EQ(panel->_abilityDescription->text(), "Restores health.");
    bus().Invoke(BattleItemDescriptionEvent{"", item});
    EXPECT_FALSE(Shown());

    // An item with a name shows its name.
    item->Name = "Guard Tonic";
    bus().Invoke(BattleItemDescriptionEvent{"guardTonic", item});
    EXPECT_EQ(panel->_abilityTittle->text(), "Guard Tonic");
}

TEST_F(BattleDescriptionHudTest, TheMonsterPartShowsTheMonstersIdLevelAndCurrentValues) {
    auto object = engine::GameObject::Create("Holder", panel->_monsterCanvasGroup->gameObject());
    auto holder = object->AddComponent<MonsterDescriptionHolder>();
    holder->_monsterName = scene_parts::AddLabel(*object, "Name");
    holder->_monsterLevel = scene_parts::AddLabel(*object, "Level");
    holder->_healthAttributeValue = scene_parts::AddLabel(*object, "Health");
    holder->_powerAttributeValue = scene_parts::AddLabel(*object, "Power");
    panel->_monsterDescriptionHolder = holder;
    actor->record.Level = 4;
    // The fraction checks the number format: 12.5 keeps its decimal, while the fixture's power of
    // 7 must appear as "7" without trailing zeros.
    actor->healthAttribute.CurrentValue = 12.5f;
    // Called directly rather than through the bus. It has to swap the two groups, fading the
    // monster part in and the ability part out.
    panel->MonsterSelected(actor);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(panel->_monsterCanvasGroup->alpha(), 1);
    EXPECT_EQ(panel->_ablityAndConsumalesCanvasGroup->alpha(), 0);
    EXPECT_EQ(holder->_monsterName->text(), "a0");
    EXPECT_EQ(holder->_monsterLevel->text(), "4");
    EXPECT_EQ(holder->_healthAttributeValue->text(), "12.5");
    EXPECT_EQ(holder->_powerAttributeValue->text(), "7");
}

TEST_F(BattleDescriptionHudTest, AnEffectRowShowsItsPowerAndTheRoundsLeft) {
    auto object = engine::GameObject::Create("Effect");
    auto row = object->AddComponent<AbilityEffectTemplate>();
    row->_damageValueText = scene_parts::AddLabel(*object, "Value");
    row->_turnCountText = scene_parts::AddLabel(*object, "Turns");
    row->_blanckColor = {1, 2, 3, 255};
    AbilityEffectSpecDbo effect = testing::Effect(AbilityEffectType::AttributeModifier, 1);
    effect.MonsterBasePower = 15;
    // The rounds left are the duration minus the executions so far, so 3 and 1 give the "2"
    // checked below. The value shown is the base power, 15.
    effect.DurationInRounds = 3;
    effect.Execution = 1;
    // The task isn't awaited and no frame is stepped, so the labels and the colour must be set
    // before the task first waits for anything.
    row->SetupAbilityEffectTemplate(effect).Forget();
    EXPECT_EQ(row->_damageValueText->text(), "15");
    EXPECT_EQ(row->_turnCountText->text(), "2");
    EXPECT_EQ(row->_currentColor.b, 3);
}

}  // namespace
}  // namespace gorvane
