#pragma once
// A group of tap-to-select cards: tapping a card highlights it, scales it up and raises
// CardSelectedEvent; the card selected before goes back. Used by the credits screen and the
// prize wheel's ticket window.
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane {

class IAudioService;
class SelectionManager;

// A card of a selection group was tapped.
struct CardSelectedEvent {};

class SelectionHandler : public engine::Component, public ui::IPointerClickHandler {
public:
    // Editor data.
    float _moveTime = 0.1f;
    float _scaleAmount = 1.1f;  // 0 to 2
    // Shown while the card is selected (its object is active then).
    std::shared_ptr<ui::Image> _highlight;

    void Setup(std::shared_ptr<SelectionManager> manager) { _selectionManager = manager; }
    void OnPointerClick(ui::PointerEventData& data) override;
    // Highlight off, back to the start scale with the selection's animation.
    void DeselectCard();
    // Highlight off, back to the start scale at once.
    void ResetScale();
    // Selects the card as a tap does.
    void Select();

    bool Highlighted() const;
    engine::Vector3 StartScale() const { return _startScale; }

protected:
    void Awake() override;

private:
    void SetHighlight(bool on);

    engine::Vector3 _startScale = engine::Vector3::One();
    std::weak_ptr<SelectionManager> _selectionManager;
};

class SelectionManager : public engine::Component {
public:
    std::shared_ptr<SelectionHandler> SelectedCard() const { return _selectedCard.lock(); }
    const std::vector<std::shared_ptr<SelectionHandler>>& AllCards() const { return _allCards; }

    void AddCard(const std::shared_ptr<SelectionHandler>& handler);
    void SelectCard(const std::shared_ptr<SelectionHandler>& card);
    void DeselectAll();
    // Destroys the cards' objects; no card is left or selected.
    void ClearCards();
    void RemoveCard(const std::shared_ptr<SelectionHandler>& handler);
    void SetupAudio(std::shared_ptr<IAudioService> audio) { _audioService = std::move(audio); }

private:
    std::weak_ptr<SelectionHandler> _selectedCard;
    std::vector<std::shared_ptr<SelectionHandler>> _allCards;
    std::shared_ptr<IAudioService> _audioService;
};

}  // namespace gorvane
