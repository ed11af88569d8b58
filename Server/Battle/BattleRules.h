#pragma once
// The embedded world's battle rules (docs/BATTLE_RULES.md): two sides of monsters take turns in
// speed order; a turn is one ability, one item or a pass; a side without a living monster loses
// the round; the first side to win `RoundsToWin` rounds wins the match. Everything is decided
// here, from the stored monster records and the ability and item catalogue, with one seeded
// random generator, so the same seed and the same inputs give the same battle.
//
// Pure logic: no server, no clock. The match handler feeds it the players' inputs and sends what
// it answers.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/AbilityEffectIndicatorDbo.h"
#include "Backend/Dbos/ActionInputDbo.h"
#include "Backend/Dbos/ActionOutputDbo.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Struct/BattleTimeline.h"
#include "Backend/Struct/MonsterSpot.h"
#include "Backend/Types/AbilityEffectType.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/MagnitudeType.h"

namespace gorvane::battle {

// The ability and item catalogues, by id. A battle only reads them, so one world's battles
// share one copy.
struct BattleCatalogues {
    std::map<std::string, AbilityDbo> abilities;
    std::map<std::string, ItemDbo> items;
};

struct BattleSettings {
    // Rounds a side must win to win the match (1 for a one-round match, 2 for best of three).
    int RoundsToWin = 1;
    // A round that reaches this many turns goes to the side with more health left.
    int MaxTurnsPerRound = 80;
    float StartAbilityPoints = 2;
    float MaxAbilityPoints = 5;
    // Ability points a monster regains at the end of each of its turns.
    float AbilityPointsPerTurn = 1;
};

// Whether an ability hurts the enemies it reaches (it has power and is not a pure support
// ability, which heals instead).
bool DealsDamage(const AbilityDbo& ability);

// Attribute indices, as the records order them.
enum Attribute : int { Speed = 0, Power = 1, Dexterity = 2, Focus = 3, Strength = 4, Health = 5 };

// A lasting effect on a monster.
struct ActiveEffect {
    AbilityEffectType Type = AbilityEffectType::NoEffect;
    int AttributeIndex = -1;  // AttributeModifier only
    float Power = 0;          // per turn (Burn, Regeneration) or the attribute change
    int TurnsLeft = 0;        // the monster's own turns
    bool IsNegative = false;
    Genesis Element = Genesis::None;
};

// One monster in the battle.
struct Fighter {
    MonsterDbo Record;  // the stored record; health and points are kept below
    int Side = 0;
    std::string Id;
    std::array<float, 6> Attributes{};  // current values without effects
    float MaxHealth = 0;
    float Health = 0;
    float AbilityPoints = 0;
    std::vector<ActiveEffect> Effects;
    std::uint64_t TieBreak = 0;  // fixed per round: orders monsters of equal speed

    bool Alive() const { return Health > 0; }
    // The attribute with every modifier in force (never below 1).
    float Effective(int attribute) const;
    bool IsProtected() const;
};

// What one turn produced.
struct TurnResult {
    std::vector<ActionOutputDbo> Outputs;
    bool RoundOver = false;
    int RoundWinner = -1;  // the side, when the round is over
    bool MatchOver = false;
    int MatchWinner = -1;
};

class Battle {
public:
    // `teams[0]` and `teams[1]`: the two sides' monsters in slot order. A monster without an id
    // or a side without monsters is refused (std::invalid_argument), as are no catalogues.
    Battle(std::array<std::vector<MonsterDbo>, 2> teams,
           std::shared_ptr<const BattleCatalogues> catalogues, std::uint64_t seed,
           BattleSettings settings = {});
    // The same with catalogues of its own.
    Battle(std::array<std::vector<MonsterDbo>, 2> teams,
           std::map<std::string, AbilityDbo> abilities, std::map<std::string, ItemDbo> items,
           std::uint64_t seed, BattleSettings settings = {});

    // ---- the turn ----
    const Fighter& Acting() const { return _fighters[_order[_orderIndex]]; }
    int ActingSide() const { return Acting().Side; }
    // The ids of the monsters still to act in this cycle, the acting one first.
    std::vector<std::string> ActionOrder() const;
    int Turn() const { return _turn; }    // turns of the match so far
    int Round() const { return _round; }  // 1 for the first round
    int RoundsWon(int side) const { return _roundsWon[side]; }
    bool MatchOver() const { return _matchOver; }
    int MatchWinner() const { return _matchWinner; }

    // The acting side's input. None (nothing changes) when it is refused: another side's
    // monster, an ability the monster has not equipped or cannot pay for, a target that the
    // ability cannot reach, an item the monster does not carry.
    std::optional<TurnResult> Act(int side, const ActionInputDbo& input);
    // Passes the acting monster's turn (the player's choice or the turn time running out).
    TurnResult Pass();
    // What a computer-controlled side does with the acting monster: the ally in most need is
    // healed when it has under 40 % of its health and a healing ability can be paid for;
    // otherwise the strongest ability it can pay for at the weakest enemy it can reach; a pass
    // when nothing can be paid for.
    ActionInputDbo ChooseNpcAction();
    // Starts the next round once a round is over and the match is not: every monster whole
    // again, effects gone, the round's speed order drawn.
    void StartNextRound();
    // Ends the match at once with `winner` (a quit or a player who did not come back).
    void Forfeit(int winner);
    // The battle items `side` carries for all its monsters (a player's equipped items): any of
    // its monsters may use them, each use takes one of the slot's quantity. A side without
    // them uses its monsters' own item slots.
    void SetSideItems(int side, std::vector<ItemSlotDbo> items);

    // ---- views ----
    const std::vector<Fighter>& Fighters() const { return _fighters; }
    const Fighter* Find(const std::string& id) const;
    // A side's monsters as records, as they are now.
    std::vector<MonsterDbo> SideRecords(int side) const;
    MonsterDbo Snapshot(const Fighter& fighter) const;
    BattleTimeline Timeline() const;
    std::vector<AbilityEffectIndicatorDbo> ActiveEffects() const;
    // Monsters of side `side` have knocked out so many enemies, and dealt so much damage by
    // element (the first element of the ability or Genesis::None), this match.
    const std::vector<Genesis>& KnockedOut(int side) const { return _knockedOut[side]; }
    const std::map<Genesis, float>& DamageDealt(int side) const { return _damage[side]; }

private:
    double Random();  // [0, 1)
    void BuildCycle();
    void AdvanceTurn();
    void ResetFighters();
    std::vector<int> Targets(const Fighter& source, const AbilityDbo& ability,
                             const ActionInputDbo& input) const;
    ActionOutputDbo ResolveOn(Fighter& source, Fighter& target, const AbilityDbo& ability);
    void EndOfTurn(Fighter& acting, std::vector<ActionOutputDbo>& outputs);
    TurnResult Finish(std::vector<ActionOutputDbo> outputs);
    int IndexOf(const std::string& id) const;

    std::vector<Fighter> _fighters;
    std::shared_ptr<const BattleCatalogues> _catalogues;  // never null
    BattleSettings _settings;
    std::mt19937_64 _random;
    std::vector<int> _order;  // fighter indices of the current cycle
    std::size_t _orderIndex = 0;
    int _turn = 0;
    int _turnsThisRound = 0;
    int _round = 1;
    std::array<int, 2> _roundsWon{};
    std::array<std::optional<std::vector<ItemSlotDbo>>, 2> _sideItems;
    bool _roundOver = false;
    bool _matchOver = false;
    int _matchWinner = -1;
    std::array<std::vector<Genesis>, 2> _knockedOut;
    std::array<std::map<Genesis, float>, 2> _damage;
};

}  // namespace gorvane::battle
