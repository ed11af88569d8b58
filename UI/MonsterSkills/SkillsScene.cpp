/*
 * Builds the skills screen's object tree in code and fills in the references its components work
 * with. The screen root is made first because every other branch hangs under it. The slots, the
 * cards viewer, the filters and the select button are then added and handed to the screen or its
 * controllers. Nothing here calls Setup or loads a monster, so the slots and texts hold no ability
 * yet. Child names and the order of the slots matter to the code that uses the tree.
 */
#include "UI/MonsterSkills/SkillsScene.h"

#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/MonsterSkills/SkillsScreen.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

// The builder captures nothing and works only on the root it is handed, so the references it
// stores on a card point at that card's own children and not at another card's.
engine::Prefab CardTemplate() {
    return engine::Prefab{
        "AbilityCard", [](GameObject& root) {
            root.AddComponent<ui::Image>();
            auto card = root.AddComponent<SpecialAttackCard>();
            card->_nameText = scene_parts::AddText(root, "Name");
            card->_iconImage = scene_parts::AddPicture(root, "Icon");
            card->_equipButton = scene_parts::AddButton(root, "EquipButton", "Pick");
            card->_frameImage = scene_parts::AddPicture(root, "Frame")->gameObjectPtr();
            card->_frameImage->SetActive(false);
            card->_skillCostImage = scene_parts::AddPicture(root, "Cost");
            auto drag = root.AddComponent<CanDragMe>();
            drag->_referenceToIcon = card->_iconImage->gameObjectPtr();
            // Width and height are both 96, which keeps the dragged icon square.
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

    scene_parts::AddBackAndHomeButtons(*screen, *root, data.home);

    auto slots = GameObject::Create("Slots", root.get());
    auto controller = slots->AddComponent<SpecialAttacksSlotsController>();
    // Index i ties together the object name, the role and the place in the controller's list: i =
    // 1 gives "Slot2" and SpecialSlotTwo. None may be Default, because a slot with that role
    // ignores clicks on its button.
    const SlotAbility roles[] = {SlotAbility::SpecialSlotOne, SlotAbility::SpecialSlotTwo,
                                 SlotAbility::SpecialSlotThree};
    for (int i = 0; i < 3; ++i) {
        auto button = scene_parts::AddButton(*slots, "Slot" + std::to_string(i + 1));
        GameObject& object = *button->gameObject();
        auto slot = object.AddComponent<SpecialAttackSlot>();
        slot->_button = button;
        slot->_slot = roles[i];
        slot->_iconSpecialAbilityImage = scene_parts::AddPicture(object, "Icon");
        // Icon, name and frame start hidden and are switched on by the slot once it holds an
        // ability.
        slot->_iconSpecialAbilityImage->gameObject()->SetActive(false);
        slot->_lockIconImage = scene_parts::AddPicture(object, "Lock");
        slot->_levelToUnlockText = scene_parts::AddText(object, "Level");
        slot->_abilityNameText = scene_parts::AddText(object, "Name");
        slot->_abilityNameText->gameObject()->SetActive(false);
        slot->_abilityCostImage = scene_parts::AddPicture(object, "Cost");
        slot->_frameImage = scene_parts::AddPicture(object, "Frame")->gameObjectPtr();
        slot->_frameImage->SetActive(false);
        // The push order is the slot order: the controller matches this list by index with the
        // monster's changeable entries and sends the ids in the same order.
        controller->_specialAttackSlot.push_back(slot);
    }
    screen->_specialAttacksSlotsController = controller;

    auto viewerObject = GameObject::Create("Viewer", root.get());
    auto viewer = viewerObject->AddComponent<SpecialAttacksCardsViewerController>();
    viewer->_specialAttackCardTemplate = CardTemplate();
    // "Cards" sits next to "Viewer" under the root, not inside it, so moving or hiding one does
    // not affect the other.
    viewer->_specialAttacksViewerTransform = GameObject::Create("Cards", root.get());
    auto filters = GameObject::Create("Filters", root.get());
    auto show = filters->AddComponent<SpecialAttacksToggleFilterShowIcons>();
    const std::pair<Genesis, const char*> kinds[] = {
        {Genesis::Fire, "Fire"},   {Genesis::Water, "Water"}, {Genesis::Toxic, "Toxic"},
        {Genesis::Earth, "Earth"}, {Genesis::Ice, "Ice"},     {Genesis::DarkMatter, "DarkMatter"}};
    // Each filter goes into two lists as the same shared object: the viewer's list and the one
    // that ShowIcons works on. A new genesis needs a row above to appear in both.
    for (const auto& [genesis, name] : kinds) {
        auto object = scene_parts::Child(*filters, name);
        object->AddComponent<ui::Toggle>();
        scene_parts::AddText(*object, "Label", name);
        auto filter = object->AddComponent<SpecialAttacksToggleFilter>();
        filter->_typeFilter = genesis;
        viewer->_specialsToggleFilters.push_back(filter);
        show->_genesisIcons.push_back(filter);
    }
    screen->_toggleFilterShowIcons = show;
    auto texts = GameObject::Create("Texts", root.get());
    viewer->_showAbilityTexts = texts->AddComponent<ShowAbilityTexts>();
    viewer->_showAbilityTexts->_abilityTittleText = scene_parts::AddText(*texts, "Title");
    viewer->_showAbilityTexts->_abilityDescriptionText =
        scene_parts::AddText(*texts, "Description");
    screen->_specialAttacksCardsViewerController = viewer;

    auto select = scene_parts::AddButton(*root, "SelectButton");
    // The text wrapper lives on the button's own object, and its label is a child of that object.
    // The screen changes the label and the enabled state through the wrapper alone.
    screen->_selectAbilityButton = select->gameObject()->AddComponent<ButtonWithText>();
    screen->_selectAbilityButton->_button = select;
    screen->_selectAbilityButton->_text = scene_parts::AddText(
        *select->gameObject(), "Label", std::string(SpecialAttacksScreen::SelectText));

    scene_parts::AddMonsterSpawnPoints(*screen, *root, 3.0f, -3.0f);
}

}  // namespace gorvane
