// The skills screen: which slot shows which entry of the monster's list, the ids a change sends
// (one request per change, later repeats emptied), the select button's road to equip and
// unequip, the cards offered and their genesis filter, and a card dropped on a slot.
#include <gtest/gtest.h>

#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterSkills/SkillsScene.h"
#include "UI/MonsterSkills/SkillsScreen.h"
#include "UI/Widgets/SharedWidgets.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// The name differs from the id on purpose of comparison: code that mixed them up would yield "The
// ember" where "ember" is expected.
AbilityDbo Ability(const char* id, std::vector<Genesis> genesis, bool equippable = true) {
    AbilityDbo ability;
    ability.Id = id;
    ability.Name = std::string("The ") + id;
    ability.Genesis = json::List<Genesis>(genesis);
    ability.Cost = 2;
    ability.IsEquippable = equippable;
    return ability;
}

class AbilityCatalogue : public testing::IdleCatalogue {
public:
    std::shared_ptr<json::OrderedMap<std::string, AbilityDbo>> abilities =
        std::make_shared<json::OrderedMap<std::string, AbilityDbo>>();
    // The map keeps insertion order. Neither "locked" nor "hidden" is in the database's unlocked
    // list, and "hidden" is also not equippable; "steam" is the one ability with two geneses.
    AbilityCatalogue() {
        for (const AbilityDbo& a :
             {Ability("fixed", {Genesis::Fire}), Ability("ember", {Genesis::Fire}),
              Ability("inferno", {Genesis::Fire}),
              Ability("steam", {Genesis::Fire, Genesis::Water}), Ability("tide", {Genesis::Water}),
              Ability("locked", {Genesis::Fire}), Ability("hidden", {Genesis::Fire}, false)})
            abilities->insert_or_assign(a.Id.Str(), a);
    }
    View<AbilityDbo> FetchAbilities() override { return abilities; }
};

// Answers the unlocked list and records the change requests.
class SkillsDatabase : public testing::MonsterChangesDatabase {
public:
    // One inner list per request, so the outer size counts requests and the inner order is the
    // slot order.
    std::vector<std::vector<std::string>> changes;
    std::vector<std::string> unlocked{"fixed", "ember", "inferno", "steam", "tide"};
    // Records the ids and returns a finished task, without altering any monster. A test that needs
    // the change to have taken effect must write it into the roster itself.
    tasks::Task<UpdateMonsterResponse> ChangeAbilityAsync(ChangeAbilityPayload payload) override {
        std::vector<std::string> ids;
        for (const auto& id : payload.AbilitiesIds)
            ids.push_back(id.Str());
        changes.push_back(ids);
        return tasks::FromResult(UpdateMonsterResponse{});
    }
    // Builds a new record on each call, so a test's edit of `unlocked` shows at the next fetch.
    // When it is empty the answer is an empty list, not a null record.
    tasks::Task<std::shared_ptr<UnlockedAbilities>> GetAvailableAbilities(std::string) override {
        auto record = std::make_shared<UnlockedAbilities>();
        record->abilities = json::List<json::Text>::Empty();
        for (const auto& id : unlocked)
            record->abilities.push_back(json::Text(id));
        return tasks::FromResult(record);
    }
};

// The id is fixed at "7", which the reload check relies on. The slots are stored in the given
// order, fixed ones included.
MonsterDbo WithSlots(std::uint32_t level, std::vector<AbilitySlotDbo> slots,
                     std::vector<Genesis> genesis = {Genesis::Fire}) {
    MonsterDbo record = MonsterRecord("7", "Cinder", level, Tier::F2P, {9, 10, 8, 8, 8, 9});
    record.Abilities = json::List<AbilitySlotDbo>(slots);
    record.Genesis = json::List<Genesis>(genesis);
    return record;
}

class SkillsScreenTest : public testing::WorldTest {
protected:
    // The services are registered before the scene is built, and the slots are read after
    // `EndBuild`, once the screen has been found among the scene's roots.
    SkillsScreenTest() {
        locator().Register<IGlobalDatabaseService>(catalogue);
        RegisterUserData(locator(), database);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IIntroDialogueProgressService>(
            std::make_shared<testing::CountingIntros>());
        auto scene = engine().scenes().activeScene();
        engine().BeginBuild(scene);
        BuildSkillsScene(*scene, {nullptr, nullptr, nullptr});
        engine().EndBuild();
        for (const auto& root : scene->GetRootGameObjects())
            if (auto found = root->GetComponent<SpecialAttacksScreen>())
                screen = found;
        slots = screen->_specialAttacksSlotsController->_specialAttackSlot;
    }
    // Roster and server copy start out equal, so a reload has the same record to return. The two
    // steps let the asynchronous loading from `Setup` finish before a test looks at slots or
    // cards.
    void Open(MonsterDbo record) {
        roster->records = {record};
        roster->serverCopy = roster->records;
        screen->Setup();
        Step(2);
    }
    // An empty string stands for a slot that shows no ability, whether it is locked, free or holds
    // an unknown id.
    std::vector<std::string> Held() const {
        std::vector<std::string> ids;
        for (const auto& slot : slots)
            ids.push_back(slot->AbilityId());
        return ids;
    }
    // The viewer keeps filtered cards in its list and deactivates their objects, so the inactive
    // ones have to be skipped here.
    std::vector<std::string> Cards() const {
        std::vector<std::string> ids;
        for (const auto& card : screen->_specialAttacksCardsViewerController->Cards())
            if (card->gameObject()->activeSelf())
                ids.push_back(card->Id());
        return ids;
    }
    bool SelectOn() const { return screen->_selectAbilityButton->_button->interactable(); }
    std::string SelectLabel() const { return screen->_selectAbilityButton->_text->text(); }

    std::shared_ptr<AbilityCatalogue> catalogue = std::make_shared<AbilityCatalogue>();
    std::shared_ptr<SkillsDatabase> database = std::make_shared<SkillsDatabase>();
    std::shared_ptr<testing::RecordRoster> roster = std::make_shared<testing::RecordRoster>();
    std::shared_ptr<SpecialAttacksScreen> screen;
    std::vector<std::shared_ptr<SpecialAttackSlot>> slots;
};

// In the first case a level 3 monster has "fixed" skipped, so the slots take the next three
// entries. Level 3 is reached and unlocks, level 4 is not, and the locked slot hides its "tide".
// In the second case both entries are fixed and nothing is left: the slots stay locked at "Level
// 0". In the third, "nowhere" leaves its slot unlocked but empty.
TEST_F(SkillsScreenTest, EachSlotShowsTheEntryAfterTheFixedOnesLockedBelowItsLevel) {
    const struct {
        std::uint32_t level;
        std::vector<AbilitySlotDbo> list;
        std::vector<bool> unlocked;
        std::vector<std::string> held, levels;
    } cases[] = {
        {3,
         {{1, true, "fixed"}, {1, false, "ember"}, {3, false, ""}, {4, false, "tide"}},
         {true, true, false},
         {"ember", "", ""},
         {"Level 1", "Level 3", "Level 4"}},
        {3,
         {{1, true, "fixed"}, {2, true, "ember"}},
         {false, false, false},
         {"", "", ""},
         {"Level 0", "Level 0", "Level 0"}},
        {5,
         {{1, true, "fixed"}, {5, false, "nowhere"}},
         {true, false, false},
         {"", "", ""},
         {"Level 5", "Level 0", "Level 0"}},
    };
    for (const auto& c : cases) {
        Open(WithSlots(c.level, c.list));
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(slots[i]->IsUnlocked(), c.unlocked[i]) << "slot " << i;
            EXPECT_EQ(slots[i]->_levelToUnlockText->text(), c.levels[i]) << "slot " << i;
            EXPECT_EQ(slots[i]->_lockIconImage->gameObject()->activeSelf(), !c.unlocked[i]);
        }
        // An id the catalogue lacks shows as no ability.
        EXPECT_EQ(Held(), c.held);
        // The same screen is set up again for the next case, so this one must be disposed first.
        screen->Dispose();
    }
}

// The fixed entry is not sent; the three ids are those of the slots after it. In the last case the
// second "tide" repeats the first slot's id and goes out empty, while "ember" keeps its third
// place, so positions do not shift.
TEST_F(SkillsScreenTest, AChangeSendsTheThreeIdsOnceWithLaterRepeatsEmptied) {
    const struct {
        std::vector<AbilitySlotDbo> list;
        std::vector<std::string> sent;
    } cases[] = {
        {{{1, true, "fixed"}, {1, false, "ember"}, {1, false, ""}, {1, false, "ember"}},
         {"ember", "", ""}},
        {{{1, true, "fixed"}, {1, false, ""}, {1, false, "ember"}, {1, false, "ember"}},
         {"", "ember", "ember"}},
        {{{1, true, "fixed"}, {1, false, "tide"}, {1, false, "tide"}, {1, false, "ember"}},
         {"tide", "", "ember"}},
    };
    for (const auto& c : cases) {
        // The database outlives each case, and the count of one below holds just for requests made
        // since this clear.
        database->changes.clear();
        Open(WithSlots(1, c.list));
        screen->_specialAttacksSlotsController->HandleAbilitySlotClick();
        Step(2);
        ASSERT_EQ(database->changes.size(), 1u);
        EXPECT_EQ(database->changes[0], c.sent);
        screen->Dispose();
    }
}

TEST_F(SkillsScreenTest, SelectingThenTheSelectButtonEquipsAndUnequipsWithOneRequestEach) {
    // At level 2 the first slot holds "ember", the second is free, and the third is locked until
    // level 5. An ability equipped now can therefore go to the second slot alone.
    Open(WithSlots(2, {{1, true, "fixed"}, {1, false, "ember"}, {1, false, ""}, {5, false, ""}}));
    EXPECT_FALSE(SelectOn());
    // Calls the handler directly, past the disabled button, to show that it has its own guard
    // against an empty selection.
    screen->HandleSelectAbility();
    EXPECT_EQ(SelectLabel(), "Select");
    EXPECT_TRUE(database->changes.empty()) << "nothing selected";

    services::Raise(SelectSpecialAbilityEvent{"inferno"});
    EXPECT_TRUE(SelectOn());
    EXPECT_EQ(SelectLabel(), "Select");
    screen->HandleSelectAbility();
    Step(2);
    EXPECT_TRUE(SelectOn());
    ASSERT_EQ(database->changes.size(), 1u);
    // "inferno" takes the free second slot, and the request still carries all three ids, with the
    // untouched "ember" included.
    EXPECT_EQ(database->changes[0], (std::vector<std::string>{"ember", "inferno", ""}));
    EXPECT_EQ(roster->reloaded, std::vector<std::string>{"7"});

    // The slot of an equipped ability selects it; the button removes it.
    roster->records[0].Abilities[2].AbilityId = "inferno";
    // List index 2 is slot index 1, because the fixed entry comes first. The click reads the
    // ability just written into the roster.
    slots[1]->_button->onClick.Invoke();
    EXPECT_EQ(screen->SelectedAbility(), "inferno");
    EXPECT_EQ(SelectLabel(), "Unselect");
    EXPECT_TRUE(slots[1]->_frameImage->activeSelf());
    screen->HandleSelectAbility();
    Step(2);
    ASSERT_EQ(database->changes.size(), 2u);
    // Unequipping sends the full list again with the second place emptied; the other abilities do
    // not move up.
    EXPECT_EQ(database->changes[1], (std::vector<std::string>{"ember", "", ""}));

    // Every free entry filled: a selection that is not equipped cannot be chosen.
    roster->records[0].Abilities[2].AbilityId = "tide";
    roster->records[0].Abilities[3].AbilityId = "steam";
    services::Raise(SelectSpecialAbilityEvent{"inferno"});
    EXPECT_FALSE(SelectOn());
    // A choice that names a slot changes nothing.
    services::Raise(ChosenSpecialAbilityEvent{"inferno", SlotAbility::SpecialSlotTwo});
    Step(2);
    // The count is still the two requests from equipping and unequipping, so the event above sent
    // nothing.
    EXPECT_EQ(database->changes.size(), 2u);
}

TEST_F(SkillsScreenTest, TheCardsAreTheUnlockedEquippableOnesOfTheMonstersGenesisAndFilterExactly) {
    Open(WithSlots(1, {{1, true, "fixed"}, {1, false, ""}}, {Genesis::Fire, Genesis::Water}));
    EXPECT_EQ(Cards(), (std::vector<std::string>{"fixed", "ember", "inferno", "steam", "tide"}));
    auto viewer = screen->_specialAttacksCardsViewerController;
    // Each step toggles one genesis in a running filter, so the order matters. Fire gives the
    // abilities of Fire alone, without "steam". Adding Water asks for exactly both, which is
    // "steam". Fire again takes Fire out and leaves Water alone, which is "tide". None clears the
    // filter.
    const struct {
        Genesis genesis;
        std::vector<std::string> shown;
    } steps[] = {{Genesis::Fire, {"fixed", "ember", "inferno"}},
                 {Genesis::Water, {"steam"}},
                 {Genesis::Fire, {"tide"}},
                 {Genesis::None, {"fixed", "ember", "inferno", "steam", "tide"}}};
    for (const auto& step : steps) {
        viewer->HandleFilterEvent(FilterAbilitysEvent{step.genesis});
        EXPECT_EQ(Cards(), step.shown) << static_cast<int>(step.genesis);
    }
    // Another monster, of Water alone.
    const auto show = [&](MonsterDbo record) {
        // The roster is changed before the event is raised, so code that looks up the current
        // monster while handling it finds the new record.
        roster->records = {record};
        services::Raise(MonsterCardSelectedEvent(record, 0));
        Step(2);
    };
    show(WithSlots(1, {{1, true, "fixed"}, {1, false, ""}}, {Genesis::Water}));
    // For the monster itself one shared genesis is enough: "steam" stays for a Water monster,
    // though the filter above matched whole sets.
    EXPECT_EQ(Cards(), (std::vector<std::string>{"steam", "tide"}));
    // No unlocked list: the cards shown stay.
    database->unlocked.clear();
    show(WithSlots(1, {{1, true, "fixed"}, {1, false, ""}}, {Genesis::Fire}));
    EXPECT_EQ(Cards(), (std::vector<std::string>{"steam", "tide"}));
}

TEST_F(SkillsScreenTest, ACardDroppedOnAnUnlockedSlotIsPlacedAndSentAndALockedSlotTakesNothing) {
    Open(WithSlots(1, {{1, true, "fixed"}, {1, false, "ember"}, {1, false, ""}, {5, false, ""}}));
    std::shared_ptr<SpecialAttackCard> inferno;
    for (const auto& card : screen->_specialAttacksCardsViewerController->Cards())
        if (card->Id() == "inferno")
            inferno = card;
    // Stops here if the card was not offered, since the drag below dereferences it.
    ASSERT_TRUE(inferno);
    ui::PointerInput pointer;
    // The first move stays on the card and is purely horizontal, so it starts the drag without
    // looking like a vertical scroll. The second brings the pointer over the target, and the
    // release there is the drop. The steps let a resulting request finish.
    const auto drag = [&](engine::GameObject* target) {
        pointer.Press(inferno->gameObject(), {0, 0});
        pointer.Move(inferno->gameObject(), {20, 0});
        pointer.Move(target, {200, 0});
        pointer.Release(target, {200, 0});
        Step(2);
    };
    drag(slots[1]->gameObject());
    ASSERT_EQ(database->changes.size(), 1u);
    EXPECT_EQ(database->changes[0], (std::vector<std::string>{"ember", "inferno", ""}));
    // The icon that follows the pointer must be gone after the drop, or it would stay on screen.
    EXPECT_FALSE(inferno->gameObject()->GetComponent<CanDragMe>()->DraggingIcon());
    // The third slot needs level 5 and the monster is level 1, so the count stays at one.
    drag(slots[2]->gameObject());
    EXPECT_EQ(database->changes.size(), 1u) << "the slot is locked until level 5";
    // Dropped on something that takes no drop: nothing.
    drag(screen->_selectAbilityButton->gameObject());
    EXPECT_EQ(database->changes.size(), 1u);
}

// Needs no world: the decision depends on the two flags and the two points passed in. From (0, 0)
// to (3, 10) the vertical distance 10 exceeds the horizontal 3, so the start counts as vertical.
TEST(DragStartTest, AMostlyVerticalStartIsTheScrollViewsWhenVerticalStartsAreBlocked) {
    CanDragMe drag;
    drag._isToBlockVerticalStartDrag = true;
    EXPECT_TRUE(drag.IsToBlockDrag({0, 0}, {3, 10}));
    EXPECT_FALSE(drag.IsToBlockDrag({0, 0}, {10, 10})) << "equal distances count as horizontal";
    // The flags are swapped, and so are the answers: the tie at (10, 10) is now blocked as
    // horizontal, while the steep start passes.
    drag._isToBlockHorizontalStartDrag = true;
    drag._isToBlockVerticalStartDrag = false;
    EXPECT_TRUE(drag.IsToBlockDrag({0, 0}, {10, 10}));
    EXPECT_FALSE(drag.IsToBlockDrag({0, 0}, {3, 10}));
}

}  // namespace
}  // namespace gorvane
