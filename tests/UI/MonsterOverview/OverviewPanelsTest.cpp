// The monster overview and its panels: the XP block below and at the highest level (and a next
// level that needs no XP), wins and stamina, the ability row after the fixed slots, the stamina
// recharge, a potion capped at full, the rename popup, and the screen's stepping, close and
// reload of a changed monster.
#include <gtest/gtest.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/MonsterOverview/MonsterOverviewScene.h"
#include "UI/MonsterOverview/MonsterOverviewScreen.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/RenameMonsterPopup.h"
#include "UI/Popovers/IPopoverService.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// Looks abilities up when told to, with an icon named after the ability.
class PendingAbilities : public IAbilityService {
public:
    // One entry per request in the order asked, with the id and the source that completes it.
    // Tests answer by index, so they decide when an icon arrives.
    std::vector<std::pair<std::string, tasks::CompletionSource<std::shared_ptr<AbilityReferences>>>>
        lookups;
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        lookups.emplace_back(id, tasks::CompletionSource<std::shared_ptr<AbilityReferences>>());
        // The task stays pending until Answer completes its source, which lets a test look at the
        // row while a lookup is still open.
        return lookups.back().second.GetTask();
    }
    // The index must be that of an earlier request. The sprite is named "icon " plus the ability
    // id, so a test can tell from the name which lookup filled a cell. Tests step once afterwards
    // before they look at the icon.
    void Answer(std::size_t i) {
        AbilityDbo dbo;
        dbo.Id = lookups[i].first;
        auto data = std::make_shared<AbilityReferences>(dbo);
        data->SetIconsReference(
            std::make_shared<engine::Sprite>("icon " + lookups[i].first, nullptr, engine::Rect{}),
            nullptr);
        lookups[i].second.TrySetResult(data);
    }
    // Completes at once with no data, so nothing that awaits an effect is held up.
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo>) override {
        return tasks::CompletedTask();
    }
};

// Counts openings of the item chooser, and the other popovers do nothing. The recharge test reads
// the count to tell the chooser from the corner notice.
class CountingPopovers : public IPopoverService {
public:
    int stamina = 0;
    void OpenItemPopover(std::string) override {}
    void OpenSelectItemPopover() override { ++stamina; }
    void OpenErrorPopover(std::string, std::function<void()>) override {}
    void OpenConfirmationPopover(std::string, std::function<void(bool)>, std::string,
                                 std::string) override {}
};

class OverviewTest : public testing::WorldTest {
protected:
    OverviewTest() {
        // The services are registered before the scene is built, so the screen and its panels find
        // these doubles and not missing services.
        RegisterUserData(locator(), database);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IIntroDialogueProgressService>(intros);
        locator().Register<IAnalyticsService>(analytics);
        locator().Register<IAbilityService>(abilities);
        locator().Register<IPopoverService>(popovers);
        auto scene = engine().scenes().activeScene();
        // The real scene is built between BeginBuild and EndBuild. The screen is then searched
        // among the scene's root objects, and the panels are taken from its fields.
        engine().BeginBuild(scene);
        BuildMonsterOverviewScene(*scene, {nullptr, nullptr, nullptr});
        engine().EndBuild();
        for (const auto& root : scene->GetRootGameObjects())
            if (auto found = root->GetComponent<MonsterOverviewScreen>())
                screen = found;
        info = screen->_generalInfosUI;
        bar = screen->_bottomButtonsMonsterOverviewUI;
        listeners.Add<FinishedLoadingEvent>([this](const FinishedLoadingEvent&) { ++finished; });
        listeners.Add<CornerPopoverEvent>(
            [this](const CornerPopoverEvent& e) { corners.push_back(e.Message.Str()); });
        // Keeps the id and the nickname of the reported record, so a test can see which version of
        // the monster was announced.
        listeners.Add<UpdateMonsterEvent>([this](const UpdateMonsterEvent& e) {
            updates.push_back(e.Monsterdbo.NftId.Str() + " " + e.Monsterdbo.Nickname.Str());
        });
    }
    void Open(std::vector<MonsterDbo> records) {
        // The records go in before Setup, which shows the roster's current monster. The two steps
        // give the work started by Setup time to run.
        roster->records = std::move(records);
        screen->Setup();
        Step(2);
    }
    // A Rare monster called Cinder with a quarter of its energy, which the stamina text shows as
    // 25%. The other two numbers are the XP gained and the XP the next level asks for.
    static MonsterDbo Leveled(std::string id, std::uint32_t level, std::uint32_t xp,
                              std::uint32_t next) {
        MonsterDbo record = MonsterRecord(std::move(id), "Cinder", level, Tier::Rare);
        record.Xp = xp;
        record.NextLvl = next;
        record.CurrentEnergyPoints.Percentage = 0.25f;
        return record;
    }
    std::string Text(const std::shared_ptr<ui::Label>& label) const { return label->text(); }

    // Writes resets and reloads into one list, so the rename test can check their order as well as
    // their number. Both complete at once.
    struct ReloadRoster : testing::RecordRoster {
        std::vector<std::string> calls;
        tasks::Task<void> UpdateResetDnaMonster(MonsterDbo monster) override {
            calls.push_back("reset " + monster.NftId.Str());
            return tasks::CompletedTask();
        }
        tasks::Task<bool> UpdateMonstersDbo(bool optimize) override {
            calls.push_back(optimize ? "reload optimized" : "reload");
            return tasks::FromResult(true);
        }
    };
    std::shared_ptr<testing::MonsterChangesDatabase> database =
        std::make_shared<testing::MonsterChangesDatabase>();
    std::shared_ptr<ReloadRoster> roster = std::make_shared<ReloadRoster>();
    std::shared_ptr<testing::CountingIntros> intros = std::make_shared<testing::CountingIntros>();
    std::shared_ptr<testing::EndedScreens> analytics = std::make_shared<testing::EndedScreens>();
    std::shared_ptr<PendingAbilities> abilities = std::make_shared<PendingAbilities>();
    std::shared_ptr<CountingPopovers> popovers = std::make_shared<CountingPopovers>();
    std::shared_ptr<MonsterOverviewScreen> screen;
    std::shared_ptr<GeneralInfosUI> info;
    std::shared_ptr<ButtonsMonsterOverviewUI> bar;
    services::ListenerSet listeners;
    int finished = 0;
    std::vector<std::string> corners, updates;
};

TEST_F(OverviewTest, TheXpBlockShowsTheNextLevelBelowTheHighestAndMaxLevelAtIt) {
    // At level 89 the block shows 1000 - 250 = 750 XP needed and a bar of 250 / 1000 = 0.25. From
    // 90 on the XP numbers are ignored, the bar is full and the caption hidden, and 95 shows that
    // levels above the highest behave the same. With 0 XP to the next level, 40 gained gives 0 -
    // 40 = -40 and a full bar, so there must be no division by zero.
    const struct {
        std::uint32_t level, xp, next;
        const char *nextLevel, *needed, *bottomNext;
        float bar;
        bool caption;
    } cases[] = {{89, 250, 1000, "90", "750", "90", 0.25f, true},
                 {90, 250, 1000, "Max Level Reached", "", "Max Level", 1, false},
                 {95, 0, 0, "Max Level Reached", "", "Max Level", 1, false},
                 {12, 40, 0, "13", "-40", "13", 1, true}};
    Open({Leveled("1", 1, 0, 100)});
    ASSERT_EQ(finished, 1);
    for (const auto& c : cases) {
        // Swaps the record under the open screen and has it read again. The panels must therefore
        // overwrite what the case before left, such as the caption hidden at 95 that has to return
        // at 12.
        roster->records = {Leveled("1", c.level, c.xp, c.next)};
        screen->ApplyCurrentRecord();
        EXPECT_EQ(Text(info->_monsterLevelText), std::to_string(c.level));
        EXPECT_EQ(Text(info->_monsterNextLevelText), c.nextLevel) << c.level;
        EXPECT_EQ(Text(info->_monsterXpToNextLevelText), c.needed) << c.level;
        EXPECT_FLOAT_EQ(info->_barOfXp->fillAmount(), c.bar) << c.level;
        EXPECT_EQ(info->_xpToLevelText->gameObject()->activeSelf(), c.caption) << c.level;
        EXPECT_EQ(Text(bar->_nextLevelText), c.bottomNext) << c.level;
        EXPECT_FLOAT_EQ(bar->_barOffFastTrack->fillAmount(), c.bar) << c.level;
    }
    // Leveled sets no match history, and the wins then read 0 instead of failing or staying blank.
    EXPECT_EQ(Text(info->_monsterWinText), "0") << "no match history";
    EXPECT_EQ(Text(info->_monsterStaminaText), "25%");
}

TEST_F(OverviewTest, TheAbilityRowSkipsTheFixedSlotsAndKeepsAnIconUntilTheNextIsLookedUp) {
    MonsterDbo record = Leveled("1", 5, 0, 100);
    // Starts from an empty list, so the record holds exactly the four slots pushed below.
    record.Abilities = json::List<AbilitySlotDbo>::Empty();
    // A slot is its unlock level, whether it is fixed, and the ability id. The fixed one takes no
    // cell, so ab-ember lands in cell 0, the blank id in cell 1 and ab-void in cell 2.
    for (const AbilitySlotDbo& slot :
         {AbilitySlotDbo{1, true, "ab-fixed"}, AbilitySlotDbo{1, false, "ab-ember"},
          AbilitySlotDbo{5, false, " "}, AbilitySlotDbo{10, false, "ab-void"}})
        record.Abilities.push_back(slot);
    Open({record});
    const auto& cells = info->_abilityShowerController->_abilityShowerIcon;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_TRUE(cells[0]->IsUnlocked());
    // The slot unlocks at level 5 and the monster is level 5, so reaching the level exactly is
    // enough. The slot for level 10 stays locked and shows its level.
    EXPECT_TRUE(cells[1]->IsUnlocked());
    EXPECT_FALSE(cells[1]->_iconSpecialAbilityImage->gameObject()->activeSelf()) << "no ability";
    EXPECT_FALSE(cells[2]->IsUnlocked());
    EXPECT_EQ(Text(cells[2]->_levelToUnlockText), "Lvl 10");
    EXPECT_TRUE(cells[2]->_levelToUnlockText->gameObject()->activeSelf());
    // One lookup for four slots: the fixed slot, the blank id and the locked ab-void ask for
    // nothing.
    ASSERT_EQ(abilities->lookups.size(), 1u);
    EXPECT_EQ(abilities->lookups[0].first, "ab-ember");
    abilities->Answer(0);
    Step();
    EXPECT_EQ(cells[0]->_iconSpecialAbilityImage->sprite()->name(), "icon ab-ember");

    // A shorter list: the cells past it are locked at level 0; the first keeps its icon until
    // its new ability is looked up.
    record.Abilities = json::List<AbilitySlotDbo>::Empty();
    record.Abilities.push_back(AbilitySlotDbo{1, true, "ab-fixed"});
    record.Abilities.push_back(AbilitySlotDbo{1, false, "ab-tide"});
    roster->records = {record};
    screen->ApplyCurrentRecord();
    // The lookup for ab-tide is still open here, so the old icon has to stay instead of leaving a
    // gap.
    EXPECT_EQ(cells[0]->_iconSpecialAbilityImage->sprite()->name(), "icon ab-ember");
    EXPECT_EQ(Text(cells[1]->_levelToUnlockText), "Lvl 0");
    EXPECT_FALSE(cells[1]->IsUnlocked());
    // Answers the newest request by counting from the end, so the test does not depend on how many
    // lookups a refresh makes.
    abilities->Answer(abilities->lookups.size() - 1);
    Step();
    EXPECT_EQ(cells[0]->_iconSpecialAbilityImage->sprite()->name(), "icon ab-tide");
}

TEST_F(OverviewTest, RechargingAFullMonsterGivesTheNoticeOtherwiseTheChooserAndPotionsCapAtFull) {
    MonsterDbo record = Leveled("1", 3, 0, 100);
    Open({record});
    // At 25% there is room to recharge, so the item chooser opens and no corner notice is raised.
    bar->HandleRechargeStamina();
    EXPECT_EQ(popovers->stamina, 1);
    EXPECT_TRUE(corners.empty());
    // 25% plus 90 would be 115%, which is capped at 100%. The text is checked right after the
    // event, the bar's fill after another 3.1 seconds.
    services::Raise(StaminaPotionEvent("90"));
    EXPECT_EQ(Text(info->_monsterStaminaText), "100%");
    StepSeconds(3.1);
    EXPECT_FLOAT_EQ(info->_barOfStamina->fillAmount(), 1);

    // The record itself is filled up before the second press. The count staying at 1 shows that
    // the chooser was not opened again and the notice came in its place.
    roster->records[0].CurrentEnergyPoints.Percentage = 1;
    bar->HandleRechargeStamina();
    EXPECT_EQ(popovers->stamina, 1);
    EXPECT_EQ(corners, std::vector<std::string>{"Monster is already at MAX stamina!"});
}

TEST_F(OverviewTest, TheRenamePopupAsksTheServerAndReportsTheMonsterWhateverTheAnswer) {
    // The stack goes in before the screen opens, because the popup shows how many name tags the
    // player has.
    database->stacks["nameTag"] = ItemStackDbo{"nameTag", 2};
    Open({Leveled("1", 3, 0, 100)});
    Step(2);
    auto popup = info->_popupRename;
    EXPECT_EQ(Text(popup->_textQuantityTag), "YOU HAVE: 2");
    EXPECT_FALSE(popup->IsOpen());
    popup->_editBttn->onClick.Invoke();
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_FALSE(popup->_confirmBttn->_button->interactable());
    // Text switches the confirm button on and clearing the field switches it off again, so the
    // button follows the field and not just its first change.
    popup->_monsterNameField->SetText("Sparky");
    EXPECT_TRUE(popup->_confirmBttn->_button->interactable());
    popup->_monsterNameField->SetText("");
    EXPECT_FALSE(popup->_confirmBttn->_button->interactable()) << "an empty name is not offered";

    // The refusal comes first, while the name label is still empty, so a name shown without the
    // server's consent would be seen. The accepted name has markup characters and must be shown as
    // typed.
    const struct {
        bool accepted;
        const char* shown;
    } answers[] = {{false, ""}, {true, "Sparky <b>"}};
    for (const auto& answer : answers) {
        // The answer is set before the confirm click, because the double replies with it. The
        // popup closes after a refusal as well, so it is opened again in each round.
        database->renameAnswer = RenameMonsterResponse{answer.accepted, nullptr};
        popup->Open();
        popup->_monsterNameField->SetText("Sparky <b>");
        popup->_confirmBttn->_button->onClick.Invoke();
        Step();
        EXPECT_EQ(popup->_monsterName->PlainText(), answer.shown);
        EXPECT_FALSE(popup->IsOpen());
    }
    // Both confirmations reached the server, the refused one included, and the second carries the
    // monster id and the name exactly as typed.
    ASSERT_EQ(database->renames.size(), 2u);
    EXPECT_EQ(database->renames[1].MonsterId, "1");
    EXPECT_EQ(database->renames[1].NewNickname, "Sparky <b>");
    // The overview reloads the monster (with the record as it was) after every confirmation.
    EXPECT_EQ(updates, (std::vector<std::string>{"1 Cinder", "1 Cinder"}));
    // Each of the two resets of monster 1 is followed by a reload. Plain "reload" also shows that
    // UpdateMonstersDbo was called with optimize false.
    EXPECT_EQ(roster->calls,
              (std::vector<std::string>{"reload", "reset 1", "reload", "reset 1", "reload"}));
}

TEST_F(OverviewTest, TheArrowsStepTheRosterAndAnyGroupCloseEndsTheScreen) {
    Open({Leveled("1", 3, 0, 100), MonsterRecord("2", "Brine", 7, Tier::Epic)});
    EXPECT_EQ(Text(info->_monsterNameInputField), "Cinder");
    // With two monsters the first press, left from Cinder at index 0, wraps to Brine at the end.
    // The last press, right from Brine, wraps back to Cinder, so both ends are covered.
    const struct {
        bool right;
        const char* name;
    } presses[] = {{false, "Brine"}, {false, "Cinder"}, {true, "Brine"}, {true, "Cinder"}};
    for (const auto& press : presses) {
        (press.right ? screen->_cycleMonsterThrough->_selectMonsterRightArrowButton
                     : screen->_cycleMonsterThrough->_selectMonsterLeftArrowButton)
            ->onClick.Invoke();
        EXPECT_EQ(Text(info->_monsterNameInputField), press.name);
    }
    // The bottom bar must follow the arrows too: Cinder is level 3 and Brine level 7.
    EXPECT_EQ(Text(bar->_monsterLevelText), "3");
    bool closed = false;
    gorvane::testing::KeepForTest(
        screen->OnCloseSelf().Add([&](const std::shared_ptr<IUIScreen>&) { closed = true; }));
    // The close comes as an event from the side menu, not from a button on this screen. Its text
    // must arrive unchanged in the analytics entry.
    services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, "SideMenu_EditDna"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(analytics->ended, std::vector<std::string>{"10 1 SideMenu_EditDna"});
    screen->Dispose();
    // The four presses ended at index 0. With two monsters a step to the right would give 1, so
    // staying at 0 proves that the disposed screen no longer listens.
    services::Raise(MonsterSelectionChangeEvent{DragDirection::RightDrag});
    EXPECT_EQ(roster->index, 0) << "no listener after the screen went";
}

}  // namespace
}  // namespace gorvane
