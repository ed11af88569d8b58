/*
 * Shows the turn order of a battle as a row of monster cards on slots. RoundManager listens on the
 * event bus: battle setup goes to SetMonsters, which picks a slot layout and fills the cards, and
 * a round start goes to MoveMonsters, which sorts the cards by their new position and sends them
 * to their slots. SetMonsters has to come first, because without its slots no card is moved. The
 * cards also listen to round starts themselves, to take on their death colours. Moves run as
 * coroutines, so cards and slots can change or vanish while one waits.
 */
#include "UI/Battle/Hud/OrderChangeTimebar.h"

#include <algorithm>

#include "Backend/Services/IInventoryData.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tween/StepTweens.h"
#include "Platform/Tween/Tweens.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

// ---- layouts ----

const std::vector<std::shared_ptr<engine::GameObject>>& RoundPositionSlots::ReturnSlotsAvalible() {
    // Asking for the slots also shows the layout, which MakeOrderChangeTimebar leaves inactive.
    if (auto* object = gameObject())
        object->SetActive(true);
    return _slotsAvalible;
}

// ---- one card ----

void RoundMonsterCard::Setup() {
    if (!services::EventBus::Current())
        return;
    _eventHandles.Listen<BeginRoundMessageReceivedEvent>(*this,
                                                         &RoundMonsterCard::HandleBeginRound);
}

void RoundMonsterCard::Dispose() {
    _eventHandles.RemoveAll();
}

// Fills the card for one monster and puts it at its first slot. A monster without an id changes
// nothing, so a card not yet used stays hidden.
void RoundMonsterCard::SetMonster(const MonsterRoundCardType& monsterRoundCardTemp,
                                  bool belongsToPlayer,
                                  std::shared_ptr<engine::GameObject> initialPosition) {
    const MonsterDbo& dbo = monsterRoundCardTemp.MonsterDbo;
    if (dbo.NftId.IsNullOrEmpty())
        return;
    _monster = dbo;
    if (_genesisIcons) {
        std::vector<Genesis> genesis;
        for (std::size_t i = 0; i < dbo.Genesis.size(); ++i)
            genesis.push_back(dbo.Genesis[i]);
        _genesisIcons->ShowFirstIcon(genesis, true);
    }
    if (_monsterPhotoImage)
        _monsterPhotoImage->SetSprite(monsterRoundCardTemp.MonsterPhoto);
    if (auto* object = gameObject())
        object->SetActive(true);
    _imageFilled = true;
    if (_progressBarSlider)
        _progressBarSlider->SetMaxValue(MaxSpeedAmount);
    // This id is the key by which round messages find the card, in HandleBeginRound and in
    // MoveMonstersAsync.
    _monsterId = dbo.NftId.Str();
    if (_levelText)
        _levelText->SetText(std::to_string(dbo.Level));
    if (_cardBackground)
        _cardBackground->SetColor(belongsToPlayer ? _playerColor : _enemyColor);
    // The side is known only here, so the matching dead colour is stored now for SetDeathColors,
    // which gets no side.
    _monsterBackgroundDeadColor =
        belongsToPlayer ? _playerBackgroundDeadColor : _enemyBackgroundDeadColor;
    // The start point must be set before the reset, which does nothing without one.
    _startPoint = std::move(initialPosition);
    ResetTimelineProgress();
}

void RoundMonsterCard::ResetTimelineProgress() {
    auto* object = gameObject();
    if (!object || !_startPoint)
        return;
    object->transform().localPosition = {_startPoint->transform().localPosition.x,
                                         _startPoint->transform().position().y, 0};
}

// Plays three steps in order: the progress bar slides, the card hops up, then it moves to its
// slot. The slot is taken by value because the coroutine outlives the call that started it.
tasks::Task<void> RoundMonsterCard::StartAnimationAllMovements(
    std::shared_ptr<engine::GameObject> final, float speedPoints) {
    // Holds the card itself alive across the waits below.
    std::shared_ptr<RoundMonsterCard> self =
        std::static_pointer_cast<RoundMonsterCard>(shared_from_this());
    // Past the maximum, the filled marker is shown and the slider runs to 0. Exactly at the
    // maximum the slider runs to its end and the marker stays hidden.
    const bool passedTheEnd = speedPoints > MaxSpeedAmount;
    const float target = passedTheEnd ? 0 : speedPoints;
    if (self->_filledBar)
        self->_filledBar->SetActive(passedTheEnd);
    if (self->_progressBarSlider) {
        tasks::Task<void> sliding =
            tween::SliderValue(*self->_progressBarSlider, target, MoveAnimationTime, true)
                ->Completion();
        co_await sliding;
    }
    tasks::Task<void> hop = self->MoveUp();
    co_await hop;
    // The card's object may have gone during the two waits, so it is looked up again.
    if (!final || !self->gameObject())
        co_return;
    // This move is started but not awaited: the task ends while the card is still on its way.
    tween::Move(*self->gameObject(), final->transform().position(), MoveAnimationTime);
}

tasks::Task<void> RoundMonsterCard::MoveUp() {
    std::shared_ptr<engine::GameObject> object = gameObjectPtr();
    if (!object)
        co_return;
    // The hop is relative to where the card is now, in world units. MoveUp does not bring it down
    // again; the move to the slot that follows does.
    const float y = object->transform().position().y + TimelineMovement;
    tasks::Task<void> up = tween::MoveY(*object, y, UpAnimationTime)->Completion();
    co_await up;
}

// Setting the same colours again changes nothing, so it may run on every round start after the
// death.
void RoundMonsterCard::SetDeathColors() {
    _dead = true;
    if (_cardBackground)
        _cardBackground->SetColor(_monsterBackgroundDeadColor);
    if (_monsterPhotoImage)
        _monsterPhotoImage->SetColor(_monsterDeadColor);
    if (_levelFrameHolderImage)
        _levelFrameHolderImage->SetColor(_levelHolderColor);
    if (_levelText)
        _levelText->SetColor(_levelHolderColor);
}

void RoundMonsterCard::DisableImage() {
    if (auto* object = gameObject())
        object->SetActive(false);
    _imageFilled = false;
}

void RoundMonsterCard::HandleBeginRound(const BeginRoundMessageReceivedEvent& e) {
    log::Info("RoundMonsterCard: round start for {}", _monsterId);
    // The id is empty until SetMonster has filled the card, and a round message may come without a
    // timeline.
    if (!e.Message.TimelineState || _monsterId.empty())
        return;
    const auto& spots = e.Message.TimelineState->Spots;
    // Death is read from the speed: a spot with this card's id whose speed equals DeadSpeed marks
    // the monster as dead.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (spots[i] && spots[i]->MonsterId.Str() == _monsterId && spots[i]->Speed == DeadSpeed)
            SetDeathColors();
}

// ---- the bar ----

void OrderChangeTimebar::Setup() {
    // Without the inventory service the cards are not set up, so they do not listen for round
    // starts.
    if (!services::GetService<IInventoryData>())
        return;
    for (const auto& card : _roundMovementMonsterCards)
        if (card)
            card->Setup();
}

void OrderChangeTimebar::Dispose() {
    for (const auto& card : _roundMovementMonsterCards)
        if (card)
            card->Dispose();
}

// Deals the cards in one run, the player's monsters first and then the enemy's. Both sides must
// have a monster, otherwise the bar stays as it was.
void OrderChangeTimebar::SetMonsters(const std::vector<MonsterRoundCardType>& monstersPlayer,
                                     const std::vector<MonsterRoundCardType>& monstersEnemy) {
    if (monstersPlayer.empty() || monstersEnemy.empty())
        return;
    const std::size_t own = monstersPlayer.size();
    const std::size_t all = own + monstersEnemy.size();
    // Layouts are chosen by the total number of monsters, so their order in the list matters.
    // Those from MakeOrderChangeTimebar have 2, 4 and 6 slots, at indexes 0, 1 and 2.
    const std::size_t layout = all / DividedByTwo - MinusOne;
    // A battle larger than the editor's cards and layouts is a fault of the
    // scene's data: it fills what there is room for.
    if (layout >= _roundPositionSlots.size() || !_roundPositionSlots[layout]) {
        log::Warning("OrderChangeTimebar: no slot layout for {} monsters", all);
        return;
    }
    _positions = _roundPositionSlots[layout]->ReturnSlotsAvalible();
    for (std::size_t i = 0; i < all; ++i) {
        if (i >= _roundMovementMonsterCards.size() || i >= _positions.size()) {
            log::Warning("OrderChangeTimebar: no card or slot for monster {}", i);
            break;
        }
        // With two monsters on each side, cards 0 and 1 take the player's, and card 2 takes enemy
        // 2 - 2 = 0.
        const bool mine = i < own;
        if (const auto& card = _roundMovementMonsterCards[i])
            card->SetMonster(mine ? monstersPlayer[i] : monstersEnemy[i - own], mine,
                             _positions[i]);
    }
}

std::vector<std::shared_ptr<RoundMonsterCard>> OrderChangeTimebar::SortByPosition(
    std::vector<std::shared_ptr<RoundMonsterCard>> cards) {
    // The smallest distance comes first. The sort is stable, so monsters level with each other
    // keep their card order instead of swapping at random. The cards must not be null, which the
    // caller ensures.
    std::stable_sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
        return a->MovedDistancePoints() < b->MovedDistancePoints();
    });
    return cards;
}

void OrderChangeTimebar::MoveMonsters(const MonsterSpots& spots) {
    Spawn(MoveMonstersAsync(spots));
}

// The spots are taken by value, because the message they came from may be gone before the wait
// below is over.
tasks::Task<void> OrderChangeTimebar::MoveMonstersAsync(MonsterSpots spots) {
    std::weak_ptr<OrderChangeTimebar> weak =
        std::static_pointer_cast<OrderChangeTimebar>(shared_from_this());
    // Detached so that the frame does not travel with the card that led the last round.
    if (_firstRoundFrame)
        _firstRoundFrame->SetParent(nullptr);

    std::vector<std::shared_ptr<RoundMonsterCard>> inBattle;
    // SetMonsters fills the cards from index 0 on, so the first `spots.size()` cards are taken as
    // those in battle, and null cards are dropped here.
    for (std::size_t i = 0; i < spots.size() && i < _roundMovementMonsterCards.size(); ++i)
        if (_roundMovementMonsterCards[i])
            inBattle.push_back(_roundMovementMonsterCards[i]);
    // Cards and spots are matched by monster id, since the two lists need not be in the same
    // order.
    for (std::size_t s = 0; s < spots.size(); ++s)
        for (const auto& card : inBattle)
            if (spots[s] && card->MonsterID() == spots[s]->MonsterId.Str())
                card->SetMovedDistancePoints(spots[s]->Position);

    // Positions 30, 80 and 50 on cards 0, 1 and 2 sort to cards 0, 2 and 1, so card 1 goes to the
    // last slot.
    const auto sorted = SortByPosition(inBattle);
    const std::size_t slots = std::min(sorted.size(), _positions.size());
    // The animations are started without waiting, so all cards move together. A card with no
    // matching spot is not animated.
    for (std::size_t k = 0; k < slots; ++k)
        for (std::size_t s = 0; s < spots.size(); ++s)
            if (spots[s] && spots[s]->MonsterId.Str() == sorted[k]->MonsterID())
                sorted[k]->Spawn(
                    sorted[k]->StartAnimationAllMovements(_positions[k], spots[s]->Position));

    co_await tasks::Delay(ReseatDelay);
    auto self = weak.lock();
    for (std::size_t k = 0; k < slots && k < self->_positions.size(); ++k) {
        if (sorted[k]->IsDestroyed() || !sorted[k]->gameObject() || !self->_positions[k])
            continue;
        // Makes the card a child of its slot and sets it to the slot's centre, so that its resting
        // place no longer depends on where the animation left it.
        sorted[k]->gameObject()->SetParent(self->_positions[k].get());
        sorted[k]->gameObject()->transform().localPosition = {};
    }
    if (self->_firstRoundFrame && !sorted.empty() && sorted.back()->FirstRoundHolder()) {
        // The last card in the sorted list has the greatest position, so it gets the frame.
        self->_firstRoundFrame->SetParent(sorted.back()->FirstRoundHolder().get());
        self->_firstRoundFrame->transform().localPosition = {};
        self->_firstRoundFrame->SetActive(true);
    }
}

// ---- the manager ----

void RoundManager::Setup() {
    // A plain pointer to the bar that `_orderChangeTimebar` owns; it must not be used after that
    // owner lets go.
    _changeTimebar = _orderChangeTimebar.get();
    if (services::EventBus::Current()) {
        // The handlers hold the manager weakly, so a subscription on the bus does not keep it
        // alive.
        std::weak_ptr<RoundManager> weak =
            std::static_pointer_cast<RoundManager>(shared_from_this());
        _eventHandles.Add<BeginRoundMessageReceivedEvent>(
            [weak](const BeginRoundMessageReceivedEvent& e) {
                auto self = weak.lock();
                if (self && !self->IsDestroyed() && self->_changeTimebar && e.Message.TimelineState)
                    self->_changeTimebar->MoveMonsters(e.Message.TimelineState->Spots);
            });
        _eventHandles.Add<SetupBattleHudEvent>([weak](const SetupBattleHudEvent& e) {
            auto self = weak.lock();
            if (self && !self->IsDestroyed() && self->_changeTimebar)
                self->_changeTimebar->SetMonsters(e.SelfMonsterCards, e.EnemyMonsterCards);
        });
    }
    if (_changeTimebar)
        _changeTimebar->Setup();
    log::Info("RoundManager Setup finished");
}

void RoundManager::Dispose() {
    // Leaves the bus first, so no further event is passed to the bar while its cards are shut
    // down.
    _eventHandles.RemoveAll();
    if (_changeTimebar)
        _changeTimebar->Dispose();
}

// ---- the bar as the battle screen makes it ----

std::shared_ptr<OrderChangeTimebar> MakeOrderChangeTimebar(engine::GameObject& parent) {
    auto object = engine::GameObject::Create("Timebar", &parent);
    auto bar = object->AddComponent<OrderChangeTimebar>();
    constexpr float kSlotWidth = 60;
    for (int layout = 0; layout < 3; ++layout) {
        auto slots = engine::GameObject::Create("Layout" + std::to_string(layout), object.get())
                         ->AddComponent<RoundPositionSlots>();
        const int count = 2 * (layout + 1);
        for (int i = 0; i < count; ++i) {
            auto slot = engine::GameObject::Create("Slot" + std::to_string(i), slots->gameObject());
            // Centres the row on the layout's origin. For four slots the middle index is 1.5,
            // giving x values of -90, -30, 30 and 90; the float divisor keeps that half.
            slot->transform().localPosition = {kSlotWidth * (i - (count - 1) / 2.0f), 0, 0};
            slots->_slotsAvalible.push_back(slot);
        }
        // Hidden until SetMonsters picks this layout.
        slots->gameObject()->SetActive(false);
        bar->_roundPositionSlots.push_back(slots);
    }
    auto cards = engine::GameObject::Create("Cards", object.get());
    for (int i = 0; i < RoundManager::MaxOrderUi; ++i) {
        auto cardObject = engine::GameObject::Create("Card" + std::to_string(i), cards.get());
        auto card = cardObject->AddComponent<RoundMonsterCard>();
        card->_cardBackground = cardObject->AddComponent<ui::Image>();
        card->_cardBackground->SetRaycastTarget(false);
        card->_monsterPhotoImage =
            engine::GameObject::Create("Photo", cardObject.get())->AddComponent<ui::Image>();
        auto level = engine::GameObject::Create("Level", cardObject.get());
        card->_levelFrameHolderImage = level->AddComponent<ui::Image>();
        card->_levelText =
            engine::GameObject::Create("Text", level.get())->AddComponent<ui::Label>();
        card->_genesisIcons = engine::GameObject::Create("Genesis", cardObject.get())
                                  ->AddComponent<GenesisIconShowUI>();
        auto progress = engine::GameObject::Create("Progress", cardObject.get());
        card->_progressBarSlider = progress->AddComponent<ui::Slider>();
        card->_progressBarSlider->SetMaxValue(RoundMonsterCard::MaxSpeedAmount);
        // The slider only displays progress, so the player must not be able to drag it.
        card->_progressBarSlider->SetInteractable(false);
        card->_filledBar = engine::GameObject::Create("Filled", cardObject.get());
        card->_filledBar->AddComponent<ui::Image>()->SetRaycastTarget(false);
        card->_filledBar->SetActive(false);
        card->_firstRoundHolder = engine::GameObject::Create("FirstRoundHolder", cardObject.get());
        // Cards start hidden, and SetMonster shows those that receive a monster.
        cardObject->SetActive(false);
        bar->_roundMovementMonsterCards.push_back(card);
    }
    bar->_firstRoundFrame = engine::GameObject::Create("FirstRoundFrame", object.get());
    bar->_firstRoundFrame->AddComponent<ui::Image>()->SetRaycastTarget(false);
    // The frame stays hidden until the first round's move has given it to a card.
    bar->_firstRoundFrame->SetActive(false);
    return bar;
}

}  // namespace gorvane
