// The effect test bench on the sample content: the picker, the attack by group, the ability
// cache and an ability played between the two mock-up monsters of its scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Backend/Events/MatchEvents.h"
#include "Developers/Mockup/MockupRecords.h"
#include "Developers/Mockup/VFXTestingManager.h"
#include "Developers/Mockup/VFXTestingScene.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Gameplay/VFX/VfxSystem.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Render2D/Animator.h"
#include "tests/Developers/DevToolsTestSupport.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::mockup {
namespace {

// Notes each attack it is asked to play.
class AttackSpy : public testing::RecordMonster {
public:
    using RecordMonster::RecordMonster;
    // One "genesis/type/health" entry per Attack call, in call order. A test that reuses the spy
    // has to clear it between cases.
    std::vector<std::string> attacks;
    void Attack(const MonsterDbo& dbo, Genesis genesis, AnimActionType type) override {
        // Health is cut to a whole number, so 1000 points and a Water attack of type Fart become
        // "Water/Fart/1000".
        attacks.push_back(std::string(json::EnumName(genesis)) + "/" +
                          std::string(json::EnumName(type)) + "/" +
                          std::to_string(static_cast<int>(dbo.CurrentHealthPoints)));
    }
};

// Holds a world on the sample content with the monster and effect records registered. The bench
// scene is registered but not loaded, so a test can subscribe to events first and then call
// OpenBench(), or build a bench by hand instead.
class VFXTestingTest : public testing::SampleContentWorldTest {
protected:
    VFXTestingTest()
        : SampleContentWorldTest([](content::ContentSystem& content) {
              RegisterMonsterContent(content);
              RegisterVfxContent(content);
          }) {
        locator().Register<IAuthenticationService>(
            std::make_shared<testing::IdleAuthenticationService>());
        // The object stays inactive while the component is added and its cast-origin data is set.
        // Start-up is put off until SetActive(true), so it finds the field filled.
        auto object = engine::GameObject::Create("VfxSystem");
        object->SetActive(false);
        vfx = object->AddComponent<VfxSystem>();
        vfx->_vfxCastOriginData = CastOriginData::Load("BattleCastOrigins");
        object->SetActive(true);
        engine().scenes().Register(kVFXTestingScene, BuildVFXTestingScene);
    }
    // Sets `bench` and `picker`, which the helpers below dereference without a check, so a scene
    // test calls this first. A failed ASSERT here leaves this function and not the calling test.
    void OpenBench() {
        engine().scenes().LoadSceneNow(kVFXTestingScene);
        // These frames let the scene's objects start before the manager is read. By then both
        // mock-up monsters must be in its list.
        Step(2);
        bench = VFXTestingManager::Instance();
        ASSERT_TRUE(bench);
        picker = bench->_uiMockup;
        ASSERT_EQ(bench->MonstersAbility()->Size(), 2u);
    }
    // The result of Find is used unchecked, so `id` must be one of the two mock-ups in the loaded
    // scene.
    std::shared_ptr<IMonster> Mockup(const char* id) const {
        return bench->MonstersAbility()->Find(id)->MonsterInfo;
    }
    // Reads the state of animator layer 0. The cast to Monster is needed because the list hands
    // out IMonster, while the animator is reached as a component of the concrete class.
    std::string AnimatorState(const char* id) const {
        auto monster = std::dynamic_pointer_cast<Monster>(Mockup(id));
        return monster->GetComponent<render2d::Animator>()->GetCurrentAnimatorStateInfo(0).name;
    }
    // Invokes the handler of a child button of the picker directly, with no pointer input
    // involved. The name must match the child object; a wrong one fails the test with that name in
    // the message.
    void Click(const char* button) {
        auto* object = picker->gameObject()->Child(button);
        ASSERT_NE(object, nullptr) << button;
        object->GetComponent<ui::Button>()->onClick.Invoke();
    }

    std::shared_ptr<VfxSystem> vfx;
    std::shared_ptr<VFXTestingManager> bench;
    std::shared_ptr<UiMockup> picker;
};

TEST_F(VFXTestingTest, TheAllyPlaysTheSelectedAbilityAndItsEffectsReachTheEnemy) {
    int spawned = 0;
    // Connected before the scene loads, because both spawn events are sent during OpenBench(). A
    // listener added afterwards would count none.
    bus().Keep(bus().Connect<MockupSpawnMonsterEvent>([&](const MockupSpawnMonsterEvent& e) {
        ++spawned;
        EXPECT_EQ(e.Index, 0) << "the middle slot";
    }));
    OpenBench();
    EXPECT_EQ(spawned, 2);
    EXPECT_EQ(Mockup(kMockupAllyId)->Position(), (engine::Vector3{-3, -1, 0}));
    EXPECT_EQ(Mockup(kMockupEnemyId)->CurrentHealth(), 200);
    EXPECT_EQ(Mockup(kMockupAllyId)->Scale(), (engine::Vector3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(picker->_dropdown->CurrentText(), "ab-ember") << "the asset's first ability";

    // No side has been chosen yet, so the click ends in a logged error and no round is made, even
    // after several frames.
    Click("Skill");
    Step(5);
    EXPECT_TRUE(logs.Contains("Error: No source and target selected"));
    EXPECT_FALSE(bench->CurrentRoundAbility());

    // AllyAttacks makes the ally the source and the enemy the target; Skill then plays the
    // picker's current ability. The round is waited for because the ability's data is fetched
    // through a task, not within the click.
    Click("AllyAttacks");
    Click("Skill");
    ASSERT_TRUE(RunUntil([&] { return bench->CurrentRoundAbility() != nullptr; }));
    // Kept so that the effects service can later be checked for this same round object, not merely
    // for having some round.
    const auto round = bench->CurrentRoundAbility();
    EXPECT_EQ(round->SourceMonster()->Id(), kMockupAllyId);
    EXPECT_EQ(round->TargetMonster()->Id(), kMockupEnemyId);
    ASSERT_TRUE(round->VfxData());
    EXPECT_TRUE(logs.Contains("AWAITING --Groups[Offense]------------------------Start "));
    EXPECT_TRUE(logs.Contains("ANIM Attack"));

    // The attack animation's effect moment hands the round ability to the effects service,
    // which takes its effect objects from its pools.
    ASSERT_TRUE(RunUntil([&] { return vfx->CurrentRoundAbility() == round; }, 600));
    ASSERT_TRUE(RunUntil([&] { return vfx->Pools()->PoolCount() > 0; }, 600));
    EXPECT_NE(AnimatorState(kMockupAllyId), AnimatorState(kMockupEnemyId))
        << "only the attacker plays its attack";
}

// A plain world is enough here: the picker is tried alone, without a bench, sample content or a
// scene.
class UiMockupTest : public testing::WorldTest {};

TEST_F(UiMockupTest, APickerWithoutItsDropdownSelectsNothing) {
    auto picker = engine::GameObject::Create("Picker")->AddComponent<UiMockup>();
    // The steps stand for the previous, current and next entry. With no dropdown each gives an
    // empty string.
    for (const int step : {-1, 0, 1})
        EXPECT_EQ(picker->GetDropdownSelectedValue(step), "");
    // There is nothing to compare afterwards: the test passes if the call returns without
    // throwing.
    picker->ExecuteSkillClick(1);
}

TEST_F(VFXTestingTest, PreviousAndNextStopAtTheEndsAndPlayTheSelection) {
    OpenBench();
    const auto& options = picker->_dropdown->options();
    // An ASSERT, because the loop below indexes both lists together and would run past the shorter
    // one.
    ASSERT_EQ(options.size(), bench->Abilities().size());
    std::vector<std::string> ids;
    for (const auto& entry : bench->Abilities())
        ids.push_back(entry.first);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(options[i].text, ids[i]) << "the asset's order";

    // Counts change notifications. The buttons are expected to move the selection silently, so it
    // must still be 0 at the end.
    int notified = 0;
    gorvane::testing::KeepForTest(
        picker->_dropdown->onValueChanged.AddListener([&](int) { ++notified; }));
    struct Case {
        const char* button;
        int index;
    };
    const int last = static_cast<int>(ids.size()) - 1;
    // The selection starts at 0. Previous has nowhere to go and stays at 0, two Next clicks give 1
    // and 2, and Previous goes back to 1. The rows build on each other, so their order matters,
    // and the asset needs at least three abilities.
    for (const Case& c :
         {Case{"Previous", 0}, Case{"Next", 1}, Case{"Next", 2}, Case{"Previous", 1}}) {
        Click(c.button);
        EXPECT_EQ(picker->_dropdown->value(), c.index) << c.button;
    }
    // Jumps to the end without raising the event, so the count stays a measure of the buttons
    // alone. Next would lead to ids.size(), one past the last index, and has to stay put.
    picker->_dropdown->SetValueWithoutNotify(last);
    Click("Next");
    EXPECT_EQ(picker->_dropdown->value(), last) << "no wrap at the end";
    EXPECT_EQ(picker->_dropdown->CurrentText(), ids.back());
    EXPECT_EQ(notified, 0);
}

TEST_F(VFXTestingTest, TheGroupDecidesTheAttackAndSlamUsesNoGenesis) {
    OpenBench();
    // The spy takes the attacker's place so that the request itself can be read back. The target
    // is the real enemy of the scene.
    auto spy = std::make_shared<AttackSpy>("spy");
    auto source = std::make_shared<MonsterAbility>(spy, IndexSpawned::Middle, true);
    auto target = bench->MonstersAbility()->Find(kMockupEnemyId);
    struct Case {
        const char* id;
        AbilityGroups groups;
        std::vector<Genesis> genesis;
        const char* attack;  // what the attacker is asked to play, or "" for nothing
    };
    // "slam" in Offense drops its Water for None, while another Offense ability takes the first
    // genesis of its list, Water out of Water and Ice. "slam" in Support keeps Ice, so id and
    // group count together. All, None and Offense combined with Support match no single group and
    // play nothing.
    for (const Case& c : {
             Case{"slam", AbilityGroups::Offense, {Genesis::Water}, "None/Fart/1000"},
             Case{
                 "ab-x", AbilityGroups::Offense, {Genesis::Water, Genesis::Ice}, "Water/Fart/1000"},
             Case{"slam", AbilityGroups::Support, {Genesis::Ice}, "Ice/Fart/1000"},
             Case{"ab-d", AbilityGroups::Defense, {Genesis::Toxic}, "Toxic/Fart/1000"},
             Case{"ab-c", AbilityGroups::Control, {Genesis::Earth}, "Earth/Fart/1000"},
             Case{"ab-all", AbilityGroups::All, {Genesis::Water}, ""},
             Case{"ab-none", AbilityGroups::None, {}, ""},
             Case{"ab-mixed", AbilityGroups::Offense | AbilityGroups::Support, {Genesis::Fire}, ""},
         }) {
        SCOPED_TRACE(c.id);
        spy->attacks.clear();
        AbilityDbo dbo;
        dbo.Id = c.id;
        dbo.Groups = c.groups;
        // Set explicitly, so the ab-none row carries a list without entries. That row must not
        // throw: the genesis is needed just where an attack is played.
        dbo.Genesis = json::List<Genesis>::Empty();
        for (Genesis g : c.genesis)
            dbo.Genesis.push_back(g);
        // A new round per row, so the pointer comparison below cannot succeed on the round left
        // over from the row before.
        auto round =
            std::make_shared<RoundAbility>(bench->MonstersAbility(), bench->MonstersAbility(),
                                           source, target, nullptr, CastOriginMap{}, c.groups);
        bench->ResolveUseAbility(dbo, round, AnimActionType::Fart);
        EXPECT_EQ(bench->CurrentRoundAbility(), round) << "current in every case";
        // The whole list is compared: a row with an attack must give exactly one call, and a row
        // with "" none.
        EXPECT_EQ(spy->attacks, std::string(c.attack).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.attack});
    }
    // The genesis is left unset and the id is not "slam", so the Offense attack looks for a first
    // genesis and finds none. The exception is expected even though the round passed in is null.
    AbilityDbo empty;
    empty.Id = "ab-empty";
    empty.Groups = AbilityGroups::Offense;
    EXPECT_THROW(bench->ResolveUseAbility(empty, nullptr, AnimActionType::Fart), std::out_of_range)
        << "an attack needs a genesis";
}

TEST_F(VFXTestingTest, AbilityDataIsLoadedOnceAndUnknownIdsGiveNone) {
    OpenBench();
    auto first = Await(bench->GetCustomAbilityDataAsync("ab-ember"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->VfxReference());
    // Shared pointers compare by address, so this shows that the second request returns the object
    // already held, not an equal one loaded again.
    EXPECT_EQ(Await(bench->GetCustomAbilityDataAsync("ab-ember")), first);
    EXPECT_EQ(bench->CachedAbilityCount(), 1u);
    // An id outside the ability list gives null without an exception, and the miss is not stored:
    // the count stays at 1.
    EXPECT_EQ(Await(bench->GetCustomAbilityDataAsync("not-listed")), nullptr);
    EXPECT_EQ(bench->CachedAbilityCount(), 1u);
}

TEST_F(VFXTestingTest, MissingAssetsAreLoggedAndADuplicateMockupIsRefused) {
    // A manager set up by hand with both asset fields left null. It must log each missing asset
    // and still take in monsters afterwards.
    auto object = engine::GameObject::Create("Bench");
    object->SetActive(false);
    auto lone = object->AddComponent<VFXTestingManager>();
    object->SetActive(true);
    Step();
    EXPECT_TRUE(logs.Contains("ERROR: _vfxCastOriginData is Null"));
    EXPECT_TRUE(logs.Contains("ERROR: _abilitiesTextAsset is Null"));

    // The template copy is switched off until its fields are set, since start-up reads them. An
    // empty body object and an empty animation list are enough to create a monster.
    auto monster = engine::Instantiate(MonsterTemplatePrefab());
    monster->SetActive(false);
    auto mockup = monster->AddComponent<MockupMonster>();
    mockup->_id = "twin";
    mockup->_monsterBodyDataTextAsset = TextAsset::Of("{}");
    mockup->_payloadAnimationTextAsset = TextAsset::Of(R"({"animations": []})");
    monster->SetActive(true);
    Step();
    // The mock-up has added itself to this manager during its first frame, so the id "twin" is now
    // taken.
    ASSERT_EQ(lone->MonstersAbility()->Size(), 1u);
    auto copy = engine::Instantiate(MonsterTemplatePrefab());
    copy->SetActive(false);
    auto twin = copy->AddComponent<MockupMonster>();  // left inactive: only called by hand
    twin->_id = "twin";
    twin->_monsterBodyDataTextAsset = TextAsset::Of("{}");
    // The animation asset was left unset on this copy. That is logged and does not throw, so the
    // test gets as far as CreateMonster.
    twin->CreateAnimations();
    // The id is already registered, so creation throws. Calling the method by hand lets the
    // exception reach this check, and the size below shows that the first entry was kept.
    EXPECT_ANY_THROW(twin->CreateMonster());
    EXPECT_TRUE(logs.Contains("ERROR: _payloadAnimationTextAsset is Null"));
    EXPECT_EQ(lone->MonstersAbility()->Size(), 1u);
}

}  // namespace
}  // namespace gorvane::mockup
