/*
 * Keeps one card of a group selected at a time and animates the change. A tap runs Select on the
 * card, which tells the manager; the manager sets the former card back and plays the click sound,
 * after which the card raises the event and starts growing. Cards have to go through AddCard
 * first, since that gives them their manager. The manager's list shares ownership of the cards,
 * while the selected card is held weakly.
 */
#include "UI/Credits/Selection.h"

#include <algorithm>

#include "Audio/IAudioService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

namespace {

std::string NameOf(const std::shared_ptr<SelectionHandler>& card) {
    return card && card->gameObject() ? card->gameObject()->name() : std::string("none");
}

}  // namespace

void SelectionHandler::Awake() {
    // Taken before a selection has scaled the card; growing and shrinking are both measured from
    // it.
    _startScale = gameObject()->transform().localScale;
}

void SelectionHandler::SetHighlight(bool on) {
    if (!_highlight)
        return;
    _highlight->SetEnabled(on);
    _highlight->gameObject()->SetActive(on);
}

bool SelectionHandler::Highlighted() const {
    return _highlight && _highlight->enabled() && _highlight->gameObject()->activeSelf();
}

void SelectionHandler::OnPointerClick(ui::PointerEventData&) {
    Select();
}

void SelectionHandler::Select() {
    SetHighlight(true);
    auto self = std::static_pointer_cast<SelectionHandler>(shared_from_this());
    if (auto manager = _selectionManager.lock())
        manager->SelectCard(self);
    if (auto* bus = services::EventBus::Current())
        bus->Invoke(CardSelectedEvent{});
    // A listener of the event may have destroyed the card, so no animation is started then.
    if (IsDestroyed())
        return;
    // Multiplying the start scale, not the current one, keeps repeated taps from adding up: with
    // 1.0 and 1.1 the card stays at 1.1.
    tween::Scale(*gameObject(), _startScale * _scaleAmount, _moveTime)
        ->SetEase(tween::Ease::OutSine);
}

void SelectionHandler::DeselectCard() {
    SetHighlight(false);
    tween::Scale(*gameObject(), _startScale, _moveTime)->SetEase(tween::Ease::OutSine);
}

void SelectionHandler::ResetScale() {
    SetHighlight(false);
    // A running animation would overwrite the scale set below, so it ends first.
    tween::Kill(*gameObject());
    gameObject()->transform().localScale = _startScale;
}

void SelectionManager::AddCard(const std::shared_ptr<SelectionHandler>& handler) {
    if (!handler)
        return;
    handler->Setup(std::static_pointer_cast<SelectionManager>(shared_from_this()));
    _allCards.push_back(handler);
}

void SelectionManager::SelectCard(const std::shared_ptr<SelectionHandler>& card) {
    const auto selected = _selectedCard.lock();
    log::Info("file: SelectionManager:34  SelectCard: ");
    log::Info("file: SelectionManager:35  selectedCard: {}", NameOf(card));
    // Tapping the selected card again changes no other card and plays no sound.
    if (selected == card) {
        log::Info("file: SelectionManager:40  SelectedCard == selectedCard: {} {}",
                  NameOf(selected), NameOf(card));
        return;
    }
    if (selected)
        selected->DeselectCard();
    _selectedCard = card;
    if (_audioService)
        _audioService->PlayUiAudioData(UIAudioNames::SelectButtonClick);
    log::Info("file: SelectionManager:52  _allCards: {}", _allCards.size());
    for (const auto& other : _allCards) {
        log::Info("file: SelectionManager:55  card: {}", NameOf(other));
        // The former card is left out because it was already set back above.
        if (other != card && other != selected && !other->IsDestroyed())
            other->DeselectCard();
    }
}

void SelectionManager::DeselectAll() {
    for (const auto& card : _allCards)
        if (!card->IsDestroyed())
            card->ResetScale();
    _selectedCard.reset();
}

void SelectionManager::ClearCards() {
    for (const auto& card : _allCards)
        if (card && !card->IsDestroyed() && card->gameObject())
            engine::GameObject::Destroy(card->gameObjectPtr());
    _allCards.clear();
    _selectedCard.reset();
}

void SelectionManager::RemoveCard(const std::shared_ptr<SelectionHandler>& handler) {
    _allCards.erase(std::remove(_allCards.begin(), _allCards.end(), handler), _allCards.end());
}

}  // namespace gorvane
