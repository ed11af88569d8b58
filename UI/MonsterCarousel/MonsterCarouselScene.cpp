/*
 * Assembles the carousel's object tree in code and stores the pieces in the fields of
 * CarouselScreen and CarouselScrollView that refer to them. The screen root comes first because
 * the button, the limits and the container are created under it, and the list in turn sits inside
 * the container. No cell is made while the tree is assembled: the scroll view receives a template
 * whose lambda equips a cell root when it is run.
 */
#include "UI/MonsterCarousel/MonsterCarouselScene.h"

#include "UI/MonsterCarousel/MonsterCarousel.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/MonsterSideMenu/ScrollCellLook.h"

namespace gorvane {

namespace {

using engine::GameObject;

engine::Prefab CarouselCellTemplate() {
    return engine::Prefab{
        "CarouselCell", [](GameObject& root) {
            auto image = root.AddComponent<ui::Image>();
            auto cell = root.AddComponent<CarouselCell>();
            cell->button = root.AddComponent<ui::Button>();
            cell->button->SetTargetGraphic(image);
            cell->nameText = scene_parts::AddLabel(root, "Name");
            cell->nameText->SetRaycastTarget(false);
            cell->genesisIcon = scene_parts::AddGenesisRow(root, "Genesis");
            cell->selectedFrame = scene_parts::Child(root, "SelectedFrame");
            // The Image is used without a check, so Child has to return an object that already
            // carries one. Raycasts are off so that the frame does not take clicks meant for the
            // cell's button.
            cell->selectedFrame->GetComponent<ui::Image>()->SetRaycastTarget(false);
            cell->selectedFrame->SetActive(false);
            cell->animator = root.AddComponent<render2d::Animator>();
            cell->animator->runtimeAnimatorController = ScrollCellController();
        }};
}

}  // namespace

void BuildMonsterCarouselScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<CarouselScreen>("CarouselScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_openCarrousel =
        std::make_shared<engine::Sprite>("OpenCarousel", nullptr, engine::Rect{});
    screen->_closeCarrousel =
        std::make_shared<engine::Sprite>("CloseCarousel", nullptr, engine::Rect{});
    screen->_openCloseCarrouselButton = scene_parts::AddButton(*root, "ToggleButton", "Monsters");
    screen->_openCloseCarrouselImage =
        screen->_openCloseCarrouselButton->gameObject()->GetComponent<ui::Image>();
    screen->_limitMin = GameObject::Create("LimitMin", root.get());
    screen->_limitMin->transform().SetPosition({0, -4.0f, 0});
    screen->_limitsMax = GameObject::Create("LimitMax", root.get());
    screen->_limitsMax->transform().SetPosition({0, -2.0f, 0});
    screen->_container = GameObject::Create("Container", root.get());
    // The container starts at the height of LimitMin, -4, which is 2 units below LimitMax at -2.
    screen->_container->transform().SetPosition({0, -4.0f, 0});
    auto list = GameObject::Create("List", screen->_container.get());
    auto view = list->AddComponent<CarouselScrollView>();
    view->scroller = list->AddComponent<ui::Scroller>();
    view->cellInterval = 0.2f;
    view->cellTemplate = CarouselCellTemplate();
    screen->_scrollView = view;
}

}  // namespace gorvane
