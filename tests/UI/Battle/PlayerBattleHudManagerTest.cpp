/*
 * Drives the player's command panel with clicks and bus events, then checks the actions collected
 * in match->sent and the on/off picking events collected in picking. Build creates the scene and
 * sets up the panel; a test then fills the acting monster's record and begins a turn, because the
 * turn start is what loads the buttons. From there a click either sends an action at once or turns
 * picking on, and a later Pick supplies the target for the source that was clicked. One turn
 * yields at most one action, so a test that wants a second send has to begin another turn first.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "UI/Battle/BattleScene.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Battle/MonsterInputSelection.h"
#include "UI/Battle/PlayerBattleHudManager.h"
#include "tests/UI/Battle/BattleHudFixture.h"

namespace gorvane {
namespace {

using testing::BeginRound;
using testing::Ids;
using testing::Slots;

// The battle scene as the app builds it; the command panel is set up alone.
class CommandPanelTest : public testing::BattleHudTest {
protected:
    // The side sizes are set before the scene is built, and the build runs between BeginBuild and
    // EndBuild on the active scene. Setup is called here on the panel alone, once the whole
    // hierarchy exists. Root and panel are replaced on each call, so references taken from the
    // button helpers do not carry over to a second Build.
    void Build(int allies, int enemies) {
        battle->Setup(allies, enemies);
        engine().BeginBuild(engine().scenes().activeScene());
        BuildBattleScene(*engine().scenes().activeScene(), nullptr);
        engine().EndBuild();
        root = engine().scenes().activeScene()->FindRoot("BattleScreen");
        panel = root->GetComponentInChildren<PlayerBattleHudManager>();
        panel->Setup();
        Step();
    }
    // The index counts from the first button of the panel's list, not from the monster's ability
    // slot: button 0 shows slot 1. The list is read unchecked, so Build has to come first.
    AbilityBattleButton& AbilityButton(int i) { return *panel->_abilityButtons[i]; }
    ItemBattleButton& ItemButton(int i) { return *panel->_itemButtons[i]; }
    // Attack and pass share one list and are told apart by position alone: 0 attacks, 1 passes the
    // turn.
    ActionButton& Attack() { return *panel->_customInputActionButtons[0]; }
    ActionButton& Pass() { return *panel->_customInputActionButtons[1]; }
    // Dispose runs while the objects still exist. The step lets a frame pass before the click
    // table builds its next scene, whose root has the same name and is looked up by that name.
    void Destroy() {
        panel->Dispose();
        engine::GameObject::Destroy(root);
        Step();
    }
    // Raises the click event directly, with no pointer input in between, so a locked button group
    // does not hold it back.
    void Click(ui::Button& button) { button.onClick.Invoke(); }
    void BeginTurnOf(const std::string& actor) { bus().Invoke(BeginRound(actor)); }
    // A tap reported by the target selection (the owner of the pick event).
    void Pick(const std::string& id) {
        root->GetComponentInChildren<MonsterInputSelectionManager>()->HandleSelectMonster(id);
    }

    engine::GameObject* root = nullptr;
    std::shared_ptr<PlayerBattleHudManager> panel;
};

// One row of the click table: the side sizes, what is clicked, and what must
// follow (a send with these targets, or picking turned on or off).
TEST_F(CommandPanelTest, ClickTableDecidesTargetsOrPicking) {
    using G = AbilityGroups;
    using T = AbilityTargetingType;
    struct Case {
        const char* name;
        int allies, enemies;
        ActionType type;
        G groups;
        T targeting;
        // Goes into the catalogue entry. The rows with false name a fixed group of targets and are
        // sent without a pick.
        bool selectable;
        // The toggle state handed to the click handler: true when the click selects the button,
        // false when a second click drops it.
        bool actived;
        std::vector<std::string> sent;  // targets of the one send; empty: no send
        // Compared as a whole list, so {false} demands exactly one event, not merely that picking
        // ends up off.
        std::vector<bool> picking;      // picking events raised
    };
    // Ids are a0, a1... for allies and e0, e1... for enemies, and a0 is the one acting. An item in
    // a team of one goes straight to a0, while a team of two needs a pick. A lone enemy also skips
    // the pick: offense goes to e0, support and defense to a0 although a1 is there too. That
    // shortcut holds even on the second click, where two or three enemies would just turn picking
    // off. With no enemies at all, offense still turns picking on.
    const std::vector<Case> cases = {
        {"item, team of one",
         1,
         2,
         ActionType::Item,
         G::None,
         T::Single,
         true,
         true,
         {"a0"},
         {false}},
        {"item, team of two", 2, 2, ActionType::Item, G::None, T::Single, true, true, {}, {true}},
        {"two enemies, second click",
         1,
         2,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         false,
         {},
         {false}},
        {"three enemies, second click",
         1,
         3,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         false,
         {},
         {false}},
        {"self", 2, 2, ActionType::Ability, G::Offense, T::Self, true, true, {"a0"}, {false}},
        {"all",
         2,
         2,
         ActionType::Ability,
         G::Offense,
         T::All,
         true,
         true,
         {"e0", "e1", "a0", "a1"},
         {false}},
        {"one enemy, support",
         2,
         1,
         ActionType::Ability,
         G::Support,
         T::Single,
         true,
         true,
         {"a0"},
         {false}},
        {"one enemy, defense",
         2,
         1,
         ActionType::Ability,
         G::Defense,
         T::Single,
         true,
         true,
         {"a0"},
         {false}},
        {"one enemy, offense",
         2,
         1,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         true,
         {"e0"},
         {false}},
        {"one enemy, second click still sends",
         1,
         1,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         false,
         {"e0"},
         {false}},
        {"all allies, fixed",
         3,
         2,
         ActionType::Ability,
         G::Support,
         T::AllAllys,
         false,
         true,
         {"a0", "a1", "a2"},
         {false}},
        {"other allies, fixed",
         3,
         2,
         ActionType::Ability,
         G::Support,
         T::OthersAllys,
         false,
         true,
         {"a1", "a2"},
         {false}},
        {"all enemies, fixed",
         1,
         3,
         ActionType::Ability,
         G::Offense,
         T::AllEnemys,
         false,
         true,
         {"e0", "e1", "e2"},
         {false}},
        {"all enemies, selectable",
         1,
         2,
         ActionType::Ability,
         G::Offense,
         T::AllEnemys,
         true,
         true,
         {},
         {true}},
        {"offense single, two enemies",
         1,
         2,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         true,
         {},
         {true}},
        {"control single",
         1,
         2,
         ActionType::Ability,
         G::Control,
         T::Single,
         true,
         true,
         {},
         {true}},
        {"group all: nothing pickable",
         1,
         2,
         ActionType::Ability,
         G::All,
         T::Single,
         true,
         true,
         {},
         {false}},
        {"combined groups",
         1,
         2,
         ActionType::Ability,
         G::Offense | G::Support,
         T::OneAlly,
         true,
         true,
         {},
         {false}},
        {"no enemies, offense",
         1,
         0,
         ActionType::Ability,
         G::Offense,
         T::Single,
         true,
         true,
         {},
         {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A scene per row keeps a pending pick or a used-up turn from leaking into the next row.
        Build(c.allies, c.enemies);
        // The same id is catalogued as an ability, equipped as an item and put in an ability slot,
        // so one id serves the rows of both action types.
        catalogue->Add("skill", c.groups, c.targeting, 1, c.selectable);
        equipment->Equip(ItemSlotId::FirstItemSlot, "skill");
        battle->SelfRecord(0).Abilities = Slots({"basic"}, {"skill"});
        BeginTurnOf("a0");
        // Cleared after the turn has begun, so that what is compared below comes from the click
        // alone.
        picking->clear();
        match->sent.clear();

        // Calls the handler rather than a button, which lets a row choose the toggle state freely
        // instead of clicking twice to reach it.
        panel->HandleBattleButtonClick("skill", c.type, c.actived);

        if (c.sent.empty()) {
            EXPECT_TRUE(match->sent.empty());
        } else {
            ASSERT_EQ(match->sent.size(), 1u);
            const ActionInputDbo& action = match->sent[0].Actions[0];
            // The order counts too: the "all" row expects the enemies before the allies.
            EXPECT_EQ(Ids(action.TargetMonsterIds), c.sent);
            EXPECT_EQ(action.SourceMonsterId, "a0");
            EXPECT_EQ(action.SourceId, "skill");
            EXPECT_EQ(action.Type, c.type);
        }
        EXPECT_EQ(*picking, c.picking);
        Destroy();
    }
}

TEST_F(CommandPanelTest, OneActionPerTurnEvenWhenASendLeavesAPickPending) {
    Build(1, 2);
    catalogue->Add("strike", AbilityGroups::Offense, AbilityTargetingType::Single);
    catalogue->Add("storm", AbilityGroups::Offense, AbilityTargetingType::AllEnemys, 1, false);
    // The record is filled before the turn begins; buttons loaded earlier would not show these
    // abilities.
    battle->SelfRecord(0).Abilities = Slots({}, {"strike", "storm"});
    battle->SelfRecord(0).CurrentAbilityPoints = 5;
    BeginTurnOf("a0");

    // The first ability turns picking on; the second sends at once; the pick
    // that follows must not send a second action in the same turn.
    Click(*AbilityButton(0)._button);
    EXPECT_EQ(picking->back(), true);
    Click(*AbilityButton(1)._button);
    // Storm has fixed targets, so it goes out although strike was still waiting for its target,
    // and it turns picking off again.
    ASSERT_EQ(match->sent.size(), 1u);
    EXPECT_EQ(picking->back(), false);
    Pick("e1");
    EXPECT_EQ(match->sent.size(), 1u);
    // Attack and pass have handlers of their own, so the one-action rule has to hold for them as
    // well as for the pick.
    Click(*Attack().Button);
    Click(*Pass().Button);
    EXPECT_EQ(match->sent.size(), 1u);

    // The next turn takes one action again.
    BeginTurnOf("a0");
    // The strike button was switched off before the storm's selection reached
    // it, so it is still marked active: its first click now drops it.
    Click(*AbilityButton(0)._button);
    EXPECT_EQ(picking->back(), false);
    Click(*AbilityButton(0)._button);
    EXPECT_EQ(picking->back(), true);
    Pick("e1");
    ASSERT_EQ(match->sent.size(), 2u);
    EXPECT_EQ(Ids(match->sent[1].Actions[0].TargetMonsterIds), std::vector<std::string>{"e1"});
    EXPECT_EQ(match->sent[1].Actions[0].SourceId, "strike");
}

TEST_F(CommandPanelTest, APickWithoutAPendingSourceIsIgnored) {
    Build(1, 2);
    BeginTurnOf("a0");
    // No button was clicked this turn, so there is no source id from which an action could be
    // made.
    Pick("e0");
    EXPECT_TRUE(match->sent.empty());
}

TEST_F(CommandPanelTest, TurnsEnableButtonsByCostSlotAndLocks) {
    catalogue->Add("basic", AbilityGroups::Offense, AbilityTargetingType::Single, 0);
    catalogue->Add("cheap", AbilityGroups::Offense, AbilityTargetingType::Single, 2);
    catalogue->Add("dear", AbilityGroups::Offense, AbilityTargetingType::Single, 3);
    equipment->Equip(ItemSlotId::SecondItemSlot, "potion");
    Build(2, 2);
    // The first list fills slot 0 and the second continues at slot 1, so cheap, dear and unknown
    // land on buttons 0, 1 and 2. Button 3 has no slot behind it.
    battle->SelfRecord(0).Abilities = Slots({"basic"}, {"cheap", "dear", "unknown"});
    // Exactly the cost of cheap, which must be enough: the comparison includes equality.
    battle->SelfRecord(0).CurrentAbilityPoints = 2;

    BeginRoundMessage message;
    message.CurrentMonsterAction = "a0";
    auto paralyze = std::make_shared<AbilityEffectIndicatorDbo>();
    paralyze->Effect.Type = AbilityEffectType::Paralyze;
    paralyze->TargetIds = json::List<json::Text>{json::Text("a0")};
    // An effect on the ally a1. It must not lock anything for a0, which is why the abilities group
    // is expected to stay open below.
    auto silenceOther = std::make_shared<AbilityEffectIndicatorDbo>();
    silenceOther->Effect.Type = AbilityEffectType::Silence;
    silenceOther->TargetIds = json::List<json::Text>{json::Text("a1")};
    message.ActiveEffects =
        json::List<std::shared_ptr<AbilityEffectIndicatorDbo>>{paralyze, silenceOther};
    bus().Invoke(BeginRoundMessageReceivedEvent(message));

    // Slot 0 is the immutable basic attack: buttons start at slot 1.
    EXPECT_EQ(AbilityButton(0).SourceId(), "cheap");
    EXPECT_EQ(AbilityButton(0).CostValue, 2u);
    EXPECT_TRUE(AbilityButton(0).interactable());
    EXPECT_EQ(AbilityButton(1).SourceId(), "dear");
    EXPECT_FALSE(AbilityButton(1).interactable());  // 2 points, cost 3
    EXPECT_FALSE(AbilityButton(2).interactable());  // not in the catalogue
    EXPECT_FALSE(AbilityButton(3).interactable());  // no slot
    EXPECT_FLOAT_EQ(AbilityButton(1)._fillCostImage->fillAmount(), 0.6f);
    EXPECT_FALSE(ItemButton(0).interactable());
    EXPECT_TRUE(ItemButton(1).interactable());
    // The paralysis locks the group around the attack button, while the button's own state stays
    // on. The two switches are separate, so both are checked.
    EXPECT_TRUE(Attack().Button->interactable());
    EXPECT_FALSE(panel->_attackButtonGroup->interactable());
    EXPECT_FLOAT_EQ(panel->_attackButtonGroup->alpha(), 0.6f);
    EXPECT_TRUE(panel->_abilitiesButtonGroup->interactable());
    EXPECT_FLOAT_EQ(panel->_battleButtonsController->Alpha(), 1.0f);

    // The basic attack uses the immutable slot; with two opponents it asks for a pick.
    Click(*Attack().Button);
    EXPECT_EQ(picking->back(), true);
    Pick("e0");
    ASSERT_EQ(match->sent.size(), 1u);
    EXPECT_EQ(match->sent[0].Actions[0].SourceId, "basic");
    // Sending dims the panel and switches its buttons off at once, without waiting for the next
    // round message.
    EXPECT_FLOAT_EQ(panel->_battleButtonsController->Alpha(), 0.7f);
    EXPECT_FALSE(AbilityButton(0).interactable());

    // The opponent's turn: everything off and dimmed, the locks lifted.
    BeginTurnOf("e0");
    EXPECT_FALSE(AbilityButton(0).interactable());
    EXPECT_FALSE(Attack().Button->interactable());
    EXPECT_TRUE(panel->_attackButtonGroup->interactable());
    EXPECT_FLOAT_EQ(panel->_battleButtonsController->Alpha(), 0.7f);
}

TEST_F(CommandPanelTest, PassTurnAndItemsSendTheirOwnPayloads) {
    equipment->Equip(ItemSlotId::FirstItemSlot, "Potion");
    Build(1, 1);
    BeginTurnOf("a0");
    Click(*Pass().Button);
    ASSERT_EQ(match->sent.size(), 1u);
    const ActionInputDbo& pass = match->sent[0].Actions[0];
    EXPECT_EQ(pass.Type, ActionType::PassTurn);
    EXPECT_EQ(pass.SourceMonsterId, "a0");
    // A pass carries a null target list, not an empty one, and an empty source id.
    EXPECT_TRUE(pass.TargetMonsterIds.IsNull());
    EXPECT_EQ(pass.SourceId, "");

    // The pass used up this turn's action, so the item needs a new turn.
    BeginTurnOf("a0");
    EXPECT_TRUE(ItemButton(0).interactable());
    Click(*ItemButton(0)._button);
    ASSERT_EQ(match->sent.size(), 2u);
    EXPECT_EQ(match->sent[1].Actions[0].Type, ActionType::Item);
    EXPECT_EQ(Ids(match->sent[1].Actions[0].TargetMonsterIds), std::vector<std::string>{"a0"});
    // Used: the button is empty at once, and the next turn shows what the server holds: it
    // spent the only one.
    EXPECT_EQ(ItemButton(0).ItemName(), "");
    // The test empties the slot itself, in the server's place, before the next turn reads the
    // equipment.
    equipment->Equip(ItemSlotId::FirstItemSlot, "");
    BeginTurnOf("a0");
    EXPECT_FALSE(ItemButton(0).interactable());
}

}  // namespace
}  // namespace gorvane
