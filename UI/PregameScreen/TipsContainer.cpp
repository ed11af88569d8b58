/*
 * Picks the enabled tips out of the game database, shows a random one and steps through the rest
 * on each button click. Setup fills the list and the index that the show methods rely on, and
 * wires the button last, so a click always finds a tip to show.
 */
#include "UI/PregameScreen/TipsContainer.h"

#include <random>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void TipsContainer::Setup() {
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    IGlobalDatabaseService::View<TipDbo> tips;
    if (_globalDatabaseService)
        tips = _globalDatabaseService->FetchTips();
    if (!tips || tips->empty()) {
        log::Error("TipsContainer Setup Tips not found in the database");
        return;
    }
    for (const auto& entry : *tips)
        if (entry.second.Enabled)
            _tips.push_back(entry.second);
    if (_tips.empty())
        return;

    std::random_device seed;
    std::mt19937 generator(seed());
    // Both bounds are inclusive, hence the size less one; the check for an empty list above keeps
    // the range valid.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(_tips.size()) - 1);
    _currentTipIndex = pick(generator);
    ShowTip();

    if (!_nextTipButton)
        return;
    std::weak_ptr<TipsContainer> weak = std::static_pointer_cast<TipsContainer>(shared_from_this());
    _nextTipClick = _nextTipButton->onClick.AddListener([weak] {
        if (auto self = weak.lock())
            self->ShowNextTip();
    });
}

void TipsContainer::ShowNextTip() {
    if (_tips.empty())
        return;
    ++_currentTipIndex;
    // Wraps to the start: with three tips, index 2 steps to 3 and becomes 0.
    if (_currentTipIndex >= static_cast<int>(_tips.size()))
        _currentTipIndex = 0;
    ShowTip();
}

void TipsContainer::ShowTip() {
    // Needs a non-empty list and an index within it; both callers ensure this.
    const TipDbo& tip = _tips[static_cast<std::size_t>(_currentTipIndex)];
    if (_tipTitle)
        _tipTitle->SetText(tip.Title.Str());
    if (_tipDescription)
        _tipDescription->SetText(tip.Description.Str());
}

void TipsContainer::Dispose() {
    _nextTipClick.End();
}

}  // namespace gorvane
