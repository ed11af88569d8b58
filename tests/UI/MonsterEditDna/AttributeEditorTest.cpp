// The attribute editor: the point rules, the free points shared by the cards' pending points,
// one save request per confirmation carrying the six absolute base values, the cards shown again
// after a saved or refused save, the confirm button's state and the health record's level term.
#include <gtest/gtest.h>

#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Content/ContentSystem.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// The cases fit 50 points, plus 4 for each level up to 15, plus a tier bonus of 0 for F2P, 3 for
// Common, 7 for Rare and 25 for Unique. Level 14 Rare gives 50 + 56 + 7 = 113, and Unique has 135
// at level 15 and at level 40 alike.
TEST(AttributePointsTest, TotalPointsFollowLevelUpToFifteenAndTheTier) {
    const struct {
        std::uint32_t level;
        Tier tier;
        int total;
    } cases[] = {{1, Tier::Common, 57},   {14, Tier::Rare, 113}, {15, Tier::Unique, 135},
                 {40, Tier::Unique, 135}, {20, Tier::F2P, 110},  {0, Tier::F2P, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(MonsterAttributesHud::TotalPoints(c.level, c.tier), c.total)
            << "level " << c.level << " tier " << static_cast<int>(c.tier);
}

// Each base value counts by its whole part, so 9.9 uses 9 points and the sum is 52. Level 3 F2P
// has 50 + 12 = 62 points, which leaves 10. Six values of 20 use 120, more than the total, and the
// result stops at 0.
TEST(AttributePointsTest, FreePointsAreTheTotalLessTheWholeBaseValuesAndNeverNegative) {
    testing::StatMonster monster;
    monster.record = MonsterRecord("1", "A", 3, Tier::F2P, {9, 10, 8, 8, 8, 9.9f});
    EXPECT_EQ(MonsterAttributesHud::UsedPoints(monster), 52);
    EXPECT_EQ(MonsterAttributesHud::FreePoints(monster), 10);
    monster.record = MonsterRecord("1", "A", 3, Tier::F2P, {20, 20, 20, 20, 20, 20});
    EXPECT_EQ(MonsterAttributesHud::FreePoints(monster), 0);
}

// Tells the HUD to show the roster's monster again, as the screen does.
class ScreenDouble : public IEditDnaScreen {
public:
    // Weak, so that this double does not keep the HUD alive. The fixture sets it once the scene is
    // built; until then a call is counted but shows nothing.
    std::weak_ptr<MonsterAttributesHud> hud;
    std::shared_ptr<IMonsterPersistence> roster;
    int shownAgain = 0;
    // Ignores the id and shows the roster's current monster, so what appears after a save depends
    // on whether the roster was reloaded before this call.
    void UpdateMonsterWhenChangeAttribute(const std::string&) override {
        ++shownAgain;
        if (auto h = hud.lock())
            h->SetMonster(roster->GetCurrentIndexImonster());
    }
};

class AttributeEditorTest : public testing::WorldTest {
protected:
    // Installs the content system and registers the doubles before building the scene, so that
    // they can be found while it is built. The HUD and the detail panel are then taken from the
    // real EditDnaScreen, while the locator's IEditDnaScreen remains the double, which counts the
    // calls.
    AttributeEditorTest() {
        content::ContentSystem::Install(
            content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
        locator().Register<IGlobalDatabaseService>(catalogue);
        RegisterUserData(locator(), database);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IEditDnaScreen>(screen);
        auto scene = engine().scenes().activeScene();
        engine().BeginBuild(scene);
        BuildEditDnaScene(*scene, {nullptr, nullptr, nullptr,
                                   DnaEffectsIconData::Load(data::DataAssets(), "Default")});
        engine().EndBuild();
        for (const auto& root : scene->GetRootGameObjects())
            if (auto found = root->GetComponent<EditDnaScreen>()) {
                hud = found->_monsterAttributesHud;
                detail = found->_dnaDetail;
            }
        screen->hud = hud;
        screen->roster = roster;
    }
    // The installed content system is shared state, so it is removed here, before the fixture's
    // members and the world of the base class are destroyed.
    ~AttributeEditorTest() override { content::ContentSystem::Install(nullptr); }

    // Level 3, free-to-play: 62 points, 52 used.
    void ShowTenFreePoints() {
        // The six values stand in the order speed, power, dexterity, focus, strength, health.
        // `serverCopy` is what a reload brings back; it starts equal to the records, and a test
        // changes it to play the server's side of a save.
        roster->records = {MonsterRecord("7", "Cinder", 3, Tier::F2P, {9, 10, 8, 8, 8, 9})};
        roster->serverCopy = roster->records;
        // Both parts are set up before the monster is shown, and the steps after that let the
        // display catch up.
        hud->Setup();
        detail->Setup();
        hud->SetMonster(roster->GetCurrentIndexImonster());
        Step(3);
    }
    // Finds a card by its attribute id, such as "power". An unknown id gives null, which the
    // callers use without a check.
    std::shared_ptr<AttributeController> Card(const std::string& id) {
        for (const auto& card : hud->_attributeControllers)
            if (card->Attribute().Id == id)
                return card;
        return nullptr;
    }
    // Selects the card and lets its icon load.
    void Select(const std::string& id) {
        Card(id)->HandleSelectDnaClick();
        Step(3);
    }
    // Sets the pending points of the selected card, so Select has to come first. The value is the
    // card's whole pending amount, not an addition: Slide(1) then Slide(0) leaves nothing pending.
    void Slide(float value) { detail->_dnaSlider->SetValue(value); }
    std::string FreeLabel() const { return detail->_avaliablePointsText->text(); }
    bool ConfirmOn() const { return detail->_confirmDNAAttributesButton->_button->interactable(); }
    // Answers yes to the confirmation directly, without going through the button, so it also works
    // while the button is disabled.
    void Confirm() {
        detail->HandleConfirmDNAButtonClick(true);
        Step(3);
    }

    // These doubles are created by their initialisers before the constructor body runs, which is
    // why it can register them. The tests keep the same objects to set answers and read what was
    // sent.
    std::shared_ptr<testing::DnaCatalogue> catalogue = std::make_shared<testing::DnaCatalogue>();
    std::shared_ptr<testing::MonsterChangesDatabase> database =
        std::make_shared<testing::MonsterChangesDatabase>();
    std::shared_ptr<testing::RecordRoster> roster = std::make_shared<testing::RecordRoster>();
    std::shared_ptr<ScreenDouble> screen = std::make_shared<ScreenDouble>();
    std::shared_ptr<MonsterAttributesHud> hud;
    std::shared_ptr<DnaDetail> detail;
};

TEST_F(AttributeEditorTest, PendingPointsOfOneCardLeaveTheRestOfTheFreePointsToTheOthers) {
    ShowTenFreePoints();
    EXPECT_EQ(FreeLabel(), "10");
    Select("power");
    Slide(6);
    EXPECT_EQ(FreeLabel(), "4");
    EXPECT_EQ(Card("power")->_addPointsText->text(), "+6");
    Select("dexterity");
    // A card's slider reaches its own pending points plus those still free. With 6 of the 10 on
    // power, dexterity can take 0 + 4.
    EXPECT_EQ(detail->_dnaSlider->maxValue(), 4);
    Slide(4);
    EXPECT_EQ(FreeLabel(), "0");
    EXPECT_EQ(Card("dexterity")->_addPointsText->text(), "+4");
    // The slider cannot take more than is free.
    Slide(9);
    EXPECT_EQ(Card("dexterity")->AddPoints(), 4);
    // Coming back to power restores its 6 pending points. Nothing is free any more, so the maximum
    // is 6 + 0.
    Select("power");
    EXPECT_EQ(detail->_dnaSlider->value(), 6);
    EXPECT_EQ(detail->_dnaSlider->maxValue(), 6);
    EXPECT_EQ(hud->SumAndReturnAddedPoints(), 10);
}

TEST_F(AttributeEditorTest, AConfirmationSendsOneRequestWithTheSixAbsoluteValues) {
    ShowTenFreePoints();
    Select("power");
    Slide(6);
    Select("dexterity");
    Slide(4);
    // A no sends nothing but keeps the pending points: the yes below still sends power 16 and
    // dexterity 12.
    detail->HandleConfirmDNAButtonClick(false);
    EXPECT_TRUE(database->increases.empty()) << "a no sends nothing";

    // Set before confirming, because a successful save reads the monster again from here. These
    // values add up to 62, the whole total, so no free points remain afterwards.
    roster->serverCopy = {MonsterRecord("7", "Cinder", 3, Tier::F2P, {9, 16, 12, 8, 8, 9})};
    Confirm();
    ASSERT_EQ(database->increases.size(), 1u);
    const IncreaseAttributePayload& sent = database->increases[0];
    EXPECT_EQ(sent.MonsterId, "7");
    // The request carries each attribute's new base value, not the increase: power 10 + 6 = 16,
    // dexterity 8 + 4 = 12. The current values stay as they were, and unchanged attributes are
    // sent too.
    const struct {
        const char* id;
        float base, current;
    } expected[] = {{"speed", 9, 9}, {"power", 16, 10},  {"dexterity", 12, 8},
                    {"focus", 8, 8}, {"strength", 8, 8}, {"health", 9, 9}};
    ASSERT_EQ(sent.AttributeIncreaseValues.size(), 6u);
    // The order matters as well as the values, since each entry is compared by position.
    for (std::size_t i = 0; i < 6; ++i) {
        const AttributeDbo& a = sent.AttributeIncreaseValues[i];
        EXPECT_EQ(a.Id, expected[i].id);
        EXPECT_EQ(a.BaseValue, expected[i].base) << a.Id.Str();
        EXPECT_EQ(a.CurrentValue, expected[i].current) << a.Id.Str();
        EXPECT_EQ(a.InitialValue, 0) << a.Id.Str();
    }
    // The saved monster is read again and shown.
    EXPECT_EQ(roster->reloaded, std::vector<std::string>{"7"});
    EXPECT_EQ(screen->shownAgain, 1);
    EXPECT_EQ(Card("power")->_valueText->text(), "16");
    EXPECT_EQ(FreeLabel(), "0");

    // A confirmation without pending points sends nothing more.
    Confirm();
    EXPECT_EQ(database->increases.size(), 1u);
}

TEST_F(AttributeEditorTest, ARefusedSaveShowsTheMonsterAsTheServerHoldsItSoNothingInflatesLater) {
    ShowTenFreePoints();
    // The refusal leaves the roster without a reload, so its unchanged record is shown again and
    // the 6 pending points are dropped.
    database->increaseAnswer = IncreaseAttributeResponse{false, "Not enough attribute points"};
    Select("power");
    Slide(6);
    Confirm();
    ASSERT_EQ(database->increases.size(), 1u);
    EXPECT_TRUE(roster->reloaded.empty());
    EXPECT_EQ(screen->shownAgain, 1) << "the busy state ends and the monster shows again";
    EXPECT_EQ(Card("power")->Attribute().BaseValue, 10);
    EXPECT_EQ(Card("power")->_valueText->text(), "10");
    EXPECT_EQ(FreeLabel(), "10");

    database->increaseAnswer = IncreaseAttributeResponse{true, nullptr};
    Select("power");
    Slide(2);
    Confirm();
    ASSERT_EQ(database->increases.size(), 2u);
    // Index 1 is power. The refused 6 points must not have stayed in the card's base value: 10 + 2
    // gives 12, where a leftover would give 18.
    EXPECT_EQ(database->increases[1].AttributeIncreaseValues[1].BaseValue, 12);
    EXPECT_EQ(database->increases[1].AttributeIncreaseValues[1].CurrentValue, 10);
}

TEST_F(AttributeEditorTest, TheConfirmButtonFollowsTheSelectedCardsPendingPoints) {
    ShowTenFreePoints();
    EXPECT_FALSE(ConfirmOn());
    Select("power");
    Slide(3);
    EXPECT_TRUE(ConfirmOn());
    Select("dexterity");
    EXPECT_TRUE(ConfirmOn()) << "selecting another card leaves the button as it was";
    // Going to 1 first makes the return to 0 a real change of the slider, and it is the change
    // that updates the button. Power's 3 pending points do not count, as the button follows the
    // selected card.
    Slide(1);
    Slide(0);
    EXPECT_FALSE(ConfirmOn()) << "the selected card has nothing pending";
    EXPECT_EQ(Card("power")->AddPoints(), 3);
}

TEST_F(AttributeEditorTest, ShowingAnotherMonsterClearsThePendingPointsAndSelectsTheFirstCard) {
    ShowTenFreePoints();
    Select("power");
    Slide(5);
    // Level 1 Rare has 50 + 4 + 7 = 61 points and this monster uses 30, so 31 are free. The 5
    // points pending on power belonged to the previous monster and must not lower that number.
    roster->records = {MonsterRecord("8", "Brine", 1, Tier::Rare, {5, 5, 5, 5, 5, 5})};
    hud->SetMonster(roster->GetCurrentIndexImonster());
    Step(3);
    for (const auto& card : hud->_attributeControllers) {
        EXPECT_EQ(card->_addPointsText->text(), "+0") << card->Attribute().Id.Str();
        EXPECT_EQ(card->_selectedDna->activeSelf(), card == hud->_attributeControllers.front())
            << card->Attribute().Id.Str();
    }
    EXPECT_EQ(FreeLabel(), "31");
    EXPECT_EQ(detail->_dnaTittle->text(), "Speed");
}

TEST_F(AttributeEditorTest, OnlyTheRecordNamedHealthColonAddsTheCappedLevelToItsEffects) {
    const struct {
        const char* name;
        std::uint32_t level;
        const char* value;
    } cases[] = {{"Health:", 22, "58 pts"}, {"Health:", 4, "36 pts"}, {"Health", 22, "28 pts"}};
    for (const auto& c : cases) {
        // The catalogue key stays "Health"; it is the record's Name that decides whether the level
        // counts. It is changed before Setup, so that each round starts from the new name.
        catalogue->dna->at("Health").Name = c.name;
        roster->records = {MonsterRecord("9", "Boulder", c.level, Tier::F2P, {5, 5, 5, 5, 5, 9})};
        hud->Setup();
        detail->Setup();
        hud->SetMonster(roster->GetCurrentIndexImonster());
        // For "Health:", level 22 counts as 15 and gives 28 + 30 = 58, and level 4 gives 28 + 8 =
        // 36. Without the colon the level adds nothing and 28 remains.
        Select("health");
        // 10 + 2 x 9, and 2 x min(level, 15) for "Health:".
        EXPECT_EQ(detail->EffectViews[0]->_dnaEffectValue->text(), c.value)
            << c.name << " level " << c.level;
        // Ends the round's setup, because the next case calls Setup on the same HUD again.
        hud->Dispose();
    }
}

}  // namespace
}  // namespace gorvane
