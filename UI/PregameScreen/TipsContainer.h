#pragma once
// The tip panel of the pregame screen: the enabled tips of the game catalogue, one at a time,
// starting at a random one; the next-tip button steps through them and wraps around.
#include <memory>
#include <vector>

#include "Backend/Dbos/TipDbo.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IGlobalDatabaseService;

class TipsContainer : public Manager {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _nextTipButton;
    std::shared_ptr<ui::Label> _tipTitle;
    std::shared_ptr<ui::Label> _tipDescription;

    // Reads the catalogue's tips once (without them the panel keeps its texts), shows a random
    // enabled tip and wires the next-tip button.
    void Setup() override;
    // Removes its click listener of the next-tip button.
    void Dispose() override;

    const std::vector<TipDbo>& Tips() const { return _tips; }
    int CurrentTipIndex() const { return _currentTipIndex; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void ShowNextTip();
    void ShowTip();

    std::vector<TipDbo> _tips;
    int _currentTipIndex = 0;
    services::Subscription _nextTipClick;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
};

}  // namespace gorvane
