/*
 * Assembles the side menu's scene in code: a screen root, a looping vertical list below it and the
 * template from which the list's cells are made. The same screens go to the root component and to
 * each cell's entry component, so an index means the same entry in both. No entry is chosen here;
 * the template only prepares icons, frames and button for a later setup by index.
 */
#include "UI/MonsterSideMenu/SideMenuScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/MonsterSideMenu/ScrollCellLook.h"
#include "UI/MonsterSideMenu/SideMenu.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Paired with SideMenuScenes by position: index 1 gives the object Icon_EditDna the caption Edit
// DNA, so a reordered enum needs this list reordered too.
const char* const kCaptions[SideMenuSceneCount] = {"Overview", "Edit DNA", "Inventory", "Wardrobe",
                                                   "Skills"};

engine::Prefab SideCellTemplate(std::vector<std::shared_ptr<ScreenData>> screens) {
    // The builder runs after this function has returned, hence the capture by value; the cells
    // then share the ScreenData objects.
    return engine::Prefab{
        "SideCell", [screens](GameObject& root) {
            auto image = root.AddComponent<ui::Image>();
            auto button = root.AddComponent<ui::Button>();
            button->SetTargetGraphic(image);
            auto entry = root.AddComponent<SideMenuComponent>();
            entry->_sceneDatas = screens;
            entry->_audioPlayer = root.AddComponent<ButtonAudioPlayer>();
            for (int i = 0; i < SideMenuSceneCount; ++i) {
                auto icon = GameObject::Create("Icon_" + std::string(SideMenuSceneName(i)), &root);
                scene_parts::AddLabel(*icon, "Label", kCaptions[i])->SetRaycastTarget(false);
                entry->_iconTemplates.push_back(icon);
            }
            entry->_selectedFrame = scene_parts::Child(root, "SelectedFrame");
            entry->_unselectFrame = scene_parts::Child(root, "UnselectedFrame");
            for (const auto& frame : {entry->_selectedFrame, entry->_unselectFrame})
                frame->GetComponent<ui::Image>()->SetRaycastTarget(false);
            auto cell = root.AddComponent<SideCell>();
            cell->sideMenuComponent = entry;
            cell->animator = root.AddComponent<render2d::Animator>();
            cell->animator->runtimeAnimatorController = ScrollCellController();
        }};
}

}  // namespace

void BuildSideMenuScene(engine::Scene&, std::vector<std::shared_ptr<ScreenData>> screens) {
    auto screen = scene_parts::AddScreenRoot<SideMenuScreen>("SideMenuScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    // Copied, not moved, because the cell template below still needs the vector.
    screen->_sceneDatas = screens;
    auto list = GameObject::Create("List", root.get());
    auto view = list->AddComponent<ScrollView>();
    view->scroller = list->AddComponent<ui::Scroller>();
    view->scroller->scrollDirection = ui::ScrollDirection::Vertical;
    // Five cells fill the window, so every entry shows once wherever the list stands.
    view->cellInterval = 1.0f / SideMenuSceneCount;
    view->loop = true;
    view->scroller->loop = true;
    view->cellTemplate = SideCellTemplate(std::move(screens));
    screen->scrollView = view;
}

}  // namespace gorvane
