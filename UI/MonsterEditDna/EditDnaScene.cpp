/*
 * Builds the object tree of the DNA editing screen in code and fills in the references its
 * components work with later. The order matters: the screen root comes first, then the buttons and
 * the detail panel, and after them the attribute cards, because each card stores a pointer to the
 * panel. The hud that collects the cards is handed back to the panel at the end, so both sides
 * know each other. No component is started here; the screen's own setup does that for the hud and
 * the panel.
 */
#include "UI/MonsterEditDna/EditDnaScene.h"

#include "Platform/UI/Slider.h"
#include "UI/MonsterEditDna/EditDnaScreen.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"

namespace gorvane {

namespace {

using engine::GameObject;

// The slider moves in whole steps, so its value stays an integer. Its fill is a child object
// "Fill" made here, and the caller only has to store the returned component.
std::shared_ptr<ui::Slider> AddSlider(GameObject& parent, std::string name) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto slider = object->AddComponent<ui::Slider>();
    slider->SetWholeNumbers(true);
    slider->SetFillRect(scene_parts::Child(*object, "Fill"));
    return slider;
}

// One row describes one card. The name becomes part of the object's name, so "Speed" gives
// "SpeedCard".
struct CardSpec {
    AttributeType attribute;
    DnaType dna;
    const char* name;
};

// The cards in the order the server lists a monster's attributes.
const CardSpec kCards[] = {
    {AttributeType::Speed, DnaType::Speed, "Speed"},
    {AttributeType::Power, DnaType::Power, "Power"},
    {AttributeType::Dexterity, DnaType::Dexterity, "Dexterity"},
    {AttributeType::Focus, DnaType::Focus, "Focus"},
    {AttributeType::Strength, DnaType::Strength, "Strength"},
    {AttributeType::Health, DnaType::Health, "Health"},
};
// The rows are made ahead and numbered from 0, which gives "Effect0" to "Effect2".
constexpr int kEffectRows = 3;

}  // namespace

void BuildEditDnaScene(engine::Scene&, const EditDnaSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<EditDnaScreen>("EditDnaScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    screen->_sideMenuScreenData = data.sideMenu;
    screen->_carouselScreenData = data.carousel;
    screen->_introDialogueData = data.introDialogue;
    screen->_introDialogueScreenData = data.introDialogueScreen;

    auto topBar = GameObject::Create("TopBar", root.get());
    // Home and Back receive the same screen data and differ in object name and caption. The screen
    // puts the object name into its closing event, so the two stay distinguishable there.
    screen->_homeButton =
        scene_parts::AddBackToHomeButton(*topBar, "HomeButton", "Home", data.home);
    screen->_returnButton =
        scene_parts::AddBackToHomeButton(*topBar, "ReturnButton", "Back", data.home);
    screen->_selectLeftButton = scene_parts::AddButton(*root, "LeftButton", "<");
    screen->_selectRightButton = scene_parts::AddButton(*root, "RightButton", ">");

    auto detailObject = GameObject::Create("DnaDetail", root.get());
    auto detail = detailObject->AddComponent<DnaDetail>();
    detail->_dnaTittle = scene_parts::AddText(*detailObject, "Title");
    detail->_dnaDescription = scene_parts::AddText(*detailObject, "Description");
    detail->_avaliablePointsText = scene_parts::AddText(*detailObject, "FreePoints", "0");
    detail->_dnaSlider = AddSlider(*detailObject, "Slider");
    detail->_plusButton = scene_parts::AddButton(*detailObject, "PlusButton", "+");
    detail->_minusButton = scene_parts::AddButton(*detailObject, "MinusButton", "-");
    auto confirm = scene_parts::AddButton(*detailObject, "ConfirmButton", "Confirm");
    // The popover component sits on the same object as the button it is given; its type selects
    // the confirmation for changed attributes.
    detail->_confirmDNAAttributesButton =
        confirm->gameObject()->AddComponent<ConfirmationPopoverButton>();
    detail->_confirmDNAAttributesButton->_button = confirm;
    detail->_confirmDNAAttributesButton->_type = ConfirmationType::ChangeAttributes;
    detail->_dnaFrameImage = scene_parts::Child(*detailObject, "Frame")->GetComponent<ui::Image>();
    // Pictures that only decorate take no pointer hits, so they do not get in the way of the
    // controls around them.
    detail->_dnaFrameImage->SetRaycastTarget(false);
    auto effects = GameObject::Create("Effects", detailObject.get());
    for (int i = 0; i < kEffectRows; ++i) {
        auto rowObject = GameObject::Create("Effect" + std::to_string(i), effects.get());
        auto row = rowObject->AddComponent<DnaEffectView>();
        row->_dnaEffect = scene_parts::AddText(*rowObject, "Name");
        row->_dnaEffectValue = scene_parts::AddText(*rowObject, "Value");
        row->_dnaEffectAddedValue = scene_parts::AddText(*rowObject, "Added");
        row->_dnaEffectImage = scene_parts::Child(*rowObject, "Icon")->GetComponent<ui::Image>();
        row->_dnaEffectImage->SetRaycastTarget(false);
        // A row stays hidden until it is switched on, so the panel does not open with empty effect
        // lines.
        rowObject->SetActive(false);
        detail->EffectViews.push_back(row);
    }
    detail->_dnaEffectsIconData = data.dnaIcons;
    screen->_dnaDetail = detail;

    auto hudObject = GameObject::Create("Attributes", root.get());
    auto hud = hudObject->AddComponent<MonsterAttributesHud>();
    for (const CardSpec& kind : kCards) {
        // The card is itself the button: the controller is added to the button's object, which
        // makes the whole card the click target.
        auto cardButton = scene_parts::AddButton(*hudObject, std::string(kind.name) + "Card");
        GameObject& cardObject = *cardButton->gameObject();
        auto card = cardObject.AddComponent<AttributeController>();
        card->_attributeType = kind.attribute;
        card->_dnaType = kind.dna;
        card->_attributeButton = cardButton;
        card->_dnaTittle = scene_parts::AddText(cardObject, "Title");
        card->_valueText = scene_parts::AddText(cardObject, "Value", "0");
        card->_addPointsText = scene_parts::AddText(cardObject, "Added", "+0");
        card->_dnaSliderValue = AddSlider(cardObject, "Gauge");
        // The gauge only displays a value. Input is meant for the slider of the detail panel,
        // which is left interactable.
        card->_dnaSliderValue->SetInteractable(false);
        card->_selectedDna = scene_parts::Child(cardObject, "Selected");
        card->_selectedDna->GetComponent<ui::Image>()->SetRaycastTarget(false);
        card->_selectedDna->SetActive(false);
        card->_dnaDetail = detail;
        hud->_attributeControllers.push_back(card);
    }
    hud->_dnaDetail = detail;
    detail->_monsterAttributesHud = hud;
    screen->_monsterAttributesHud = hud;

    // While a change is saved the overlay covers the screen and takes the pointer.
    screen->_fadeImage = scene_parts::Child(*root, "BusyOverlay");
    screen->_fadeImage->AddComponent<ui::PointerShield>();
    // IsBusy reads this object's active flag. An overlay left active here would make the screen
    // count as busy from the start, and it would ignore card selections.
    screen->_fadeImage->SetActive(false);

    // The monster stands right of the cards.
    scene_parts::AddMonsterSpawnPoints(*screen, *root, 3.0f, -3.0f);
}

}  // namespace gorvane
