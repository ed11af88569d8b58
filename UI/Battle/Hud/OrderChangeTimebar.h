#pragma once
// The turn-order bar: one small card per battle monster, ordered by how far
// each has advanced on the server's turn timeline. At every round start the
// cards' sliders move, the cards hop and slide to their new slots, the card
// furthest ahead gets the marker, and a dead monster's card turns grey.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Struct/MonsterSpot.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class GenesisIconShowUI;

using MonsterSpots = json::List<std::shared_ptr<MonsterSpot>>;

class IOrderChangeTimebar {
public:
    virtual ~IOrderChangeTimebar() = default;
    virtual void Setup() = 0;
    virtual void Dispose() = 0;
    virtual void MoveMonsters(const MonsterSpots& spots) = 0;
    virtual void SetMonsters(const std::vector<MonsterRoundCardType>& monstersPlayer,
                             const std::vector<MonsterRoundCardType>& monstersEnemy) = 0;
};

// One slot layout of the bar.
class RoundPositionSlots : public engine::Component {
public:
    // Editor data: the slots in bar order.
    std::vector<std::shared_ptr<engine::GameObject>> _slotsAvalible;
    // Shows the layout and hands out its slots.
    const std::vector<std::shared_ptr<engine::GameObject>>& ReturnSlotsAvalible();
};

class RoundMonsterCard : public engine::Component {
public:
    static constexpr float DeadSpeed = -1;
    static constexpr float UpAnimationTime = 0.15f;
    static constexpr float MoveAnimationTime = 0.5f;
    static constexpr float TimelineMovement = 1.0f;
    static constexpr float MaxSpeedAmount = 100;

    // Editor data.
    std::shared_ptr<ui::Image> _monsterPhotoImage;
    std::shared_ptr<ui::Image> _cardBackground;
    std::shared_ptr<ui::Label> _levelText;
    std::shared_ptr<ui::Image> _levelFrameHolderImage;
    std::shared_ptr<GenesisIconShowUI> _genesisIcons;
    std::shared_ptr<ui::Slider> _progressBarSlider;
    std::shared_ptr<engine::GameObject> _filledBar;
    std::shared_ptr<engine::GameObject> _firstRoundHolder;
    engine::Color _playerColor{0.2f, 0.45f, 0.9f, 1};
    engine::Color _enemyColor{0.85f, 0.25f, 0.25f, 1};
    engine::Color _playerBackgroundDeadColor{0.3f, 0.35f, 0.45f, 1};
    engine::Color _enemyBackgroundDeadColor{0.45f, 0.3f, 0.3f, 1};
    engine::Color _monsterDeadColor{0.4f, 0.4f, 0.4f, 1};
    engine::Color _levelHolderColor{0.5f, 0.5f, 0.5f, 1};

    virtual ~RoundMonsterCard() = default;
    void Setup();
    void Dispose();
    virtual void SetMonster(const MonsterRoundCardType& monsterRoundCardTemp, bool belongsToPlayer,
                            std::shared_ptr<engine::GameObject> initialPosition);
    void ResetTimelineProgress();
    tasks::Task<void> StartAnimationAllMovements(std::shared_ptr<engine::GameObject> final,
                                                 float speedPoints);
    tasks::Task<void> MoveUp();
    void SetDeathColors();
    void DisableImage();

    const std::string& MonsterID() const { return _monsterId; }
    bool ImageFilled() const { return _imageFilled; }
    float MovedDistancePoints() const { return _movedDistancePoints; }
    void SetMovedDistancePoints(float points) { _movedDistancePoints = points; }
    const std::shared_ptr<engine::GameObject>& FirstRoundHolder() const {
        return _firstRoundHolder;
    }
    bool IsDead() const { return _dead; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& e);

    MonsterDbo _monster;
    std::string _monsterId;
    bool _imageFilled = false;
    bool _dead = false;
    float _movedDistancePoints = 0;
    engine::Color _monsterBackgroundDeadColor;
    std::shared_ptr<engine::GameObject> _startPoint;
    services::ListenerSet _eventHandles;
};

// Cards that show the current monster (both operations do nothing).
class CurrentRoundMonsterCard : public RoundMonsterCard {
public:
    void SetCurrentMonster(const std::shared_ptr<ui::RawImage>&) {}
    void ClearMonsterImage() {}
};

class OrderChangeTimebar : public engine::Component, public IOrderChangeTimebar {
public:
    static constexpr int DividedByTwo = 2;
    static constexpr int MinusOne = 1;
    static constexpr int ReseatDelay = 1000;

    // Editor data.
    std::vector<std::shared_ptr<RoundMonsterCard>> _roundMovementMonsterCards;
    std::vector<std::shared_ptr<RoundPositionSlots>> _roundPositionSlots;
    std::shared_ptr<engine::GameObject> _firstRoundFrame;

    void Setup() override;
    void Dispose() override;
    void MoveMonsters(const MonsterSpots& spots) override;
    void SetMonsters(const std::vector<MonsterRoundCardType>& monstersPlayer,
                     const std::vector<MonsterRoundCardType>& monstersEnemy) override;

    // The cards ascending by their timeline position; equal positions keep
    // their order in `cards`.
    static std::vector<std::shared_ptr<RoundMonsterCard>> SortByPosition(
        std::vector<std::shared_ptr<RoundMonsterCard>> cards);

    const std::vector<std::shared_ptr<engine::GameObject>>& Positions() const { return _positions; }

private:
    tasks::Task<void> MoveMonstersAsync(MonsterSpots spots);

    std::vector<std::shared_ptr<engine::GameObject>> _positions;
};

class RoundManager : public Manager {
public:
    static constexpr int MaxOrderUi = 6;

    // Editor data.
    std::shared_ptr<OrderChangeTimebar> _orderChangeTimebar;

    void Setup() override;
    void Dispose() override;

private:
    IOrderChangeTimebar* _changeTimebar = nullptr;
    services::ListenerSet _eventHandles;
};

// The bar as the battle screen makes it under `parent`: `MaxOrderUi` cards,
// layouts of two, four and six slots, and the marker.
std::shared_ptr<OrderChangeTimebar> MakeOrderChangeTimebar(engine::GameObject& parent);

}  // namespace gorvane
