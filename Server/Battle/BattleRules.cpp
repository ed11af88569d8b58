/*
 * Runs a turn-based monster battle between two sides over one or more rounds. Act or Pass plays
 * the turn of the fighter next in the speed order, EndOfTurn then applies point gain and lasting
 * effects, and Finish either ends the round or match or moves on to the next fighter. After a
 * finished round, StartNextRound must run before another action is accepted. Health, effects and
 * order belong to a round, while damage and knock-out tallies, rounds won and spent items carry
 * over. Chance comes from one seeded generator, so the order of draws matters.
 */
#include "Server/Battle/BattleRules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Backend/Dbos/MonsterHealth.h"

namespace gorvane::battle {

namespace {

bool Has(AbilityGroups value, AbilityGroups flag) {
    return (static_cast<int>(value) & static_cast<int>(flag)) != 0;
}

// Only the first element of a monster or ability counts in the rules; an empty list gives None,
// which is neutral.
Genesis FirstElement(const json::List<Genesis>& genesis) {
    return genesis.empty() ? Genesis::None : genesis[0];
}

// The element `attacker` beats: Water > Fire > Ice > Earth > Toxic > Water; Dark Matter is
// neither strong nor weak.
Genesis BeatenBy(Genesis attacker) {
    switch (attacker) {
        case Genesis::Water:
            return Genesis::Fire;
        case Genesis::Fire:
            return Genesis::Ice;
        case Genesis::Ice:
            return Genesis::Earth;
        case Genesis::Earth:
            return Genesis::Toxic;
        case Genesis::Toxic:
            return Genesis::Water;
        default:
            return Genesis::None;
    }
}

float ElementFactor(Genesis attack, Genesis defence) {
    // This test must come first. BeatenBy answers None for Dark Matter, so without it a Dark
    // Matter attack on a fighter with no element would compare None with None and count as strong.
    if (attack == Genesis::None || defence == Genesis::None)
        return 1.0f;
    // Fire on Ice gives 1.25, Ice on Fire gives 0.8, and Fire on Earth, which are not neighbours
    // in the ring, gives 1.
    if (BeatenBy(attack) == defence)
        return 1.25f;
    if (BeatenBy(defence) == attack)
        return 0.8f;
    return 1.0f;
}

// The catalogue effect an ability carries, when it names one.
std::optional<ActiveEffect> LastingEffectOf(const AbilityDbo& ability) {
    const DamageFeedbackInfos& primary = ability.PrimaryEffect;
    // A duration or a base value is enough for the primary effect to count as named; with both at
    // zero the ability's groups are used instead.
    const bool named = primary.Duration > 0 || primary.BaseValue != 0;
    if (named) {
        switch (primary.Type) {
            case AbilityEffectType::Burn:
            case AbilityEffectType::Regeneration:
            case AbilityEffectType::Protect:
            case AbilityEffectType::AttributeModifier:
            case AbilityEffectType::Focus: {
                ActiveEffect effect;
                // Focus is stored as a modifier of the Focus attribute, so Effective needs no case
                // of its own for it. Other types without an attribute get -1, which matches no
                // attribute.
                effect.Type = primary.Type == AbilityEffectType::Focus
                                  ? AbilityEffectType::AttributeModifier
                                  : primary.Type;
                effect.AttributeIndex = primary.Type == AbilityEffectType::Focus
                                            ? Focus
                                            : primary.AttributeIndex.value_or(-1);
                // The sign is dropped because IsNegative carries the direction: a base value of -8
                // is stored as power 8. Zero, possible when only a duration is given, becomes 5.
                effect.Power = primary.BaseValue != 0 ? std::abs(primary.BaseValue) : 5.0f;
                effect.TurnsLeft = std::max(1, primary.Duration);
                effect.IsNegative = primary.IsNegative;
                effect.Element = primary.AbilityGenesis.value_or(FirstElement(ability.Genesis));
                return effect;
            }
            // A named effect of another type leaves nothing lasting, and the group rules below are
            // not tried.
            default:
                return std::nullopt;
        }
    }
    // Without a named effect the ability's group decides.
    if (Has(ability.Groups, AbilityGroups::Defense))
        return ActiveEffect{AbilityEffectType::Protect,   -1, 0, 2, false,
                            FirstElement(ability.Genesis)};
    // Defense is tested first, so an ability in both groups protects. Control alone lowers Speed
    // by 3 for 2 turns.
    if (Has(ability.Groups, AbilityGroups::Control))
        return ActiveEffect{AbilityEffectType::AttributeModifier, Speed, 3, 2, true,
                            FirstElement(ability.Genesis)};
    return std::nullopt;
}

// An ability in both Support and Offense does not heal; with a power above 0 it deals damage
// instead.
bool Heals(const AbilityDbo& ability) {
    return Has(ability.Groups, AbilityGroups::Support) &&
           !Has(ability.Groups, AbilityGroups::Offense);
}

DamageFeedbackInfosDbo FeedbackOf(const ActiveEffect& effect) {
    DamageFeedbackInfosDbo feedback;
    feedback.Type = effect.Type;
    // The index -1, meaning no attribute, is sent as 0 here, and the power gets its sign back from
    // IsNegative.
    feedback.AttributeIndex =
        static_cast<float>(effect.AttributeIndex < 0 ? 0 : effect.AttributeIndex);
    feedback.AttributePower = effect.IsNegative ? -effect.Power : effect.Power;
    feedback.AbilityGenesis = effect.Element;
    return feedback;
}

}  // namespace

// A healing ability may also have a power. ResolveOn then reads that power as the amount healed,
// so it must not count as damage.
bool DealsDamage(const AbilityDbo& ability) {
    return ability.Power > 0 && !Heals(ability);
}

// ---- fighters ---------------------------------------------------------------------------

float Fighter::Effective(int attribute) const {
    // Matching modifiers add up, and the result never drops below 1: a base of 5 with two effects
    // of -3 gives -1, which becomes 1. The attribute is used as an index unchecked, so callers
    // must pass a valid one.
    float value = Attributes[static_cast<std::size_t>(attribute)];
    for (const auto& effect : Effects)
        if (effect.Type == AbilityEffectType::AttributeModifier &&
            effect.AttributeIndex == attribute)
            value += effect.IsNegative ? -effect.Power : effect.Power;
    return std::max(1.0f, value);
}

bool Fighter::IsProtected() const {
    // One Protect effect is enough, and further ones do not stack, since ResolveOn halves the
    // damage once.
    return std::any_of(Effects.begin(), Effects.end(), [](const ActiveEffect& effect) {
        return effect.Type == AbilityEffectType::Protect;
    });
}

// ---- the battle ---------------------------------------------------------------------------

Battle::Battle(std::array<std::vector<MonsterDbo>, 2> teams,
               std::map<std::string, AbilityDbo> abilities, std::map<std::string, ItemDbo> items,
               std::uint64_t seed, BattleSettings settings)
    : Battle(std::move(teams),
             std::make_shared<const BattleCatalogues>(
                 BattleCatalogues{std::move(abilities), std::move(items)}),
             seed, settings) {}

// Fighters are stored with side 0 first, each side in team order. The list does not grow after
// construction, so references, pointers and indices into it stay valid for the whole battle.
Battle::Battle(std::array<std::vector<MonsterDbo>, 2> teams,
               std::shared_ptr<const BattleCatalogues> catalogues, std::uint64_t seed,
               BattleSettings settings)
    : _catalogues(std::move(catalogues)), _settings(settings), _random(seed) {
    if (!_catalogues)
        throw std::invalid_argument("A battle needs its catalogues");
    for (int side = 0; side < 2; ++side) {
        if (teams[side].empty())
            throw std::invalid_argument("A side of a battle needs a monster");
        for (auto& record : teams[side]) {
            if (record.NftId.IsNullOrEmpty())
                throw std::invalid_argument("A battle monster needs an id");
            // The search covers the fighters added so far from both teams, so the same id on
            // opposite sides is refused too. Ids must be unique because they are how actions name
            // their source and targets.
            if (IndexOf(record.NftId.Str()) >= 0)
                throw std::invalid_argument("A monster is in the battle twice: " +
                                            record.NftId.Str());
            Fighter fighter;
            fighter.Side = side;
            // The id and attributes are read before the record is moved into the fighter below.
            // Attributes the record lacks start at 1.
            fighter.Id = record.NftId.Str();
            for (std::size_t i = 0; i < fighter.Attributes.size(); ++i)
                fighter.Attributes[i] =
                    i < record.Attributes.size() ? record.Attributes[i].CurrentValue : 1.0f;
            fighter.Record = std::move(record);
            _fighters.push_back(std::move(fighter));
        }
    }
    // The reset must precede BuildCycle, which needs the health and tie-break values set there.
    ResetFighters();
    BuildCycle();
}

// Shifting a 64-bit draw right by 11 leaves 53 bits, the precision of a double, so the result is
// at least 0 and below 1.
double Battle::Random() {
    return static_cast<double>(_random() >> 11) * 0x1.0p-53;
}

int Battle::IndexOf(const std::string& id) const {
    for (std::size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

const Fighter* Battle::Find(const std::string& id) const {
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &_fighters[static_cast<std::size_t>(index)];
}

// Prepares the fighters for a round with full health, starting ability points, no effects and a
// new tie-break. Records are left alone, so items already used stay used. It draws one random
// number per fighter.
void Battle::ResetFighters() {
    for (auto& fighter : _fighters) {
        // The client computes the same maximum from the record, so full health is a full bar.
        fighter.MaxHealth = std::max(1.0f, std::round(monsterhealth::MaxHealth(fighter.Record)));
        fighter.Health = fighter.MaxHealth;
        fighter.AbilityPoints = _settings.StartAbilityPoints;
        fighter.Effects.clear();
        fighter.TieBreak = _random();
    }
    _turnsThisRound = 0;
    _roundOver = false;
}

// Makes the order for one pass through the living fighters. Effective speed is read here only, so
// a speed change during a cycle takes effect in the next one.
void Battle::BuildCycle() {
    _order.clear();
    for (std::size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].Alive())
            _order.push_back(static_cast<int>(i));
    std::stable_sort(_order.begin(), _order.end(), [this](int a, int b) {
        const Fighter& one = _fighters[static_cast<std::size_t>(a)];
        const Fighter& two = _fighters[static_cast<std::size_t>(b)];
        const float speedOne = one.Effective(Speed);
        const float speedTwo = two.Effective(Speed);
        // The faster fighter goes first and a lower tie-break decides equal speeds. With speeds
        // 12, 9 and 12 and tie-breaks 7, 5 and 3, the third acts first, then the first, then the
        // second.
        if (speedOne != speedTwo)
            return speedOne > speedTwo;
        return one.TieBreak < two.TieBreak;
    });
    _orderIndex = 0;
}

// Lists the rest of the current cycle, starting with the fighter whose turn it is. Fighters who
// have already acted are absent until the next cycle is built.
std::vector<std::string> Battle::ActionOrder() const {
    std::vector<std::string> ids;
    for (std::size_t i = _orderIndex; i < _order.size(); ++i)
        if (_fighters[static_cast<std::size_t>(_order[i])].Alive())
            ids.push_back(_fighters[static_cast<std::size_t>(_order[i])].Id);
    return ids;
}

void Battle::AdvanceTurn() {
    ++_orderIndex;
    // Fighters knocked out after the cycle was built are still in the order and are passed over
    // here. When the cycle is used up a new one starts, which needs at least one living fighter;
    // Finish ensures that by calling this only while both sides stand.
    while (_orderIndex < _order.size() &&
           !_fighters[static_cast<std::size_t>(_order[_orderIndex])].Alive())
        ++_orderIndex;
    if (_orderIndex >= _order.size())
        BuildCycle();
}

// Turns the ability's targeting type and the ids in the input into fighter indices. An empty
// result means the action has no valid target, and Act then refuses it before any points are
// spent.
std::vector<int> Battle::Targets(const Fighter& source, const AbilityDbo& ability,
                                 const ActionInputDbo& input) const {
    const int self = IndexOf(source.Id);
    // Returns the first named fighter that is alive and on the wanted side, or -1. Unknown,
    // knocked-out and wrong-side ids are skipped rather than failing the action.
    auto chosen = [&](bool enemy, bool allowSelf) -> int {
        for (const auto& id : input.TargetMonsterIds) {
            const int index = IndexOf(id.Str());
            if (index < 0)
                continue;
            const Fighter& target = _fighters[static_cast<std::size_t>(index)];
            // The inner comparison is true for an opponent, so the whole test rejects a fighter on
            // the side that was not asked for.
            if (!target.Alive() || (target.Side != source.Side) != enemy)
                continue;
            if (!allowSelf && index == self)
                continue;
            return index;
        }
        return -1;
    };
    auto every = [&](bool enemy, bool withSelf) {
        std::vector<int> all;
        for (std::size_t i = 0; i < _fighters.size(); ++i) {
            const Fighter& target = _fighters[i];
            if (!target.Alive() || (target.Side != source.Side) != enemy)
                continue;
            if (!withSelf && static_cast<int>(i) == self)
                continue;
            all.push_back(static_cast<int>(i));
        }
        return all;
    };
    switch (ability.TargetingType) {
        case AbilityTargetingType::Single: {
            const int target = chosen(true, false);
            return target < 0 ? std::vector<int>{} : std::vector<int>{target};
        }
        case AbilityTargetingType::AllEnemys:
            return every(true, false);
        case AbilityTargetingType::OthersAllys:
            return every(false, false);
        case AbilityTargetingType::OneAlly: {
            const int target = chosen(false, true);
            return target < 0 ? std::vector<int>{} : std::vector<int>{target};
        }
        // Enemies come before allies, which is also the order in which Act resolves them. The
        // source itself is not included.
        case AbilityTargetingType::All: {
            std::vector<int> all = every(true, false);
            for (int ally : every(false, false))
                all.push_back(ally);
            return all;
        }
        case AbilityTargetingType::AllAllys:
            return every(false, true);
        case AbilityTargetingType::Self:
            return {self};
        case AbilityTargetingType::SelfAndAlly: {
            // The pair is needed in full: without a valid ally the ability does not fall back to
            // the source alone.
            const int ally = chosen(false, false);
            return ally < 0 ? std::vector<int>{} : std::vector<int>{self, ally};
        }
        case AbilityTargetingType::SelfAndEnemy: {
            const int enemy = chosen(true, false);
            return enemy < 0 ? std::vector<int>{} : std::vector<int>{self, enemy};
        }
    }
    return {};
}

// Applies an ability to one target and reports the outcome. Source and target can be the same
// fighter, for instance with Self targeting. Points are not touched here, as Act pays the cost
// once for all targets.
ActionOutputDbo Battle::ResolveOn(Fighter& source, Fighter& target, const AbilityDbo& ability) {
    ActionOutputDbo output;
    output.Type = ActionType::Ability;
    output.Ability = ability;
    const bool onEnemy = target.Side != source.Side;
    if (onEnemy && DealsDamage(ability)) {
        // Accuracy 90 with Dexterity 10 against 20 gives an 80 percent chance. The clamp leaves at
        // least 5 percent however large the gap.
        const float accuracy =
            std::clamp(static_cast<float>(ability.Accuracy) + source.Effective(Dexterity) -
                           target.Effective(Dexterity),
                       5.0f, 100.0f);
        const bool hit = Random() * 100.0 < accuracy;
        if (hit) {
            const Genesis element = FirstElement(ability.Genesis);
            // The 20 added to both attributes softens their effect: ability power 40 with Power 30
            // against Strength 20 gives 40 * 50 / 40 = 50. A strong element raises that to 62.5,
            // before a random factor from 0.9 up to 1.1.
            float damage = static_cast<float>(ability.Power) * (source.Effective(Power) + 20.0f) /
                           (target.Effective(Strength) + 20.0f);
            damage *= ElementFactor(element, FirstElement(target.Record.Genesis));
            damage *= static_cast<float>(0.9 + 0.2 * Random());
            // Focus 20 means a 20 percent chance of a critical hit, and the chance stops at 50
            // percent. A hit uses three draws in all and a miss just one.
            output.IsCritical = Random() < std::min(0.5f, source.Effective(Focus) / 100.0f);
            if (output.IsCritical)
                damage *= 1.5f;
            if (target.IsProtected())
                damage *= 0.5f;
            // A hit is worth at least 1 after rounding. It is then cut to the health that is left,
            // so the tallies hold damage really taken and health does not go below 0.
            damage = std::max(1.0f, std::round(damage));
            damage = std::min(damage, target.Health);
            target.Health -= damage;
            output.Magnitude = damage;
            _damage[source.Side][element] += damage;
            if (!target.Alive())
                _knockedOut[source.Side].push_back(FirstElement(target.Record.Genesis));
        }
    } else if (!onEnemy && Heals(ability)) {
        // Without a power, the heal is a fifth of the target's maximum health plus half the
        // source's Focus: 120 health and Focus 15 give 24 + 8 = 32. The next step limits it to the
        // missing health.
        float heal = ability.Power > 0 ? static_cast<float>(ability.Power)
                                       : std::round(target.MaxHealth * 0.2f) +
                                             std::round(source.Effective(Focus) / 2.0f);
        heal = std::min(heal, target.MaxHealth - target.Health);
        target.Health += heal;
        output.Magnitude = heal;
    }
    if (auto effect = LastingEffectOf(ability)) {
        // Harmful effects land on enemies, helpful ones on allies.
        const bool harmful = effect->IsNegative || effect->Type == AbilityEffectType::Burn;
        // With an ability that targets both sides, this keeps a harmful effect off the source's
        // own side and a helpful one off the enemy. Burn counts as harmful even when it is not
        // marked negative. A target knocked out by the hit gets no effect.
        if (harmful == onEnemy && target.Alive()) {
            target.Effects.push_back(*effect);
            output.DamageFeedbackInfosDbos.push_back(FeedbackOf(*effect));
        }
    }
    return output;
}

// Plays one action for a side. An empty result means it was refused, and since the checks come
// before the first change, a refused action leaves the battle as it was and the turn still open.
std::optional<TurnResult> Battle::Act(int side, const ActionInputDbo& input) {
    if (_matchOver || _roundOver)
        return std::nullopt;
    Fighter& acting = _fighters[static_cast<std::size_t>(_order[_orderIndex])];
    // The input must come from the side whose turn it is and must name the acting fighter itself.
    if (acting.Side != side || input.SourceMonsterId.Str() != acting.Id)
        return std::nullopt;
    if (input.Type == ActionType::PassTurn)
        return Pass();

    std::vector<ActionOutputDbo> outputs;
    if (input.Type == ActionType::Ability) {
        // The ability must be both in one of the fighter's slots and in the catalogue, so a client
        // cannot use one merely by naming its id.
        const bool equipped = std::any_of(
            acting.Record.Abilities.begin(), acting.Record.Abilities.end(),
            [&](const AbilitySlotDbo& slot) {
                return !slot.AbilityId.IsNullOrEmpty() && slot.AbilityId == input.SourceId;
            });
        auto found = _catalogues->abilities.find(input.SourceId.Str());
        if (!equipped || found == _catalogues->abilities.end())
            return std::nullopt;
        const AbilityDbo& ability = found->second;
        if (static_cast<float>(ability.Cost) > acting.AbilityPoints)
            return std::nullopt;
        // Targets are fixed once, before the first one is resolved.
        const std::vector<int> targets = Targets(acting, ability, input);
        if (targets.empty())
            return std::nullopt;
        acting.AbilityPoints -= static_cast<float>(ability.Cost);
        for (int index : targets) {
            Fighter& target = _fighters[static_cast<std::size_t>(index)];
            ActionOutputDbo output = ResolveOn(acting, target, ability);
            // The snapshots are taken after each target is resolved, so each output shows the
            // state at that step and not at the end of the action.
            output.SourceMonster = Snapshot(acting);
            output.TargetMonster = Snapshot(target);
            outputs.push_back(std::move(output));
        }
    } else if (input.Type == ActionType::Item) {
        // Without a shared item list for the side, the fighter's own items are edited in this copy
        // and stored back further down. A shared list is edited in place.
        std::vector<ItemSlotDbo> own(acting.Record.Items.begin(), acting.Record.Items.end());
        std::vector<ItemSlotDbo>& slots = _sideItems[static_cast<std::size_t>(side)]
                                              ? *_sideItems[static_cast<std::size_t>(side)]
                                              : own;
        auto slot = std::find_if(slots.begin(), slots.end(), [&](const ItemSlotDbo& s) {
            return s.ItemId == input.SourceId && s.Quantity > 0;
        });
        auto item = _catalogues->items.find(input.SourceId.Str());
        if (slot == slots.end() || item == _catalogues->items.end())
            return std::nullopt;
        // An item works on the acting monster or on an ally it names.
        int targetIndex = IndexOf(acting.Id);
        for (const auto& id : input.TargetMonsterIds) {
            const int index = IndexOf(id.Str());
            if (index >= 0 && _fighters[static_cast<std::size_t>(index)].Side == side &&
                _fighters[static_cast<std::size_t>(index)].Alive()) {
                targetIndex = index;
                break;
            }
        }
        Fighter& target = _fighters[static_cast<std::size_t>(targetIndex)];
        const ModifierDbo& modifier = item->second.Modifier;
        // A percentage is taken of maximum health and rounded: 25 percent of 150 is 37.5, which
        // heals 38.
        float heal = modifier.MagnitudeType == MagnitudeType::Percentage
                         ? std::round(target.MaxHealth * modifier.Magnitude / 100.0f)
                         : modifier.Magnitude;
        // A negative magnitude heals nothing, and health cannot pass its maximum.
        heal = std::clamp(heal, 0.0f, target.MaxHealth - target.Health);
        target.Health += heal;
        slot->Quantity -= 1;
        // This must happen before the snapshot of the acting fighter, so that the record sent
        // shows the reduced quantity.
        if (!_sideItems[static_cast<std::size_t>(side)])
            acting.Record.Items = json::List<ItemSlotDbo>(own);
        ActionOutputDbo output;
        output.Type = ActionType::Item;
        output.Magnitude = heal;
        output.Item = item->second;
        output.ItemSlot = *slot;
        output.SourceMonster = Snapshot(acting);
        output.TargetMonster = Snapshot(target);
        outputs.push_back(std::move(output));
    } else {
        return std::nullopt;
    }
    // End-of-turn effects run before Finish because a burn can knock out the last fighter of a
    // side, which Finish has to see.
    EndOfTurn(acting, outputs);
    return Finish(std::move(outputs));
}

// Ends the current turn without an action, whichever side it belongs to. Point gain and lasting
// effects still apply. Once the round or match is over it changes nothing and returns no outputs,
// with -1 as the round winner.
TurnResult Battle::Pass() {
    if (_matchOver || _roundOver)
        return TurnResult{{}, _roundOver, -1, _matchOver, _matchWinner};
    Fighter& acting = _fighters[static_cast<std::size_t>(_order[_orderIndex])];
    ActionOutputDbo output;
    output.Type = ActionType::PassTurn;
    output.SourceMonster = Snapshot(acting);
    output.TargetMonster = output.SourceMonster;
    std::vector<ActionOutputDbo> outputs{std::move(output)};
    EndOfTurn(acting, outputs);
    return Finish(std::move(outputs));
}

void Battle::EndOfTurn(Fighter& acting, std::vector<ActionOutputDbo>& outputs) {
    if (!acting.Alive())
        return;
    const float before = acting.AbilityPoints;
    acting.AbilityPoints =
        std::min(_settings.MaxAbilityPoints, acting.AbilityPoints + _settings.AbilityPointsPerTurn);
    // Only a real gain is reported. With a maximum of 10 and 3 points per turn, a fighter at 9
    // gets an output of 1, and one already at 10 gets none.
    if (acting.AbilityPoints > before) {
        ActionOutputDbo regen;
        regen.Type = ActionType::AbilityPointsRegen;
        regen.Magnitude = acting.AbilityPoints - before;
        regen.SourceMonster = Snapshot(acting);
        regen.TargetMonster = regen.SourceMonster;
        outputs.push_back(std::move(regen));
    }
    // Effects run in the order they were added. If a burn knocks the fighter out, later burns and
    // regenerations do nothing, though their timers still count down.
    for (auto& effect : acting.Effects) {
        if (effect.Type == AbilityEffectType::Burn && acting.Alive()) {
            const float damage = std::min(acting.Health, effect.Power);
            acting.Health -= damage;
            ActionOutputDbo burn;
            burn.Type = ActionType::AbilityEffect;
            burn.Magnitude = damage;
            burn.DamageFeedbackInfosDbos.push_back(FeedbackOf(effect));
            burn.SourceMonster = Snapshot(acting);
            burn.TargetMonster = burn.SourceMonster;
            outputs.push_back(std::move(burn));
            // A burn does not record who caused it, so the knock-out is credited to the opposing
            // side.
            if (!acting.Alive())
                _knockedOut[1 - acting.Side].push_back(FirstElement(acting.Record.Genesis));
        } else if (effect.Type == AbilityEffectType::Regeneration && acting.Alive()) {
            const float heal = std::min(acting.MaxHealth - acting.Health, effect.Power);
            acting.Health += heal;
            ActionOutputDbo regen;
            regen.Type = ActionType::HealthRegen;
            regen.Magnitude = heal;
            regen.SourceMonster = Snapshot(acting);
            regen.TargetMonster = regen.SourceMonster;
            outputs.push_back(std::move(regen));
        }
        // Timers run on the holder's own turns, including the one in which an effect is gained. A
        // two-turn Protect cast on oneself drops to 1 at once and ends after the holder's next
        // turn.
        --effect.TurnsLeft;
    }
    // Expired effects are removed after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(acting.Effects, [](const ActiveEffect& effect) { return effect.TurnsLeft <= 0; });
}

// Counts the turn and decides the round. A winner of -1 means play goes on.
TurnResult Battle::Finish(std::vector<ActionOutputDbo> outputs) {
    TurnResult result;
    result.Outputs = std::move(outputs);
    ++_turn;
    ++_turnsThisRound;
    std::array<bool, 2> standing{};
    std::array<float, 2> healthShare{};
    for (const auto& fighter : _fighters) {
        if (fighter.Alive())
            standing[fighter.Side] = true;
        // The shares are summed per side: fighters at 50 of 100 and 30 of 40 give 0.5 + 0.75 =
        // 1.25. Knocked-out fighters add nothing.
        healthShare[fighter.Side] += fighter.Health / fighter.MaxHealth;
    }
    int winner = -1;
    // A side with nobody standing loses at once; if neither side stands, the round goes to side 1.
    // At the turn limit the larger health share wins, and equal shares go to side 0.
    if (!standing[0] || !standing[1])
        winner = standing[0] ? 0 : 1;
    else if (_turnsThisRound >= _settings.MaxTurnsPerRound)
        winner = healthShare[1] > healthShare[0] ? 1 : 0;
    if (winner < 0) {
        // The order moves on only while the round is open, so it stays on the last fighter to act
        // until the next round rebuilds it.
        AdvanceTurn();
        return result;
    }
    _roundOver = true;
    result.RoundOver = true;
    result.RoundWinner = winner;
    if (++_roundsWon[winner] >= _settings.RoundsToWin) {
        _matchOver = true;
        _matchWinner = winner;
        result.MatchOver = true;
        result.MatchWinner = winner;
    }
    return result;
}

void Battle::StartNextRound() {
    // Calls during a round or after the match are ignored. The reset clears the round-over flag,
    // which lets Act accept actions again.
    if (_matchOver || !_roundOver)
        return;
    ++_round;
    ResetFighters();
    BuildCycle();
}

// Gives a side one item list shared by its fighters; from then on Act uses it instead of the items
// in each record. It is not refilled between rounds. A side other than 0 or 1 is ignored.
void Battle::SetSideItems(int side, std::vector<ItemSlotDbo> items) {
    if (side == 0 || side == 1)
        _sideItems[static_cast<std::size_t>(side)] = std::move(items);
}

// Ends the match at once for the given winner without adding to the rounds won. A match already
// decided keeps its result.
void Battle::Forfeit(int winner) {
    if (_matchOver)
        return;
    _roundOver = true;
    _matchOver = true;
    _matchWinner = winner;
}

// Picks an action for the fighter whose turn it is, preferring to heal, then to attack, then to
// pass. It does not play the action, which still has to go through Act, but it may draw random
// numbers.
ActionInputDbo Battle::ChooseNpcAction() {
    const Fighter& acting = Acting();
    ActionInputDbo input;
    input.SourceMonsterId = acting.Id;
    input.Type = ActionType::PassTurn;
    input.TargetMonsterIds = json::List<json::Text>::Empty();

    std::vector<const AbilityDbo*> affordable;
    // Abilities that are missing from the catalogue or cost too much are dropped, because Act
    // would refuse them.
    for (const auto& slot : acting.Record.Abilities) {
        auto found = _catalogues->abilities.find(slot.AbilityId.Str());
        if (found != _catalogues->abilities.end() &&
            static_cast<float>(found->second.Cost) <= acting.AbilityPoints)
            affordable.push_back(&found->second);
    }
    // The ally in most need.
    const Fighter* needy = nullptr;
    // Only allies below 40 percent health count, and the lowest share wins: 20 of 80 comes before
    // 30 of 100. The acting fighter can pick itself.
    for (const auto& fighter : _fighters)
        if (fighter.Side == acting.Side && fighter.Alive() &&
            fighter.Health < fighter.MaxHealth * 0.4f &&
            (!needy || fighter.Health / fighter.MaxHealth < needy->Health / needy->MaxHealth))
            needy = &fighter;
    if (needy) {
        for (const AbilityDbo* ability : affordable) {
            if (!Heals(*ability))
                continue;
            ActionInputDbo heal = input;
            heal.Type = ActionType::Ability;
            heal.SourceId = ability->Id;
            heal.TargetMonsterIds = json::List<json::Text>{json::Text(needy->Id)};
            // The first heal in slot order that can be used is taken. Asking Targets first avoids
            // returning an action that Act would turn down, for example when the ability needs
            // another ally.
            if (!Targets(acting, *ability, heal).empty())
                return heal;
        }
    }
    // The weakest enemy.
    const Fighter* weakest = nullptr;
    // Enemies are compared by remaining health and not by share, so 30 of 200 is chosen before 40
    // of 40.
    for (const auto& fighter : _fighters)
        if (fighter.Side != acting.Side && fighter.Alive() &&
            (!weakest || fighter.Health < weakest->Health))
            weakest = &fighter;
    const AbilityDbo* strongest = nullptr;
    double strongestTie = 0;
    for (const AbilityDbo* ability : affordable) {
        if (!DealsDamage(*ability))
            continue;
        // A number is drawn for each damaging ability even when no powers are equal, so the count
        // of draws does not depend on how they compare. Between equal powers the lower number
        // wins.
        const double tie = Random();
        if (!strongest || ability->Power > strongest->Power ||
            (ability->Power == strongest->Power && tie < strongestTie)) {
            strongest = ability;
            strongestTie = tie;
        }
    }
    if (strongest && weakest) {
        ActionInputDbo attack = input;
        attack.Type = ActionType::Ability;
        attack.SourceId = strongest->Id;
        attack.TargetMonsterIds = json::List<json::Text>{json::Text(weakest->Id)};
        if (!Targets(acting, *strongest, attack).empty())
            return attack;
    }
    // With no usable heal or attack, the input still holds the pass it was set up with.
    return input;
}

// ---- views --------------------------------------------------------------------------------

MonsterDbo Battle::Snapshot(const Fighter& fighter) const {
    MonsterDbo record = fighter.Record;
    std::vector<AttributeDbo> attributes(fighter.Record.Attributes.begin(),
                                         fighter.Record.Attributes.end());
    for (std::size_t i = 0; i < attributes.size() && i < fighter.Attributes.size(); ++i)
        attributes[i].CurrentValue = fighter.Effective(static_cast<int>(i));
    record.Attributes = json::List<AttributeDbo>(std::move(attributes));
    record.CurrentHealthPoints = fighter.Health;
    record.CurrentAbilityPoints = fighter.AbilityPoints;
    return record;
}

// Includes knocked-out fighters and keeps the team's original order, not the order of turns.
std::vector<MonsterDbo> Battle::SideRecords(int side) const {
    std::vector<MonsterDbo> records;
    for (const auto& fighter : _fighters)
        if (fighter.Side == side)
            records.push_back(Snapshot(fighter));
    return records;
}

BattleTimeline Battle::Timeline() const {
    BattleTimeline timeline;
    timeline.Ticks = _turn;
    // The number of the turn that begins (the battle HUD's turn counter).
    timeline.Rounds = _turn + 1;
    timeline.Spots = json::List<std::shared_ptr<MonsterSpot>>::Empty();
    const std::vector<std::string> order = ActionOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The lookup cannot fail here, because the ids were just taken from the fighters
        // themselves.
        const Fighter* fighter = Find(order[i]);
        auto spot = std::make_shared<MonsterSpot>();
        spot->MonsterId = fighter->Id;
        // Positions are spread evenly from 0 to 1: three fighters get 0, 0.5 and 1. A lone fighter
        // gets 0, which avoids dividing by zero.
        spot->Position =
            order.size() > 1 ? static_cast<float>(i) / static_cast<float>(order.size() - 1) : 0.0f;
        spot->Speed = fighter->Effective(Speed);
        timeline.Spots.push_back(std::move(spot));
    }
    return timeline;
}

// Lists one entry per effect, so a fighter with two effects appears twice.
std::vector<AbilityEffectIndicatorDbo> Battle::ActiveEffects() const {
    std::vector<AbilityEffectIndicatorDbo> indicators;
    for (const auto& fighter : _fighters) {
        for (const auto& effect : fighter.Effects) {
            AbilityEffectIndicatorDbo indicator;
            indicator.Effect.Type = effect.Type;
            // The value is the number of the holder's own turns left, as counted down in
            // EndOfTurn.
            indicator.Effect.DurationInRounds = static_cast<float>(effect.TurnsLeft);
            indicator.Effect.Power = effect.Power;
            // The attribute is set only for effects that name one; -1 leaves the field as it was
            // created.
            if (effect.AttributeIndex >= 0)
                indicator.Effect.AttributeIndex = static_cast<float>(effect.AttributeIndex);
            indicator.Effect.IsNegativeEffect = effect.IsNegative;
            indicator.Effect.Genesis = effect.Element;
            indicator.TargetIds = json::List<json::Text>{json::Text(fighter.Id)};
            indicators.push_back(std::move(indicator));
        }
    }
    return indicators;
}

}  // namespace gorvane::battle
