// The monster generator and its slot purchase panel: the slot positions and what each reads,
// the cap at ten monsters, a generation that selects the new monster, a failed generation that
// turns the buttons back on, the genesis icons, and the panel's quantity, total and purchase.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/MonsterGenerator/MonsterGeneratorScene.h"
#include "UI/MonsterGenerator/MonsterGeneratorScreen.h"
#include "UI/MonsterGenerator/PopupBuyMonsterSlot.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// The server's side as the generator reads it: the account's free-to-play ids, their monsters
// and the wallet. A generation either adds a monster and announces the reload, is refused (the
// service reports it and announces nothing) or fails outright.
class GeneratorDatabase : public testing::FakeMonsterRoster,
                          public testing::FakeMonsterCreation,
                          public testing::FakeWallet {
public:
    enum class Generation { Succeeds, Refused, Throws };
    std::vector<std::string> ids;
    std::map<std::string, MonsterDbo> stored;
    WalletDbo wallet{};
    Generation generation = Generation::Succeeds;
    int generations = 0;
    std::vector<BuyItemPayload> purchases;

    // Keeps `ids` and `stored` in step. Adding an id twice replaces the record but lists the id
    // twice.
    void Add(const MonsterDbo& monster) {
        ids.push_back(monster.NftId.Str());
        stored[monster.NftId.Str()] = monster;
    }
    // Returns a copy of the ids, so a list the screen already holds does not grow when a
    // generation adds a monster. The screen has to ask again to see it.
    tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() override {
        return tasks::FromResult(
            ReadOnlyList<std::string>(std::make_shared<const std::vector<std::string>>(ids)));
    }
    // Without a wanted list it answers for all of `ids`. Results follow the order asked for, and
    // ids with no stored record are left out instead of failing. The two flags are ignored.
    tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> wanted, bool, bool) override {
        auto list = std::make_shared<std::vector<MonsterDbo>>();
        for (const auto& id : wanted.value_or(ids))
            if (auto found = stored.find(id); found != stored.end())
                list->push_back(found->second);
        return tasks::FromResult(ReadOnlyList<MonsterDbo>(list));
    }
    // Hands out a fresh copy, so a test can change `wallet` after the screen has loaded and the
    // screen learns of it with its next fetch.
    tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() override {
        return tasks::FromResult(std::make_shared<WalletDbo>(wallet));
    }
    // The monster is added before the event is raised, because a listener may read the ids and
    // records right away. The event goes out before this call returns, so listeners run ahead of
    // whatever the caller does after its await.
    tasks::Task<void> GenerateMonsterAsync() override {
        ++generations;
        if (generation != Generation::Succeeds)
            return Failed(generation == Generation::Throws);
        if (generation == Generation::Succeeds) {
            // The id comes from the call count, so the first generation makes "new-1" and repeated
            // ones can't collide with each other.
            Add(MonsterRecord("new-" + std::to_string(generations), "Fresh", 1, Tier::F2P));
            services::Raise(MonsterCompleteReloadEvent{});
        }
        return tasks::CompletedTask();
    }
    // The answer comes a frame later: a refusal (reported by the service) or a failure.
    static tasks::Task<void> Failed(bool throws) {
        // Waiting a frame leaves a gap in which a test can see the buttons switched off. After it,
        // a refusal ends the task normally, so the caller gets neither an exception nor a reload
        // event to react to.
        co_await tasks::NextFrame();
        if (throws)
            throw std::runtime_error("the server is gone");
    }
    // Records the purchase and reports success, but leaves `wallet` alone: slots bought here do
    // not show up in a later fetch.
    tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) override {
        purchases.push_back(payload);
        return tasks::FromResult(BuyItemResponse{true, nullptr});
    }
};

// One object plays both the roster and the spawn service, so the tests can read what the screen
// did with either from the same place.
class GeneratorRoster : public testing::IdleMonsterPersistence,
                        public testing::IdleMonsterSpawnService {
public:
    // Holds a single monster, which spawning returns whatever records are passed in. The screen
    // dresses it again as the selection moves.
    MonsterList spawned{std::make_shared<testing::StatMonster>()};
    MonsterMap map;
    // Ids in the order they were put on the monster. The tests read the last entry to learn what
    // is displayed now.
    std::vector<std::string> dressed;
    int rosterUpdates = 0;

    const MonsterList& SpawnedMonsters() const override { return spawned; }
    const MonsterMap& MonsterDboDictionary() const override { return map; }
    tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>&, std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
        std::vector<std::shared_ptr<SpawnPoints>>,
        std::vector<std::shared_ptr<SpawnPoints>>) override {
        return tasks::FromResult(spawned);
    }
    // Counts the request without adding the new monsters to `map`, so the map still holds just
    // what `Open` put there.
    tasks::Task<void> HandleUpdateMonsters(std::vector<MonsterDbo>) override {
        ++rosterUpdates;
        return tasks::CompletedTask();
    }
    // Notes the id alone; the record is not copied to the monster.
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster>, MonsterDbo dbo, bool) override {
        dressed.push_back(dbo.NftId.Str());
        return tasks::CompletedTask();
    }
};

// The store with the slot entry at `price`, or without it.
class SlotStore : public testing::IdleCatalogue {
public:
    std::optional<int> price = 50;
    // Throws both for an unknown id and when `price` is empty, which is how a test takes the slot
    // entry out of the store.
    ItemShopDbo FetchSingleItemShop(const std::string& id) override {
        if (!price || id != "f2pSlot")
            throw std::out_of_range(id);
        ItemShopDbo entry;
        entry.ItemId = id;
        entry.PriceOptions = std::make_shared<PriceOptions>();
        entry.PriceOptions->Price = *price;
        return entry;
    }
};

class MonsterGeneratorTest : public testing::WorldTest {
protected:
    // The services are registered here, but the scene is built later in `Open`, so a test can
    // still change the store or the database first.
    MonsterGeneratorTest() {
        RegisterUserData(locator(), database);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IMonsterSpawnService>(roster);
        locator().Register<IAudioService>(audio);
        locator().Register<IIntroDialogueProgressService>(intros);
        locator().Register<IGlobalDatabaseService>(store);
        listeners.Add<FinishedLoadingEvent>([this](const FinishedLoadingEvent& e) {
            // Other screens raise this event type as well, so the count is limited to the
            // generator's own screen.
            if (e.Screen() == ScreensRecorded::monster_generator)
                ++finished;
        });
    }
    // The listener captures `this` and increments `finished`. It is removed before the members go,
    // so an event raised later can't reach a destroyed fixture.
    ~MonsterGeneratorTest() override { listeners.RemoveAll(); }

    // Fills the account, builds the scene and waits for the load to end, in that order, because
    // the screen reads ids and wallet while loading. Monster i has id "m<i>", name "Mon <i>" and
    // level i + 1. A failed assertion in here returns from this helper alone, and the test body
    // carries on after it.
    void Open(int monsters, int freeSlots = 1) {
        for (int i = 0; i < monsters; ++i) {
            const MonsterDbo monster =
                MonsterRecord("m" + std::to_string(i), "Mon " + std::to_string(i),
                              static_cast<std::uint32_t>(i + 1), Tier::F2P);
            database->Add(monster);
            // Overwrites on purpose: tests that open the screen in a loop reuse the same ids, and
            // the roster is not reset between rounds.
            roster->map.insert_or_assign(monster.NftId.Str(), monster);
        }
        database->wallet.MonsterSlot = freeSlots;
        database->wallet.MonsterRoll = 4;
        auto scene = engine().scenes().activeScene();
        engine().BeginBuild(scene);
        BuildMonsterGeneratorScene(*scene, {nullptr, "", nullptr, nullptr});
        engine().EndBuild();
        // Searches the roots without stopping at the first hit, so the last match wins. Tests that
        // open twice destroy the old roots beforehand, which leaves one candidate.
        for (const auto& root : scene->GetRootGameObjects())
            if (auto found = root->GetComponent<MonsterGeneratorScreen>())
                screen = found;
        ASSERT_TRUE(screen);
        screen->Setup();
        // Loading spans several tasks, so the helper waits for the screen's own signal instead of
        // a fixed number of frames.
        ASSERT_TRUE(RunUntil([this] { return screen->Loaded(); }));
    }
    MonsterGeneratorInfoPanelScreen& Info() { return *screen->_monsterGeneratorInfoPanelScreen; }
    MonsterGeneratorMonsterSectionScreen& Section() {
        return *screen->_monsterGeneratorMonsterSectionScreen;
    }
    std::string SlotText() { return Section()._slotIdText->text(); }
    bool UnlockTextShown() { return Section()._unlockText->gameObject()->activeSelf(); }
    bool GenerateOn() { return Info().GenerateMonsterButton->interactable(); }
    void Arrow(bool right) { (right ? screen->_rightArrow : screen->_leftArrow)->onClick.Invoke(); }
    // Goes through the button's `Press`, which reports false when the button can't be used, so a
    // disabled button fails the test here. The frame afterwards lets the generation get under way.
    void Generate() {
        ASSERT_TRUE(Info().GenerateMonsterButton->Press());
        Step();
    }

    std::shared_ptr<GeneratorDatabase> database = std::make_shared<GeneratorDatabase>();
    std::shared_ptr<GeneratorRoster> roster = std::make_shared<GeneratorRoster>();
    std::shared_ptr<testing::QuietAudio> audio = std::make_shared<testing::QuietAudio>();
    std::shared_ptr<testing::CountingIntros> intros = std::make_shared<testing::CountingIntros>();
    std::shared_ptr<SlotStore> store = std::make_shared<SlotStore>();
    std::shared_ptr<MonsterGeneratorScreen> screen;
    services::ListenerSet listeners;
    int finished = 0;
};

TEST_F(MonsterGeneratorTest, AnAccountWithoutMonstersOpensOnTheNewSlot) {
    // With no monsters, position 0 is already the new slot. The free slot count alone decides
    // between the unlock and the lock display.
    const struct {
        int freeSlots;
        const char* text;
        bool unlockShown, lockShown;
    } cases[] = {
        {1, MonsterGeneratorMonsterSectionScreen::UNLOCK_AVAILABLE, true, false},
        {0, MonsterGeneratorMonsterSectionScreen::LOCKED_MONSTER, false, true},
    };
    for (const auto& c : cases) {
        // The next line assigns a blank state into the existing object rather than making a new
        // one, because the locator holds that same object.
        SCOPED_TRACE(c.freeSlots);
        *database = GeneratorDatabase{};
        // Cleared so that the last entry checked below can't come from the previous case.
        roster->dressed.clear();
        Open(0, c.freeSlots);
        EXPECT_EQ(finished, 1);
        // Set back to zero so that the next case again expects exactly one event.
        finished = 0;
        EXPECT_EQ(screen->SelectedPosition(), 0);
        EXPECT_EQ(SlotText(), "SLOT: 1");
        ASSERT_FALSE(roster->dressed.empty());
        EXPECT_EQ(roster->dressed.back(), MonsterGeneratorScreen::BlackMonster);
        EXPECT_TRUE(screen->_buySlotBttn->interactable());
        EXPECT_TRUE(UnlockTextShown());
        EXPECT_EQ(Section()._unlockText->text(), c.text);
        EXPECT_EQ(Section()._unlockGO->activeSelf(), c.unlockShown);
        EXPECT_EQ(Section()._lockGO->activeSelf(), c.lockShown);
        // Without a free slot the generate button is unusable and nothing is asked.
        EXPECT_EQ(GenerateOn(), c.freeSlots > 0);
        // Calls the handler directly, past the button. With no free slot the count must stay 0, so
        // the handler has to check for itself and can't rely on the disabled button.
        screen->GenerateMonster();
        Step();
        EXPECT_EQ(database->generations, c.freeSlots > 0 ? 1 : 0);
        // Removes this round's screen, and the frame after it lets the destruction take effect, so
        // the next `Open` starts from an empty scene.
        for (const auto& root : engine().scenes().activeScene()->GetRootGameObjects())
            engine::GameObject::Destroy(root);
        Step();
    }
}

TEST_F(MonsterGeneratorTest, TheArrowsStopAtTheFirstMonsterAndAtTheNewSlot) {
    Open(3);
    EXPECT_EQ(Info()._monsterName->text(), "Mon 0");
    EXPECT_EQ(Info()._accountReroll->text(), "4 ROLLS AVAILABLE");
    EXPECT_FALSE(screen->_buySlotBttn->interactable());
    EXPECT_FALSE(UnlockTextShown());
    // At position 0 a press to the left changes nothing: the selection does not wrap around,
    // unlike the roster on the DNA screen.
    Arrow(false);
    EXPECT_EQ(screen->SelectedPosition(), 0);
    EXPECT_EQ(SlotText(), "SLOT: 1");

    // Three monsters take positions 0 to 2 and the new slot is position 3. The label is the
    // position plus one, and the fourth press repeats the last pair because the selection stops
    // there.
    const std::pair<int, const char*> steps[] = {
        {1, "SLOT: 2"}, {2, "SLOT: 3"}, {3, "SLOT: 4"}, {3, "SLOT: 4"}};
    for (const auto& [position, label] : steps) {
        Arrow(true);
        EXPECT_EQ(screen->SelectedPosition(), position);
        EXPECT_EQ(SlotText(), label);
    }
    // The new slot: placeholder, empty panels, the buy button usable, no reroll.
    EXPECT_EQ(roster->dressed.back(), MonsterGeneratorScreen::BlackMonster);
    EXPECT_EQ(Info()._monsterName->text(), "");
    EXPECT_TRUE(screen->_buySlotBttn->interactable());
    EXPECT_FALSE(Info().RerollMonsterButton->enabled());
    EXPECT_TRUE(GenerateOn());
    // Going back from position 3 to 2 has to restore what the new slot blanked out, namely the
    // name and the reroll button.
    Arrow(false);
    EXPECT_EQ(Info()._monsterName->text(), "Mon 2");
    EXPECT_TRUE(Info().RerollMonsterButton->enabled());
}

TEST_F(MonsterGeneratorTest, TenMonstersCloseTheNewSlot) {
    Open(10);
    // Ten presses from position 0 end on position 10, one past the last monster (0 to 9). The
    // position can still be reached at the cap, but it shows the maximum text in place of a slot
    // number.
    for (int i = 0; i < 10; ++i)
        Arrow(true);
    EXPECT_EQ(screen->SelectedPosition(), 10);
    EXPECT_EQ(SlotText(), MonsterGeneratorMonsterSectionScreen::MAX_SLOTS);
    EXPECT_FALSE(GenerateOn());
    EXPECT_FALSE(Info().RerollMonsterButton->interactable());
    // A press on the disabled button is refused and returns false, so no request reaches the
    // database.
    EXPECT_FALSE(Info().GenerateMonsterButton->Press());
    EXPECT_EQ(database->generations, 0);
}

TEST_F(MonsterGeneratorTest, AGenerationSelectsTheNewMonsterOnceTheButtonsAreBack) {
    Open(2);
    // Two presses with two monsters lead to position 2, the new slot, where a generation is
    // possible.
    Arrow(true);
    Arrow(true);
    // Changed after loading on purpose. The screen still works with the one free slot it read
    // earlier, so the button can be pressed, and the zero appears once the wallet is fetched
    // again.
    database->wallet.MonsterSlot = 0;
    Generate();
    EXPECT_EQ(database->generations, 1);
    EXPECT_FALSE(GenerateOn());
    // Stops at 400 ms, short of the 500 ms wait, to catch buttons that come back too early.
    StepSeconds(0.4);
    EXPECT_FALSE(GenerateOn()) << "the buttons come back 500 ms after the placeholder";
    // Waits on the monster count instead of a fixed time, since the refresh runs through several
    // reads. The frames that follow let the selection settle.
    ASSERT_TRUE(RunUntil([this] { return screen->MonsterCount() == 3; }));
    Step(3);
    EXPECT_FALSE(GenerateOn()) << "the wallet read again has no free slot left";
    EXPECT_TRUE(Info().RerollMonsterButton->interactable());
    EXPECT_EQ(SlotText(), "SLOT: 3");
    // The position number has not moved, but its meaning has: 2 was the new slot and is now the
    // third monster, while the new slot has become position 3.
    EXPECT_EQ(screen->SelectedPosition(), 2);
    EXPECT_EQ(Info()._monsterName->text(), "Fresh");
    EXPECT_EQ(roster->dressed.back(), "new-1");
    // The roster map was filled with "m0" and "m1", so "new-1" is missing from it and one update
    // is expected.
    EXPECT_EQ(roster->rosterUpdates, 1) << "the roster lacks the new monster";
    // The refresh read the wallet again: no free slot is left.
    Arrow(true);
    EXPECT_EQ(Section()._unlockText->text(), MonsterGeneratorMonsterSectionScreen::LOCKED_MONSTER);
}

TEST_F(MonsterGeneratorTest, AFailedGenerationTurnsTheButtonsBackOn) {
    // A refusal ends the task quietly and the other case throws. Both have to lead to the same
    // state, so they share one set of checks.
    for (auto failure :
         {GeneratorDatabase::Generation::Refused, GeneratorDatabase::Generation::Throws}) {
        SCOPED_TRACE(static_cast<int>(failure));
        *database = GeneratorDatabase{};
        Open(1);
        Arrow(true);
        // Set after `Open` because the reset above put the database back to succeeding.
        database->generation = failure;
        // Pressed directly instead of through `Generate`, which would step a frame. The failure
        // arrives one frame later, so the disabled buttons have to be checked before any frame
        // passes.
        ASSERT_TRUE(Info().GenerateMonsterButton->Press());
        EXPECT_FALSE(GenerateOn());
        EXPECT_FALSE(Info().RerollMonsterButton->interactable());
        // The first frame ends the wait inside `Failed`; the second leaves room for the screen to
        // react to it.
        Step(2);
        EXPECT_EQ(database->generations, 1);
        EXPECT_TRUE(GenerateOn());
        EXPECT_TRUE(Info().RerollMonsterButton->interactable());
        EXPECT_EQ(screen->MonsterCount(), 1u);
        // Position 1 is still the new slot, since no monster was added. The failed attempt leaves
        // the selection where it was.
        EXPECT_EQ(SlotText(), "SLOT: 2");
        // A second try goes out as well.
        Generate();
        Step(2);
        EXPECT_EQ(database->generations, 2);
        EXPECT_TRUE(GenerateOn());
        for (const auto& root : engine().scenes().activeScene()->GetRootGameObjects())
            engine::GameObject::Destroy(root);
        Step();
    }
}

TEST_F(MonsterGeneratorTest, GenesisIconsShowTheFirstTwoKindsWithSplitNames) {
    Open(0);
    // The sprites share one name and size, so the checks below compare pointers to tell which one
    // an icon uses.
    std::array<std::shared_ptr<engine::Sprite>, 6> sprites;
    for (auto& sprite : sprites)
        sprite = std::make_shared<engine::Sprite>("genesis", nullptr, engine::Rect{0, 0, 1, 1});
    Info()._genesisSprites = sprites;
    MonsterDbo monster = MonsterRecord("g", "Gem", 3, Tier::F2P);
    // Three kinds are given although two icons are expected, which tests the cut-off. The first
    // one also needs its name split into two words.
    monster.Genesis = json::List<Genesis>({Genesis::DarkMatter, Genesis::Ice, Genesis::Fire});
    // The bar shows the share of the next level's experience: 25 / 100 = 0.25.
    monster.Xp = 25;
    monster.NextLvl = 100;
    Info().Setup(monster, "1");
    Step();
    std::vector<std::shared_ptr<MonsterGeneratorGenesisIconScreen>> icons;
    // Skips children marked as destroyed, so icons left from the set-up in `Open` can't be counted
    // with the new ones.
    for (const auto& child : Info()._genesisParent->children())
        if (!child->IsDestroyed())
            icons.push_back(child->GetComponent<MonsterGeneratorGenesisIconScreen>());
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0]->_name->text(), "Dark Matter");
    EXPECT_EQ(icons[0]->_icon->sprite(), sprites[0]);
    EXPECT_EQ(icons[1]->_name->text(), "Ice");
    // Ice is second in the monster's list but uses sprite 3: the sprite follows from the kind, not
    // from the icon's place in the row.
    EXPECT_EQ(icons[1]->_icon->sprite(), sprites[3]);
    EXPECT_FLOAT_EQ(Info()._xpBarImage->fillAmount(), 0.25f);

    // `None` shares index 0 with `DarkMatter`, so it still yields a valid position in the sprite
    // array.
    const std::pair<Genesis, std::size_t> indexes[] = {
        {Genesis::DarkMatter, 0}, {Genesis::Earth, 1}, {Genesis::Fire, 2}, {Genesis::Ice, 3},
        {Genesis::Toxic, 4},      {Genesis::Water, 5}, {Genesis::None, 0}};
    for (const auto& [genesis, index] : indexes)
        EXPECT_EQ(MonsterGeneratorInfoPanelScreen::SpriteIndex(genesis), index)
            << static_cast<int>(genesis);
}

TEST_F(MonsterGeneratorTest, TheSlotPanelSellsTheShownQuantityAndOpensAgainAtOne) {
    Open(0);
    auto popup = screen->_popupBuyMonsterSlot;
    EXPECT_FALSE(popup->Shown());
    screen->_buySlotBttn->onClick.Invoke();
    ASSERT_TRUE(popup->Shown());
    EXPECT_EQ(popup->_itemAmountSelectedText->text(), "1");
    EXPECT_EQ(popup->_totalValueText->text(), "TOTAL: 50");
    // At quantity 1 the decrease button has no effect, so the total can't drop to zero.
    popup->_decrease->onClick.Invoke();
    EXPECT_EQ(popup->Quantity(), 1);
    EXPECT_EQ(popup->_totalValueText->text(), "TOTAL: 50");
    // Two presses take the quantity from 1 to 3, and with a price of 50 the total becomes 3 * 50 =
    // 150.
    popup->_increase->onClick.Invoke();
    popup->_increase->onClick.Invoke();
    EXPECT_EQ(popup->_itemAmountSelectedText->text(), "3");
    EXPECT_EQ(popup->_totalValueText->text(), "TOTAL: 150");

    popup->_confirmButton->onClick.Invoke();
    ASSERT_EQ(database->purchases.size(), 1u);
    EXPECT_EQ(database->purchases[0].ItemId, "f2pSlot");
    EXPECT_EQ(database->purchases[0].Quantity, 3);
    // A successful purchase closes the panel by itself.
    EXPECT_FALSE(popup->Shown());

    screen->_buySlotBttn->onClick.Invoke();
    EXPECT_TRUE(popup->Shown());
    // The 3 from the previous purchase is forgotten: opening the panel starts at 1 again.
    EXPECT_EQ(popup->Quantity(), 1);
    popup->_closeButton->onClick.Invoke();
    EXPECT_FALSE(popup->Shown());
    // Still one purchase, so closing with the close button buys nothing.
    EXPECT_EQ(database->purchases.size(), 1u);
}

TEST_F(MonsterGeneratorTest, WithoutTheStoreEntryThePanelNeitherOpensNorSells) {
    // Emptied before `Open`, so the store lookup throws from the moment the screen is built.
    store->price.reset();
    Open(0);
    auto popup = screen->_popupBuyMonsterSlot;
    screen->_buySlotBttn->onClick.Invoke();
    EXPECT_FALSE(popup->Shown());
    // Called directly because the panel is hidden and its button is out of reach. The handler has
    // to refuse by itself when there is no price.
    popup->HandleConfirmButtonClick();
    EXPECT_TRUE(database->purchases.empty());
}

}  // namespace
}  // namespace gorvane
