#include "UI/MonsterSkills/SkillsScene.h"

#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/MonsterSkills/SkillsScreen.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

std::shared_ptr<ui::Label> AddLabel(GameObject& parent, std::string name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, std::move(name), std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

std::shared_ptr<ui::Image> AddImage(GameObject& parent, std::string name) {
    auto image = scene_parts::Child(parent, std::move(name))->GetComponent<ui::Image>();
    image->SetRaycastTarget(false);
    return image;
}

engine::Prefab CardTemplate() {
    return engine::Prefab{"AbilityCard", [](GameObject& root) {
                              root.AddComponent<ui::Image>();
                              auto card = root.AddComponent<SpecialAttackCard>();
                              card->_nameText = AddLabel(root, "Name");
                              card->_iconImage = AddImage(root, "Icon");
                              card->_equipButton =
                                  scene_parts::AddButton(root, "EquipButton", "Pick");
                              card->_frameImage = AddImage(root, "Frame")->gameObjectPtr();
                              card->_frameImage->SetActive(false);
                              card->_skillCostImage = AddImage(root, "Cost");
                              auto drag = root.AddComponent<CanDragMe>();
                              drag->_referenceToIcon = card->_iconImage->gameObjectPtr();
                              drag->_setSize = true;
                              drag->_widthIcon = drag->_heightIcon = 96;
                          }};
}

}  // namespace

void BuildSkillsScene(engine::Scene&, const SkillsSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<SpecialAttacksScreen>("SpecialAttacksScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    screen->_sideMenuScreenData = data.sideMenu;
    screen->_carouselScreenData = data.carousel;

    auto topBar = GameObject::Create("TopBar", root.get());
    screen->_backToHomeButton =
        scene_parts::AddBackToHomeButton(*topBar, "BackButton", "Back", data.home);
    screen->_homeButton =
        scene_parts::AddBackToHomeButton(*topBar, "HomeButton", "Home", data.home);

    auto slots = GameObject::Create("Slots", root.get());
    auto controller = slots->AddComponent<SpecialAttacksSlotsController>();
    const SlotAbility roles[] = {SlotAbility::SpecialSlotOne, SlotAbility::SpecialSlotTwo,
                                 SlotAbility::SpecialSlotThree};
    for (int i = 0; i < 3; ++i) {
        auto button = scene_parts::AddButton(*slots, "Slot" + std::to_string(i + 1));
        GameObject& object = *button->gameObject();
        auto slot = object.AddComponent<SpecialAttackSlot>();
        slot->_button = button;
        slot->_slot = roles[i];
        slot->_iconSpecialAbilityImage = AddImage(object, "Icon");
        slot->_iconSpecialAbilityImage->gameObject()->SetActive(false);
        slot->_lockIconImage = AddImage(object, "Lock");
        slot->_levelToUnlockText = AddLabel(object, "Level");
        slot->_abilityCostImage = AddImage(object, "Cost");
        slot->_frameImage = AddImage(object, "Frame")->gameObjectPtr();
        slot->_frameImage->SetActive(false);
        controller->_specialAttackSlot.push_back(slot);
    }
    screen->_specialAttacksSlotsController = controller;

    auto viewerObject = GameObject::Create("Viewer", root.get());
    auto viewer = viewerObject->AddComponent<SpecialAttacksCardsViewerController>();
    viewer->_specialAttackCardTemplate = CardTemplate();
    viewer->_specialAttacksViewerTransform = GameObject::Create("Cards", root.get());
    auto filters = GameObject::Create("Filters", root.get());
    auto show = filters->AddComponent<SpecialAttacksToggleFilterShowIcons>();
    const std::pair<Genesis, const char*> kinds[] = {
        {Genesis::Fire, "Fire"},   {Genesis::Water, "Water"}, {Genesis::Toxic, "Toxic"},
        {Genesis::Earth, "Earth"}, {Genesis::Ice, "Ice"},     {Genesis::DarkMatter, "DarkMatter"}};
    for (const auto& [genesis, name] : kinds) {
        auto object = scene_parts::Child(*filters, name);
        object->AddComponent<ui::Toggle>();
        AddLabel(*object, "Label", name);
        auto filter = object->AddComponent<SpecialAttacksToggleFilter>();
        filter->_typeFilter = genesis;
        viewer->_specialsToggleFilters.push_back(filter);
        show->_genesisIcons.push_back(filter);
    }
    screen->_toggleFilterShowIcons = show;
    auto texts = GameObject::Create("Texts", root.get());
    viewer->_showAbilityTexts = texts->AddComponent<ShowAbilityTexts>();
    viewer->_showAbilityTexts->_abilityTittleText = AddLabel(*texts, "Title");
    viewer->_showAbilityTexts->_abilityDescriptionText = AddLabel(*texts, "Description");
    screen->_specialAttacksCardsViewerController = viewer;

    auto select = scene_parts::AddButton(*root, "SelectButton");
    screen->_selectAbilityButton = select->gameObject()->AddComponent<ButtonWithText>();
    screen->_selectAbilityButton->_button = select;
    screen->_selectAbilityButton->_text =
        AddLabel(*select->gameObject(), "Label", std::string(SpecialAttacksScreen::SelectText));

    scene_parts::AddMonsterSpawnPoints(*screen, *root, 3.0f, -3.0f);
}

}  // namespace gorvane
