/*
 * Builds the object tree of the monster generator screen and connects its panels to the screen
 * component. The root and its navigation buttons come first, then the info panel, the likes panel,
 * the slot section, the arrows and the purchase popup, each stored in a field of the screen. The
 * parts are only created and captioned here; click handlers and live values are added when the
 * screen is set up.
 */
#include "UI/MonsterGenerator/MonsterGeneratorScene.h"

#include "UI/MonsterGenerator/MonsterGeneratorScreen.h"
#include "UI/MonsterGenerator/PopupBuyMonsterSlot.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"

namespace gorvane {

namespace {

using engine::GameObject;

// A prefab is a name with a function that fills a root object. The info panel instantiates it for
// each genesis it displays, so every icon has its own text and picture.
engine::Prefab GenesisIconTemplate() {
    return engine::Prefab{"GenesisIcon", [](GameObject& root) {
                              auto icon = root.AddComponent<MonsterGeneratorGenesisIconScreen>();
                              icon->_name = scene_parts::AddText(root, "Name");
                              icon->_icon = scene_parts::AddPicture(root, "Icon");
                          }};
}

// A captioned object that starts hidden. The section uses two of them, "Lock" and "Unlock", and
// SetBlockedMonster later decides which one shows.
std::shared_ptr<GameObject> Marker(GameObject& parent, std::string name, std::string caption) {
    auto object = scene_parts::Child(parent, std::move(name));
    scene_parts::AddText(*object, "Label", std::move(caption));
    object->SetActive(false);
    return object;
}

void BuildInfoPanel(MonsterGeneratorScreen& screen, GameObject& root) {
    auto object = GameObject::Create("Info", &root);
    auto info = object->AddComponent<MonsterGeneratorInfoPanelScreen>();
    info->_monsterName = scene_parts::AddText(*object, "Name");
    info->_monsterLevel = scene_parts::AddText(*object, "Level");
    info->_accountReroll = scene_parts::AddText(*object, "Rolls");
    // The icons get a parent of their own because ClearInfo destroys all of its children. Anything
    // else placed under it would vanish at the next refresh.
    info->_genesisParent = GameObject::Create("Genesis", object.get());
    info->_genesisTemplate = GenesisIconTemplate();
    auto bar = scene_parts::Child(*object, "XpBar")->GetComponent<ui::Image>();
    // The bar shows progress through its fill amount, from 0 for empty to 1 for full, and starts
    // empty until a monster is shown.
    bar->SetType(ui::ImageType::Filled);
    bar->SetFillAmount(0);
    info->_xpBarImage = bar;
    info->RerollMonsterButton = scene_parts::AddButton(*object, "RerollButton", "Reroll");
    // The panel only holds this button. The screen attaches the click, since generating needs the
    // wallet and the creation service.
    info->GenerateMonsterButton = scene_parts::AddButton(*object, "GenerateButton", "Generate");
    screen._monsterGeneratorInfoPanelScreen = info;
}

void BuildPopup(MonsterGeneratorScreen& screen, GameObject& root) {
    auto object = scene_parts::Child(root, "BuySlotPopup");
    // The canvas group is added before the popup component, so it is already on the object when
    // that component arrives.
    object->AddComponent<ui::CanvasGroup>();
    auto popup = object->AddComponent<PopupBuyMonsterSlot>();
    popup->_itemNameText = scene_parts::AddText(*object, "Name", "Monster Slot");
    popup->_descriptionText =
        scene_parts::AddText(*object, "Description", "One more slot for a generated monster.");
    popup->_itemIconImage = scene_parts::AddPicture(*object, "Icon");
    popup->_itemAmountSelectedText = scene_parts::AddText(*object, "Amount", "1");
    popup->_totalValueText = scene_parts::AddText(*object, "Total");
    popup->_decrease = scene_parts::AddButton(*object, "Decrease", "-");
    popup->_increase = scene_parts::AddButton(*object, "Increase", "+");
    popup->_confirmButton = scene_parts::AddButton(*object, "ConfirmButton", "Buy");
    popup->_closeButton = scene_parts::AddButton(*object, "CloseButton", "Close");
    screen._popupBuyMonsterSlot = popup;
}

}  // namespace

void BuildMonsterGeneratorScene(engine::Scene&, const MonsterGeneratorSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<MonsterGeneratorScreen>("MonsterGeneratorScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    // This is still JSON text. The screen parses it whenever it needs the placeholder monster.
    screen->_monsterBodyDataTextAsset = data.placeholderBody;
    screen->_introDialogueData = data.introDialogue;
    screen->_introDialogueScreenData = data.introDialogueScreen;
    scene_parts::AddBackAndHomeButtons(*screen, *root, data.home);

    BuildInfoPanel(*screen, *root);

    auto likesObject = GameObject::Create("LikesPanel", root.get());
    auto likes = likesObject->AddComponent<MonsterGeneratorLikesAndDislikesScreen>();
    likes->_monsterLikes = scene_parts::AddText(*likesObject, "Likes");
    likes->_monsterDislikes = scene_parts::AddText(*likesObject, "Dislikes");
    screen->_monsterGeneratorLikesAndDislikesScreen = likes;

    auto sectionObject = GameObject::Create("Section", root.get());
    auto section = sectionObject->AddComponent<MonsterGeneratorMonsterSectionScreen>();
    section->_slotIdText = scene_parts::AddText(*sectionObject, "Slot");
    section->_unlockText = scene_parts::AddText(*sectionObject, "UnlockText");
    section->_lockGO = Marker(*sectionObject, "Lock", "Locked");
    section->_unlockGO = Marker(*sectionObject, "Unlock", "Unlocked");
    screen->_monsterGeneratorMonsterSectionScreen = section;

    // The arrows move the selection by one position, left for -1 and right for +1.
    screen->_leftArrow = scene_parts::AddButton(*root, "LeftArrow", "<");
    screen->_rightArrow = scene_parts::AddButton(*root, "RightArrow", ">");
    // This button takes clicks only while the selection stands on a position without a monster;
    // SetLockedMonster switches it.
    screen->_buySlotBttn = scene_parts::AddButton(*root, "BuySlotButton", "Buy slots");
    BuildPopup(*screen, *root);

    scene_parts::AddMonsterSpawnPoints(*screen, *root, 0.0f, -3.0f);
}

}  // namespace gorvane
