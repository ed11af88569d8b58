#pragma once
// Small widgets that many screens place in their scenes: the top-bar navigation button that
// opens a configured screen and lets its own screen act just before and just after the change,
// and the rows of genesis and tier icons.
#include <array>
#include <memory>
#include <vector>

#include "Backend/Types/Genesis.h"
#include "Backend/Types/Tier.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/Selectable.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

// Needs a button on its object. A click opens `_sceneToBack` additively behind the Splash
// overlay, showing whatever screen is open underneath without input while the target loads.
class BackToHomeButton : public engine::Component {
public:
    using ChangeSceneHandler = services::Action<>;
    using AfterChangeSceneHandler = services::Action<>;

    // Editor data: the screen a click opens.
    std::shared_ptr<ScreenData> _sceneToBack;

    // Run synchronously before the open starts, and after it has returned, in the order added.
    ChangeSceneHandler OnChangeScene;
    AfterChangeSceneHandler OnAfterChangeScene;

    // Takes the button on this object and wires its click (with the common click sound). The
    // owning screen calls it once during its set-up.
    void Setup();

    // The change a click starts: without a screen manager nothing happens; a handler or an open
    // that fails ends the change at that step (logged).
    tasks::Task<void> ChangeScene();

private:
    std::shared_ptr<ui::Button> _button;
};

// One cell of a genesis row; needs an image on its object.
class GenesisIcon : public engine::Component {
public:
    // Editor data: the sprites of Fire, Water, Toxic, Earth, Ice and DarkMatter, in that order.
    std::array<std::shared_ptr<engine::Sprite>, 6> genIcons{};
    // Editor data (or set through SetGenesisType).
    gorvane::Genesis _GenesisType = gorvane::Genesis::None;

    gorvane::Genesis GenesisType() const { return _GenesisType; }
    // Stores the genesis and shows its sprite; a value that is not one single genesis leaves the
    // image without a sprite.
    void SetGenesisType(gorvane::Genesis genesis);
    void ShowImage();
    void HideImage();
    // The left padding of the parent's horizontal layout: -7 for Ice and DarkMatter, else -1.
    void FixPadding();
};

// A row holding one GenesisIcon per genesis; the cells are the row's children in the same order.
class GenesisIconShowUI : public engine::Component {
public:
    // Editor data.
    std::vector<std::shared_ptr<GenesisIcon>> _genesisIcons;

    // Shows the cells of every genesis in the list, the list's first genesis placed first. An
    // empty list moves nothing and hides every cell.
    void ShowIcons(const std::vector<gorvane::Genesis>& genesisToShow);
    // Shows only the cell of the list's first genesis (and fixes its padding); with
    // `fixGenesisOffsetHorizontal` it also sets the row's own left padding first.
    void ShowFirstIcon(const std::vector<gorvane::Genesis>& genesisToShow,
                       bool fixGenesisOffsetHorizontal);
};

// One cell of a tier row; needs an image on its object.
class MonsterTierIcon : public engine::Component {
public:
    // Editor data: the tier this icon stands for.
    gorvane::Tier MonsterTier = gorvane::Tier::F2P;

    void ShowImage();
    void HideImage();
};

class MonsterTierIconShowUI : public engine::Component {
public:
    // Editor data.
    std::vector<std::shared_ptr<MonsterTierIcon>> _monsterTierIcons;

    // Shows only the cells of `tierToShow`; a tier no cell carries hides the whole row.
    void ShowIcons(gorvane::Tier tierToShow);
};

}  // namespace gorvane
