#pragma once
// The monster carousel that travels with the monster screens: a collapsible panel whose toggle
// slides its container between a closed and an open height, holding a snapping list of the
// player's monsters (the favourites, or every monster when none is a favourite). A press on a
// cell selects that monster in the roster. It closes with the monster-screen group on
// CloseScreenEvent.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/MonsterCards.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/MonsterSideMenu/SnappingListView.h"

namespace gorvane {

class IMonsterPersistence;
struct CloseScreenEvent;

struct CarouselData {
    MonsterDbo Monster{};
    int Index = 0;
};

struct CarouselContext {
    int SelectedIndex = -1;
    std::function<void(int)> OnCellClicked;
};

// A monster card of the carousel; the carousel's cells do not take a team slot.
class MonsterCardCarousel : public MonsterCard {
public:
    void Setup(int) override {}
};

class CarouselCell : public ui::ListCell<CarouselData, CarouselContext> {
public:
    // Editor data.
    std::shared_ptr<GenesisIconShowUI> genesisIcon;
    std::shared_ptr<render2d::Animator> animator;
    std::shared_ptr<ui::Label> nameText;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<engine::GameObject> selectedFrame;
    float currentPosition = 0;

    void UpdateContent(const CarouselData& data) override;
    void UpdatePosition(float position) override;

protected:
    void Awake() override;
    void OnEnable() override { UpdatePosition(currentPosition); }
};

class CarouselScrollView : public SnappingListView<CarouselData, CarouselContext> {
public:
    const engine::Prefab& CellTemplate() const { return cellTemplate; }

protected:
    void Initialize() override;
};

// The roster's favourites in roster order, or every monster when none is a favourite; each item
// carries its roster position.
std::vector<CarouselData> CarouselItems(const IMonsterPersistence& roster);

// What both carousel screens share: the toggle, the list and the close listener. The two differ
// in where the closed and the open heights come from.
class CarouselScreenBase : public UIScreen {
public:
    static constexpr float ToggleDuration = 0.2f;

    // Editor data.
    std::shared_ptr<ui::Button> _openCloseCarrouselButton;
    std::shared_ptr<ui::Image> _openCloseCarrouselImage;
    std::shared_ptr<engine::Sprite> _openCarrousel, _closeCarrousel;
    std::shared_ptr<engine::GameObject> _container;
    std::shared_ptr<CarouselScrollView> _scrollView;

    bool IsOpen() const { return _isOpen; }

    void Setup() override;
    void Dispose() override;
    // Opens a closed panel, closes an open one (a 0.2 s move of the container's height).
    void Toggle();

protected:
    virtual void RecordHeights() {}
    virtual float ClosedHeight() const = 0;
    virtual float OpenHeight() const = 0;

private:
    void HandleCloseScreen(const CloseScreenEvent& e);
    void HandleCellClicked(int index);

    services::ListenerSet _listeners;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    bool _isOpen = false;
};

// Heights from two reference objects.
class CarouselScreen : public CarouselScreenBase {
public:
    std::shared_ptr<engine::GameObject> _limitMin, _limitsMax;

protected:
    float ClosedHeight() const override;
    float OpenHeight() const override;
};

// Closed at the container's height at set-up, open at a reference object's.
class MonsterCarouselSystem : public CarouselScreenBase {
public:
    std::shared_ptr<engine::GameObject> _openRef;

protected:
    void RecordHeights() override;
    float ClosedHeight() const override { return _initPos.y; }
    float OpenHeight() const override;

private:
    engine::Vector3 _initPos{};
};

}  // namespace gorvane
