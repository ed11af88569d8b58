// The display over every battle monster (bars, number, locked life, effect
// icons and their pulses) and the floating numbers of its health changes.
#include <gtest/gtest.h>

#include "Platform/Tween/Tweens.h"
#include "UI/Battle/Hud/MonsterBattleHud.h"
#include "UI/Battle/Hud/MonsterHealthTextFeedback.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Battle/MonsterHudFixture.h"

namespace gorvane {
namespace {

using testing::BeginRoundWith;
using testing::Effect;
using testing::Feedback;
using testing::MakeHudMonster;
using testing::OnMonster;
using T = AbilityEffectType;

class MonsterBattleHudTest : public testing::MonsterHudTest {
protected:
    MonsterBattleHudTest() {
        manager =
            engine::GameObject::Create("MonsterHuds")->AddComponent<MonsterBattleHudManager>();
        manager->_nearSpawnPoints = nearSets;
        manager->_farSpawnPoints = farSets;
    }
    // The display is read straight after Invoke, so this relies on the manager creating it within
    // the event and appending it to the end of Huds().
    std::shared_ptr<MonsterBattleHud> Spawn(const std::shared_ptr<testing::HudMonster>& monster,
                                            bool near = true, int index = 0) {
        bus().Invoke(LateMonsterSpawnedEvent(monster, index, near));
        return manager->Huds().back();
    }
    // Gives one entry per icon, in slot order, with NoEffect for an icon that holds no spec. Free
    // slots thus stay visible in the comparison instead of shortening the list.
    static std::vector<T> Icons(const MonsterBattleHud& hud) {
        std::vector<T> types;
        for (const auto& indicator : hud.EffectIndicators())
            types.push_back(indicator->AbilityEffectSpec() ? indicator->AbilityEffectSpec()->Type
                                                           : T::NoEffect);
        return types;
    }
    // Fits the counts to the number of icons, filling with 0 for icons the display has no count
    // for yet, so a result can be compared slot by slot.
    static std::vector<int> Pulses(const MonsterBattleHud& hud) {
        std::vector<int> counts = hud.PulseCounts();
        counts.resize(hud.EffectIndicators().size());
        return counts;
    }

    std::shared_ptr<MonsterBattleHudManager> manager;
};

// The ally spawns at near index 1, hence x = -2, and the enemy at far index 0, hence x = 1. Using
// different indexes shows that both the side and the index are honoured.
TEST_F(MonsterBattleHudTest, ADisplayStartsAtTheMonstersCurrentHealthOnItsSidesAnchor) {
    auto ally = MakeHudMonster("a0", 64, 2);
    auto enemy = MakeHudMonster("e0", 100);
    auto near = Spawn(ally, true, 1);
    auto far = Spawn(enemy, false, 0);

    EXPECT_EQ(near->gameObject()->transform().position().x, -2.0f);
    EXPECT_EQ(far->gameObject()->transform().position().x, 1.0f);
    // A rejoin with less than full health: bar and number agree at once.
    EXPECT_EQ(near->_healthSlider->maxValue(), 100.0f);
    // No time has passed since the spawn, so these values must be set directly rather than by a
    // tween: 64 of 100 health gives a fill of 0.64.
    EXPECT_EQ(near->_healthSlider->value(), 64.0f);
    EXPECT_EQ(near->_healthText->text(), "64");
    EXPECT_FLOAT_EQ(near->_shineImage->fillAmount(), 0.64f);
    EXPECT_EQ(near->_healthBarImage->color(), near->_monsterPlayerLifeColor);
    EXPECT_EQ(far->_healthBarImage->color(), far->_monsterEnemyLifeColor);
    EXPECT_EQ(near->_canvas->renderMode(), ui::RenderMode::WorldSpace);
    // The ability points arrive by tween.
    StepSeconds(0.8);
    EXPECT_EQ(near->_abilityPointSlider->value(), 2.0f);
    EXPECT_EQ(near->_abilityPointCompleteSlider->value(), 2.0f);
}

TEST_F(MonsterBattleHudTest, HealthChangesMoveTheBarAndHideTheDisplayAtZero) {
    auto monster = MakeHudMonster("a0", 80);
    auto hud = Spawn(monster);

    // Only the event is raised; the monster's own record still says 80. The display must therefore
    // take the new health from the event's second argument.
    monster->OnHealthChanged().Invoke(80, 30.4f, -49.6f, false, {});
    // The text drops the fraction of 30.4 while the bar keeps it. Both checks have to come before
    // StepSeconds, since the bar reaches its target within those 0.8 seconds.
    EXPECT_EQ(hud->_healthText->text(), "30") << "the number changes at once";
    EXPECT_GT(hud->_healthSlider->value(), 30.4f) << "the bar is still moving";
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(hud->_healthSlider->value(), 30.4f);

    // Reaching 0 deactivates the object but must not end its subscription: the following change to
    // 12 has to arrive at the inactive display and bring it back.
    monster->OnHealthChanged().Invoke(30.4f, 0, -30.4f, false, {});
    EXPECT_FALSE(hud->gameObject()->activeSelf());
    monster->OnHealthChanged().Invoke(0, 12, 12, false, {});
    EXPECT_TRUE(hud->gameObject()->activeSelf());
    EXPECT_EQ(hud->_healthText->text(), "12");
}

TEST_F(MonsterBattleHudTest, LockedLifeAndWholeAbilityPoints) {
    auto monster = MakeHudMonster("a0", 50, 2);
    auto hud = Spawn(monster);
    StepSeconds(0.8);

    struct Case {
        float base, current;
        bool shown;
        float value;
    };
    // With base 20 and current 17, 3 of 20 is lost, which is 15 on the bar's scale of 100. A
    // current value equal to the base, or above it as with 22, locks nothing and hides the bar.
    for (const Case& c : {Case{20, 17, true, 15}, Case{20, 20, false, 0}, Case{20, 22, false, 0}}) {
        monster->healthAttribute.BaseValue = c.base;
        monster->healthAttribute.CurrentValue = c.current;
        // Changing the attribute raises no event, so the round start is what makes the display
        // read it again. The actor is another monster, which shows that the refresh doesn't depend
        // on whose turn it is.
        bus().Invoke(BeginRoundWith("e0", {}));
        EXPECT_EQ(hud->_lockLife->gameObject()->activeSelf(), c.shown) << c.current;
        if (c.shown)
            EXPECT_EQ(hud->_lockLife->value(), c.value);
    }

    // 2 -> 3.5: the smooth bar glides, the whole-points bar steps to 3.
    std::vector<float> whole;
    // Collects each value the whole-points bar passes through. The end value alone could not tell
    // a step from 2 to 3 apart from a glide through 2.5.
    gorvane::testing::KeepForTest(hud->_abilityPointCompleteSlider->onValueChanged.AddListener(
        [&whole](float v) { whole.push_back(v); }));
    monster->OnAbilityPointsChanged().Invoke(2, 3.5f, 1.5f);
    StepSeconds(0.8);
    EXPECT_EQ(hud->_abilityPointSlider->value(), 3.5f);
    EXPECT_EQ(hud->_abilityPointCompleteSlider->value(), 3.0f);
    // Without this, the loop below would pass on an empty list even if the bar never reported a
    // change.
    ASSERT_FALSE(whole.empty());
    for (float v : whole)
        EXPECT_TRUE(v == 2.0f || v == 3.0f) << v;
}

TEST_F(MonsterBattleHudTest, EffectIconsTakeTheFirstMatchingOrFreeSlot) {
    auto hud = Spawn(MakeHudMonster("a0", 50));
    const auto silence = Effect(T::Silence);
    const auto power = Effect(T::AttributeModifier, 1.0f);
    const auto speed = Effect(T::AttributeModifier, 0.0f);
    const T none = T::NoEffect;  // a free icon

    // Records the server keeps from one round start to the next stay put.
    const auto keptPower = OnMonster(power, "a0");
    // The records one round start carries, and the icons expected once it has been handled. The
    // icon list can grow but does not shrink: slots emptied later appear as free ones.
    struct Round {
        std::vector<std::shared_ptr<AbilityEffectIndicatorDbo>> records;
        std::vector<T> icons;
    };
    // Makes a new record at each use, unlike keptPower, whose single pointer appears in two
    // successive rounds and so counts as the same record.
    auto on = [](const AbilityEffectSpecDbo& effect) { return OnMonster(effect, "a0"); };
    // In the third round, silence and speed leave slots 0 and 2 while keptPower holds slot 1. The
    // new power effect reaches free slot 0 before the matching slot 1, so two icons show the same
    // effect. In the fourth, keptPower is gone too, and speed takes slot 0.
    const std::vector<Round> rounds = {
        // Two of the same type and attribute index share one icon.
        {{on(silence), on(silence)}, {T::Silence}},
        // Everything is withdrawn first: a returning effect takes the first free icon;
        // different attribute indexes are different icons.
        {{on(silence), keptPower, on(speed)},
         {T::Silence, T::AttributeModifier, T::AttributeModifier}},
        // A kept record is not withdrawn, yet the free icon before it wins.
        {{keptPower, on(power)}, {T::AttributeModifier, T::AttributeModifier, none}},
        {{on(speed)}, {T::AttributeModifier, none, none}},
        {{}, {none, none, none}},
    };
    // The rounds run in order on one display, each starting from the icons the previous one left,
    // so moving or removing a round changes what the later ones should expect.
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        bus().Invoke(BeginRoundWith("e0", rounds[r].records));
        EXPECT_EQ(Icons(*hud), rounds[r].icons) << "round " << r;
        for (const auto& indicator : hud->EffectIndicators())
            EXPECT_EQ(indicator->IsShown(), indicator->AbilityEffectSpec().has_value());
    }
}

TEST_F(MonsterBattleHudTest, IconsPulseByTheirEffectAndWhatHappened) {
    // A case triggers one thing: a round start when turnOf is set, otherwise a health change, even
    // with an empty feedback list. The pulses are listed by slot and include slots that were
    // freed.
    struct Case {
        const char* name;
        std::vector<AbilityEffectSpecDbo> icons;
        std::vector<AbilityEffectSpecDbo> withdrawn;  // present first, then removed
        FeedbackList feedback;                        // a health change, when set
        const char* turnOf;                           // a round start, when set
        std::vector<int> pulses;
    };
    // Damage pulses every held icon, while burn feedback pulses only the burn icon. Entries add
    // up, so damage plus an instant heal gives 2. In the withdrawn case slot 1 is free: the first
    // damage entry pulses slot 0, then meets the free slot, which ends the pass for the second
    // entry as well, giving 1 rather than 2. On the monster's own turn, paralysis and the
    // attribute modifier pulse but burn does not.
    const std::vector<Case> cases = {
        {"damage", {Effect(T::Taunt), Effect(T::Burn)}, {}, {Feedback(T::Damage)}, nullptr, {1, 1}},
        {"burn", {Effect(T::Taunt), Effect(T::Burn)}, {}, {Feedback(T::Burn)}, nullptr, {0, 1}},
        {"two entries",
         {Effect(T::Burn)},
         {},
         {Feedback(T::Damage), Feedback(T::InstantHeal)},
         nullptr,
         {2}},
        {"free icon ends the pass",
         {Effect(T::Burn)},
         {Effect(T::Taunt)},
         {Feedback(T::Damage), Feedback(T::Damage)},
         nullptr,
         {1, 0}},
        {"no feedback", {Effect(T::Burn), Effect(T::Protect)}, {}, {}, nullptr, {0, 0}},
        {"own turn",
         {Effect(T::Paralyze), Effect(T::AttributeModifier, 2.0f), Effect(T::Burn)},
         {},
         {},
         "a0",
         {1, 1, 0}},
        {"another's turn", {Effect(T::Paralyze), Effect(T::Silence)}, {}, {}, "e0", {0, 0}},
    };
    // Displays of earlier cases remain on the same bus, so each case needs an id of its own to
    // keep its effects and turns from reaching them.
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "m" + std::to_string(n++);
        auto monster = MakeHudMonster(id, 50);
        auto hud = Spawn(monster);
        std::vector<std::shared_ptr<AbilityEffectIndicatorDbo>> records;
        for (const auto& effect : c.icons)
            records.push_back(OnMonster(effect, id));
        auto all = records;
        // Appended after the lasting effects so that they take the last slots; once withdrawn, the
        // free icons come behind the held ones.
        for (const auto& effect : c.withdrawn)
            all.push_back(OnMonster(effect, id));
        // This actor matches no monster in the test, so the icons are filled without the pulses a
        // monster's own turn would start.
        bus().Invoke(BeginRoundWith("nobody", all));
        // The second round start repeats the same record pointers without the withdrawn ones. The
        // lasting icons stay in place, and the others become free but keep their slots.
        if (!c.withdrawn.empty())
            bus().Invoke(BeginRoundWith("nobody", records));
        // Setting up must leave each count at zero, so that the counts read after the trigger
        // belong to the trigger alone.
        const auto before = Pulses(*hud);
        ASSERT_EQ(before, std::vector<int>(before.size(), 0)) << c.name;

        // Here "a0" stands for the case's own monster and is replaced by its generated id, such as
        // m5; any other name is passed on as it is. The records are sent again because a round
        // start without them would empty the icons.
        if (c.turnOf)
            bus().Invoke(BeginRoundWith(c.turnOf == std::string("a0") ? id : c.turnOf, records));
        else
            monster->OnHealthChanged().Invoke(50, 40, -10, false, c.feedback);
        EXPECT_EQ(Pulses(*hud), c.pulses) << c.name;
    }
}

TEST_F(MonsterBattleHudTest, APulseGrowsTheIconAndReturnsItToRest) {
    auto monster = MakeHudMonster("a0", 50);
    auto hud = Spawn(monster);
    bus().Invoke(BeginRoundWith("e0", {OnMonster(Effect(T::Burn), "a0")}));
    auto icon = hud->EffectIndicators()[0]->gameObject();
    monster->OnHealthChanged().Invoke(50, 45, -5, false, {Feedback(T::Burn)});
    StepSeconds(1.0);
    // One second in, the icon is near its peak of 1.5 times its size; at 1.6 seconds it must be
    // back at exactly rest scale, or repeated pulses would leave it enlarged.
    EXPECT_NEAR(icon->transform().localScale.x, 1.5f, 0.05f);
    StepSeconds(0.6);
    EXPECT_NEAR(icon->transform().localScale.x, 1.0f, 1e-4f);
}

// Run under the sanitizers: nothing reaches a display or text after its end.
TEST_F(MonsterBattleHudTest, OverlaysEndingMidBattleWhileTweeningLeaveTheMonsterAlone) {
    auto texts =
        engine::GameObject::Create("HealthTexts")->AddComponent<MonsterHealthTextFeedbackManager>();
    texts->_nearSpawnPoints = nearSets;
    texts->_farSpawnPoints = farSets;
    auto monster = MakeHudMonster("a0", 50, 1);
    Spawn(monster);
    // Starting the monster's own turn sets the paralysis icon pulsing; the health change that
    // follows pulses the icons again and launches two texts, so several kinds of tween overlap.
    bus().Invoke(BeginRoundWith(
        "a0", {OnMonster(Effect(T::Burn), "a0"), OnMonster(Effect(T::Paralyze), "a0")}));
    monster->OnHealthChanged().Invoke(50, 20, -30, true, {Feedback(T::Damage), Feedback(T::Burn)});
    monster->OnAbilityPointsChanged().Invoke(1, 3, 2);
    StepSeconds(0.3);  // bars, pulses and flights are all under way
    ASSERT_GT(tween::ActiveCount(), 0u);
    // One subscription belongs to the display and one to the floating texts. This proves both were
    // listening, so the zero expected later means they were removed.
    EXPECT_EQ(monster->OnHealthChanged().Count(), 2u);

    // Both overlays go while the monster lives on, so they have to unsubscribe themselves. The
    // counts are read only after a further Step, which gives the destruction a frame to complete.
    engine::GameObject::Destroy(manager->gameObjectPtr());
    engine::GameObject::Destroy(texts->gameObjectPtr());
    Step();
    EXPECT_EQ(monster->OnHealthChanged().Count(), 0u);
    EXPECT_EQ(monster->OnAbilityPointsChanged().Count(), 0u);
    // Raises each kind of event the overlays listened to, now with nobody left. The 4 seconds that
    // follow outlast the 3.5-second flight of a text, so a tween still running would have time to
    // touch its ended target.
    monster->OnHealthChanged().Invoke(20, 0, -20, false, {Feedback(T::Damage)});
    monster->OnAbilityPointsChanged().Invoke(3, 0, -3);
    bus().Invoke(BeginRoundWith("a0", {}));
    StepSeconds(4);
    EXPECT_EQ(tween::ActiveCount(), 0u);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

// ---- floating numbers ----

class FloatingNumbersTest : public testing::MonsterHudTest {
protected:
    // The monster is a member with an initializer, so it exists before this body runs and can be
    // announced here. The spawn points must be assigned before the event, because the holder is
    // placed on far index 2, at x = 3, while it is handled.
    FloatingNumbersTest() {
        manager = engine::GameObject::Create("HealthTexts")
                      ->AddComponent<MonsterHealthTextFeedbackManager>();
        manager->_nearSpawnPoints = nearSets;
        manager->_farSpawnPoints = farSets;
        bus().Invoke(LateMonsterSpawnedEvent(monster, 2, false));
        holder = manager->Holders().back();
    }
    // The texts in flight, in pool order.
    std::vector<std::shared_ptr<MonsterHealthTextFeedback_FloatingNumbers>> Flying() const {
        // An active object is what marks a text as in flight; a finished one is deactivated and
        // stays in the pool for reuse.
        std::vector<std::shared_ptr<MonsterHealthTextFeedback_FloatingNumbers>> out;
        for (const auto& text : holder->Pool())
            if (text->gameObject()->activeSelf())
                out.push_back(text);
        return out;
    }

    std::shared_ptr<testing::HudMonster> monster = MakeHudMonster("e0", 100);
    std::shared_ptr<MonsterHealthTextFeedbackManager> manager;
    std::shared_ptr<MonsterHealthTextFeedback> holder;
};

TEST_F(FloatingNumbersTest, EachEntryShowsItsStyleWithTheChangesNumberAndColour) {
    ASSERT_EQ(holder->Pool().size(), 6u);
    EXPECT_EQ(holder->gameObject()->transform().position().x, 3.0f);
    const auto& any = *holder->Pool()[0];
    // The expected colours come from the first text's own settings, so changing a shade there
    // doesn't break the cases; the pool's texts are taken to share these settings.
    const engine::Color gain = any._gainHealthState.Color, lose = any._loseHealthState.Color,
                        crit = any._critical.Color;
    const engine::Color earlier{0.1f, 0.2f, 0.3f, 1};  // what a text last had

    // An empty texts list means nothing may fly, and then the colour is not compared. Otherwise
    // each flying text must have the given colour.
    struct Case {
        const char* name;
        float magnitude;
        bool critical;
        FeedbackList feedback;
        std::vector<std::string> texts;
        engine::Color colour;
    };
    // Every entry shows the whole change, not a share: damage and burn with -12 give two texts of
    // -12. A critical hit swaps sprite 41 for 42. A gain has no plus sign, and a change of 0
    // leaves the number out and the colour as it was. Attribute indexes 6 and 1.5 match no style,
    // so no text is used. The reset is an attribute modifier with index and power 0 and a gain of
    // 100.
    const std::vector<Case> cases = {
        {"damage", -12, false, {Feedback(T::Damage)}, {" <sprite=41> -12"}, lose},
        {"damage and burn",
         -12,
         false,
         {Feedback(T::Damage), Feedback(T::Burn)},
         {" <sprite=41> -12", " <sprite=15> -12"},
         lose},
        {"critical", -12, true, {Feedback(T::Damage)}, {" <sprite=42> -12"}, crit},
        {"heal", 30, false, {Feedback(T::InstantHeal)}, {" <sprite=43> 30"}, gain},
        {"no change", 0, false, {Feedback(T::Scare)}, {" <sprite=12> "}, earlier},
        {"strength debuff",
         -3,
         false,
         {Feedback(T::AttributeModifier, 4, -2)},
         {" <sprite=11> -3"},
         lose},
        {"unknown attribute", -3, false, {Feedback(T::AttributeModifier, 6, -2)}, {}, earlier},
        {"fractional attribute", -3, false, {Feedback(T::AttributeModifier, 1.5f, 2)}, {}, earlier},
        {"weakness, fire",
         -3,
         false,
         {Feedback(T::ElementalWeakness, 0, 0, Genesis::Fire)},
         {},
         earlier},
        {"weakness, toxic",
         -3,
         false,
         {Feedback(T::ElementalWeakness, 0, 0, Genesis::Toxic)},
         {" <sprite=54> -3"},
         lose},
        {"focus shows nothing, the next entry uses the free text",
         -4,
         false,
         {Feedback(T::Focus), Feedback(T::Damage)},
         {" <sprite=41> -4"},
         lose},
        {"the reset between rounds",
         100,
         false,
         {Feedback(T::AttributeModifier)},
         {" <sprite=4> 100"},
         gain},
        {"no feedback", -5, false, {}, {}, earlier},
    };
    for (const Case& c : cases) {
        // A flight lasts 3.5 seconds, so this wait also brings back texts launched by the previous
        // case.
        StepSeconds(3.6);  // every text free again
        ASSERT_TRUE(Flying().empty()) << c.name;
        // Repainting the whole pool keeps a colour left by an earlier case from satisfying this
        // one, and lets the zero-change case show that the colour is untouched.
        for (const auto& text : holder->Pool())
            text->_text->SetColor(earlier);
        monster->OnHealthChanged().Invoke(50, 50 + c.magnitude, c.magnitude, c.critical,
                                          c.feedback);
        const auto flying = Flying();
        // Stops the test on a mismatch, since the loop below indexes the expected texts by the
        // number actually flying.
        ASSERT_EQ(flying.size(), c.texts.size()) << c.name;
        for (std::size_t i = 0; i < flying.size(); ++i) {
            EXPECT_EQ(flying[i]->_text->text(), c.texts[i]) << c.name;
            EXPECT_EQ(flying[i]->_text->color(), c.colour) << c.name;
            // The pool is used in order.
            EXPECT_EQ(flying[i], holder->Pool()[i]) << c.name;
        }
    }
}

TEST_F(FloatingNumbersTest, SixTextsFlyAtOnceAndTheSeventhEntryIsDropped) {
    // One entry more than the pool holds, all in a single event, so no text can become free
    // between them.
    FeedbackList seven(7, Feedback(T::Damage));
    monster->OnHealthChanged().Invoke(50, 40, -10, false, seven);
    ASSERT_EQ(Flying().size(), 6u);
    for (const auto& text : Flying()) {
        // Read before any time passes, so this is the launch position: height 3.75, with a
        // sideways offset of at most half a unit either way.
        const auto p = text->gameObject()->transform().localPosition;
        EXPECT_GE(p.x, -0.5f);
        EXPECT_LE(p.x, 0.5f);
        EXPECT_FLOAT_EQ(p.y, 3.75f);
    }
    StepSeconds(3.0);
    // At 3.0 of 3.5 seconds no text is free. Were this entry queued, it would take off once the
    // others land, and the check for an empty sky 0.6 seconds later would fail.
    monster->OnHealthChanged().Invoke(40, 30, -10, false, {Feedback(T::Damage)});
    EXPECT_EQ(Flying().size(), 6u) << "still all in flight: dropped, not queued";
    const auto first = holder->Pool()[0]->gameObject();
    EXPECT_GT(first->transform().localPosition.y, 3.75f);
    EXPECT_LT(first->transform().localScale.x, 1.0f) << "it shrinks as it rises";

    StepSeconds(0.6);
    EXPECT_TRUE(Flying().empty());
    // A text keeps its final place after landing: it has risen 3.25 units, from 3.75 to 7.
    EXPECT_NEAR(first->transform().localPosition.y, 7.0f, 1e-4f);
    monster->OnHealthChanged().Invoke(30, 20, -10, false, {Feedback(T::Damage)});
    ASSERT_EQ(Flying().size(), 1u) << "a free text again after 3.5 s";
    // The first text shrank during its previous flight, so reuse must restore its scale to 1 or
    // each later number would start out small.
    EXPECT_EQ(Flying()[0]->gameObject()->transform().localScale.x, 1.0f);
}

}  // namespace
}  // namespace gorvane
