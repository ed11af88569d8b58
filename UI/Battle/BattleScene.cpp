/*
 * Builds the battle screen's object tree in code and wires the components together by filling
 * their public fields. BuildBattleScene creates the screen root, then runs the Add helpers: the
 * HUD parts go under "Hud", while battlefield, arena, target selection and monster displays go
 * directly under the root. Several HUD helpers also append their component to the screen's
 * _managers. Both sides' SpawnPoints are shared state: AddBattlefield has to create them before
 * the target selection takes them, and the monster displays copy their lists from the target
 * selection.
 */
#include "UI/Battle/BattleScene.h"

#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Rendering/MainCamera.h"

#include "UI/Battle/BattleButtons.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Battle/Hud/BattleDescriptionHud.h"
#include "UI/Battle/Hud/MonsterBattleHud.h"
#include "UI/Battle/Hud/MonsterHealthTextFeedback.h"
#include "UI/Battle/Hud/OrderChangeTimebar.h"
#include "UI/Battle/Hud/TurnTimers.h"
#include "UI/Battle/Hud/UserBattleHud.h"
#include "UI/Battle/MatchConnectionButtons.h"
#include "UI/Battle/MonsterInputSelection.h"
#include "UI/Battle/PlayerBattleHudManager.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

namespace {

// Slots built for the bar, whatever the player has equipped: the panel's lists end up with 4
// ability buttons, 3 item buttons and 3 item name labels.
constexpr int kAbilityButtons = 4;
constexpr int kItemButtons = 3;

// The ability buttons' frame and cost art of one state.
ButtonSprites AbilityButtonArt(const std::string& state) {
    // Builds the sprite name from part and state, so "Frame" with state "Normal" gives
    // "AbilityButtonFrame_Normal". The rect covers the whole 128 x 128 texture. Capturing the
    // state by reference is fine because the lambda does not outlive this call.
    auto art = [&state](const char* part) {
        return std::make_shared<engine::Sprite>(std::string("AbilityButton") + part + "_" + state,
                                                std::make_shared<engine::Texture2D>(128, 128),
                                                engine::Rect{0, 0, 128, 128});
    };
    return {art("Frame"), art("Cost")};
}

// One set of art for the whole bar: four states with a frame and a cost sprite, 8 sprites in
// total. The buttons copy the shared pointers, so they all show the same sprite objects; changing
// one of these sprites would change it on every ability button.
struct AbilityButtonSprites {
    ButtonSprites normal = AbilityButtonArt("Normal");
    ButtonSprites deactivated = AbilityButtonArt("Deactivated");
    ButtonSprites activated = AbilityButtonArt("Activated");
    ButtonSprites hover = AbilityButtonArt("Hover");
};

// Relies on scene_parts::Child returning an object that already has an Image, since the result is
// used without a check. The image ignores raycasts so that the art lying over a button does not
// take pointer events meant for the button itself.
std::shared_ptr<ui::Image> ArtImage(engine::GameObject& parent, const char* name,
                                    std::shared_ptr<engine::Sprite> sprite) {
    auto image = scene_parts::Child(parent, name)->GetComponent<ui::Image>();
    image->SetRaycastTarget(false);
    image->SetSprite(std::move(sprite));
    return image;
}

// Puts the AbilityBattleButton on the same object as the ui::Button and fills the fields its
// header marks as public wiring. No source id is given here, so the slot has no ability until
// Setup is called with one.
std::shared_ptr<AbilityBattleButton> MakeAbilityButton(engine::GameObject& parent, int index,
                                                       const AbilityButtonSprites& art) {
    auto button = scene_parts::AddButton(parent, "Ability" + std::to_string(index));
    auto& object = *button->gameObject();
    auto ability = object.AddComponent<AbilityBattleButton>();
    ability->_button = button;
    ability->_actionType = ActionType::Ability;
    ability->_buttonHolder = object.ptr();
    // The icon is the button's own Image, not a child as on the item buttons. It keeps its raycast
    // setting, unlike the decorations added below.
    ability->_iconImage = button->gameObject()->GetComponent<ui::Image>();
    ability->_normalSprites = art.normal;
    ability->_deactivatedSprites = art.deactivated;
    ability->_activatedSprites = art.activated;
    ability->_hoverSprites = art.hover;
    // The starting icon and cost art are the deactivated ones, in line with the button's initial
    // state, ButtonState::Deactivated.
    ability->_iconImage->SetSprite(art.deactivated.Frame);
    ability->_frameImage = ArtImage(object, "Frame", art.normal.Frame);
    ability->_costImage = ArtImage(object, "CostBadge", art.deactivated.Cost);
    ability->_valueText = scene_parts::AddLabel(object, "Cost");
    ability->_valueText->SetRaycastTarget(false);
    auto fill = scene_parts::Child(object, "CostFill")->GetComponent<ui::Image>();
    // The Filled type lets the image be drawn in part, which a gauge laid over the cost needs.
    fill->SetType(ui::ImageType::Filled);
    fill->SetRaycastTarget(false);
    ability->_fillCostImage = fill;
    ability->_selectedImage = scene_parts::Child(object, "Selected");
    ability->_selectedImage->GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The selection mark starts hidden, because no ability is selected when the bar is built.
    ability->_selectedImage->SetActive(false);
    auto animation = object.AddComponent<AbilityButtonAnimationTest>();
    // The animation gets the same object as the button's own _buttonHolder, so both work on the
    // whole button with its children. The frame it is given is a separate child, hidden at first.
    animation->_buttonHolder = object.ptr();
    animation->_frameHolder = scene_parts::Child(object, "SelectionFrame");
    animation->_frameHolder->GetComponent<ui::Image>()->SetRaycastTarget(false);
    animation->_frameHolder->SetActive(false);
    // Replaces the field's default, which is Horizontal.
    ability->_animationOrientation = AnimationOrientation::Vertical;
    return ability;
}

// Unlike an ability button, the item icon is a child image with raycasts off, so the button's own
// image stays behind it as the pointer target. The icon gets no sprite here; it comes with the
// item's data.
std::shared_ptr<ItemBattleButton> MakeItemButton(engine::GameObject& parent, int index) {
    auto button = scene_parts::AddButton(parent, "Item" + std::to_string(index));
    auto item = button->gameObject()->AddComponent<ItemBattleButton>();
    item->_button = button;
    item->_actionType = ActionType::Item;
    item->_iconImage = scene_parts::Child(*button->gameObject(), "Icon")->GetComponent<ui::Image>();
    item->_iconImage->SetRaycastTarget(false);
    return item;
}

// The item's name on its button (the command panel writes it).
std::shared_ptr<ui::Label> MakeItemNameText(ItemBattleButton& item) {
    auto name = scene_parts::AddLabel(*item.gameObject(), "Name");
    name->SetRaycastTarget(false);
    return name;
}

// Builds a captioned button carrying a component of type B, which must offer Button, ButtonId and
// SelectedImage as ActionButton does. The name serves both as the object's name and as the
// ButtonId, so renaming the object here also changes the id; the caption is only the visible text.
template <class B>
std::shared_ptr<B> MakeActionButton(engine::GameObject& parent, const char* name,
                                    const char* caption) {
    auto button = scene_parts::AddButton(parent, name);
    scene_parts::AddLabel(*button->gameObject(), "Label", caption)->SetRaycastTarget(false);
    auto action = button->gameObject()->AddComponent<B>();
    action->Button = button;
    action->ButtonId = name;
    action->SelectedImage = scene_parts::Child(*button->gameObject(), "Selected");
    // The template keyword is required: the type of action depends on B, and without it the
    // compiler would read the following < as a comparison.
    action->SelectedImage->template GetComponent<ui::Image>()->SetRaycastTarget(false);
    return action;
}

// The two sides of the battlefield: the player's (near) and the opponent's (far) places.
using BattlefieldSides = std::shared_ptr<SpawnPoints>[2];

// Builds the panel and its buttons in full before registering the panel with the screen, so the
// manager list receives it with its button lists filled.
void AddCommandBar(const std::shared_ptr<BattleScreenSystem>& screen,
                   const std::shared_ptr<engine::GameObject>& hud) {
    auto bar = engine::GameObject::Create("CommandBar", hud.get());
    // The controller's canvas group is a private field that cannot be assigned from here, so the
    // group is put on the same object before the controller is added.
    bar->AddComponent<ui::CanvasGroup>();
    auto controller = bar->AddComponent<BattleButtonsController>();
    auto panel = bar->AddComponent<PlayerBattleHudManager>();
    panel->_battleButtonsController = controller;

    auto abilities = engine::GameObject::Create("Abilities", bar.get());
    // Abilities and attack have canvas groups of their own, so either can be dimmed or blocked
    // apart from the rest. Pass and the items sit outside both and are affected only by the bar's
    // group.
    panel->_abilitiesButtonGroup = abilities->AddComponent<ui::CanvasGroup>();
    const AbilityButtonSprites art;
    for (int i = 0; i < kAbilityButtons; ++i)
        panel->_abilityButtons.push_back(MakeAbilityButton(*abilities, i, art));

    auto attack = engine::GameObject::Create("AttackGroup", bar.get());
    panel->_attackButtonGroup = attack->AddComponent<ui::CanvasGroup>();
    auto attackButton = MakeActionButton<AttackActionButton>(*attack, "Attack", "Attack");
    // The two custom actions differ by their flags: attack sends the default info without a
    // payload, while pass has a custom payload. In the panel's list attack is at index 0 and pass
    // at index 1.
    attackButton->_defaultInfo = true;
    panel->_customInputActionButtons.push_back(attackButton);
    auto pass = MakeActionButton<PassTurnActionButton>(*bar, "PassTurn", "Pass");
    pass->_hasCustomPayload = true;
    panel->_customInputActionButtons.push_back(pass);

    auto items = engine::GameObject::Create("Items", bar.get());
    for (int i = 0; i < kItemButtons; ++i) {
        panel->_itemButtons.push_back(MakeItemButton(*items, i));
        // Must follow the push of the button it labels. Both lists grow by one per pass, so the
        // name text at index i belongs to the item button at index i.
        panel->_itemNameTexts.push_back(MakeItemNameText(*panel->_itemButtons.back()));
    }
    panel->_descriptionText = scene_parts::AddLabel(*bar, "Description");
    screen->_managers.push_back(panel);
}

void AddClocks(const std::shared_ptr<BattleScreenSystem>& screen,
               const std::shared_ptr<engine::GameObject>& hud) {
    auto timers = engine::GameObject::Create("Timers", hud.get())->AddComponent<TimerManager>();
    timers->_roundTimerValueText = scene_parts::AddLabel(*timers->gameObject(), "Clock");
    timers->_turnCount = scene_parts::AddLabel(*timers->gameObject(), "TurnCount");
    // Walks over the addresses of the two slider fields, so that one body can build both:
    // comparing the address picks the object's name, and writing through the pointer stores the
    // slider in the manager.
    for (auto* bar : {&timers->_playerTurnTimerSlider, &timers->_enemyTurnTimerSlider}) {
        auto object = engine::GameObject::Create(
            bar == &timers->_playerTurnTimerSlider ? "PlayerTurnTimer" : "EnemyTurnTimer",
            timers->gameObject());
        *bar = object->AddComponent<ui::Slider>();
        (*bar)->SetInteractable(false);
    }
    screen->_managers.push_back(timers);
}

void AddTurnOrder(const std::shared_ptr<BattleScreenSystem>& screen,
                  const std::shared_ptr<engine::GameObject>& hud) {
    // This manager sits on the HUD object itself, as the player plates' manager does, instead of
    // on a child of its own.
    auto rounds = hud->AddComponent<RoundManager>();
    rounds->_orderChangeTimebar = MakeOrderChangeTimebar(*hud);
    screen->_managers.push_back(rounds);
}

// The player plates and the rounds won.
void AddPlayerPlates(const std::shared_ptr<BattleScreenSystem>& screen,
                     const std::shared_ptr<engine::GameObject>& hud) {
    auto plates = hud->AddComponent<UserBattleHudManager>();
    // Works like the loop over the turn timers: the field's address decides between player and
    // enemy plate, and the finished plate is stored through the pointer.
    for (auto* plate : {&plates->_userHud, &plates->_enemyUserHud}) {
        auto object = engine::GameObject::Create(
            plate == &plates->_userHud ? "PlayerPlate" : "EnemyPlate", hud.get());
        *plate = object->AddComponent<UserBattleHud>();
        (*plate)->_usernameText = scene_parts::AddLabel(*object, "Name");
        (*plate)->_userRank = scene_parts::AddLabel(*object, "Rank");
        (*plate)->_userImage = scene_parts::Child(*object, "Avatar")->GetComponent<ui::Image>();
    }
    screen->_managers.push_back(plates);
    // The rounds won are a separate manager on their own object, registered after the plates.
    auto roundsWon =
        engine::GameObject::Create("RoundsWon", hud.get())->AddComponent<RoundsWonController>();
    roundsWon->_roundCountPlayerText = scene_parts::AddLabel(*roundsWon->gameObject(), "Player");
    roundsWon->_roundCountEnemyText = scene_parts::AddLabel(*roundsWon->gameObject(), "Enemy");
    screen->_managers.push_back(roundsWon);
}

// The description panel of the command bar's buttons.
void AddDescriptionPanel(const std::shared_ptr<BattleScreenSystem>& screen,
                         const std::shared_ptr<engine::GameObject>& hud) {
    auto panelObject = engine::GameObject::Create("DescriptionPanel", hud.get());
    auto description = panelObject->AddComponent<BattleDescriptionHud>();
    auto actionPart = engine::GameObject::Create("Action", panelObject.get());
    description->_ablityAndConsumalesCanvasGroup = actionPart->AddComponent<ui::CanvasGroup>();
    description->_abilityTittle = scene_parts::AddLabel(*actionPart, "Title");
    description->_abilityDescription = scene_parts::AddLabel(*actionPart, "Description");
    description->_abilityDescriptionImage =
        scene_parts::Child(*actionPart, "Icon")->GetComponent<ui::Image>();
    // The monster part gets only a canvas group here, while the action part is also given its
    // title, text and icon.
    description->_monsterCanvasGroup =
        engine::GameObject::Create("Monster", panelObject.get())->AddComponent<ui::CanvasGroup>();
    // Hidden until there is something to describe. It is still registered below, so the screen
    // holds the panel even while it is inactive.
    panelObject->SetActive(false);
    screen->_managers.push_back(description);
}

// Neither button is registered as a manager; they are reachable only through the HUD's object
// tree. The quit component holds the confirmation component, which in turn holds the button, so
// the confirmation has to be created first.
void AddLeaveAndReconnectButtons(const std::shared_ptr<engine::GameObject>& hud) {
    auto quit = scene_parts::AddButton(*hud, "QuitButton");
    scene_parts::AddLabel(*quit->gameObject(), "Label", "Quit")->SetRaycastTarget(false);
    auto confirmation = quit->gameObject()->AddComponent<ConfirmationPopoverButton>();
    confirmation->_type = ConfirmationType::LeaveMatch;
    confirmation->_button = quit;
    quit->gameObject()->AddComponent<QuitBattleButton>()->_confirmationPopoverButton = confirmation;

    auto refresh = scene_parts::AddButton(*hud, "RefreshConnectionButton");
    scene_parts::AddLabel(*refresh->gameObject(), "Label", "Reconnect")->SetRaycastTarget(false);
    // Starts disabled, so a tap does nothing until the button is made interactable again.
    refresh->SetInteractable(false);
    refresh->gameObject()->AddComponent<RefreshConnectionButton>()->_button = refresh;
}

// The opponent-disconnected popup.
void AddWaitOtherPlayerPopup(const std::shared_ptr<BattleScreenSystem>& screen,
                             const std::shared_ptr<engine::GameObject>& hud) {
    auto wait = engine::GameObject::Create("WaitOtherPlayer", hud.get());
    screen->_waitOtherPlayerContainer = wait;
    screen->_waitOtherPlayerText = scene_parts::AddLabel(*wait, "Message");
    screen->_waitOtherPlayerTimerText = scene_parts::AddLabel(*wait, "Timer");
    // The popup starts hidden; the screen keeps the container, so it can show it together with the
    // two texts.
    wait->SetActive(false);
}

// The battlefield: three places a side, shared by the roster's layout and
// the target selection (which indexes its arrays by the battle mode, 2).
void AddBattlefield(const std::shared_ptr<BattleScreenSystem>& screen, engine::GameObject& root,
                    BattlefieldSides& sides) {
    screen->_spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    for (int side = 0; side < 2; ++side) {
        auto points =
            engine::GameObject::Create(side == 0 ? "NearSpawnPoints" : "FarSpawnPoints", &root)
                ->AddComponent<SpawnPoints>();
        for (int i = 0; i < 3; ++i) {
            auto point =
                engine::GameObject::Create("Point" + std::to_string(i), points->gameObject());
            // Places the points on a slant mirrored about x = 0. For i = 0, 1, 2 the far side gets
            // (3, -1), (5, 0), (7, 1) and the near side (-3, -1), (-5, 0), (-7, 1), relative to
            // the side's own object.
            const float x = 3.0f + 2.0f * static_cast<float>(i);
            point->transform().localPosition = {side == 0 ? -x : x, -1.0f + static_cast<float>(i),
                                                0};
            points->Points.push_back(point);
        }
        sides[side] = points;
    }
    // The screen's lists have a single entry per side, matching the single spawn setting above.
    screen->_nearSpawnPoints = {sides[0]};
    screen->_farSpawnPoints = {sides[1]};
}

// The arena behind the battlefield: its background fills the main camera's view; its music
// and the begin-battle sound play once the battle has loaded.
void AddArena(engine::GameObject& root) {
    auto environmentObject = engine::GameObject::Create("BattleEnvironment", &root);
    auto environment = environmentObject->AddComponent<BattleEnvironmentSystem>();
    environment->_settings = BattleEnvironmentSystemSettings::Load(data::DataAssets(), "Default");
    environment->_spriteRenderer = engine::GameObject::Create("Background", environmentObject.get())
                                       ->AddComponent<render2d::SpriteRenderer>();
    // Without a main camera the environment's camera field is simply not set here, and the rest of
    // the arena is still built.
    if (auto mainCamera = MainCamera::Instance())
        environment->_mainCamera = mainCamera->_camera;
}

// Target selection: one selector per spawned monster under "Targets".
std::shared_ptr<MonsterInputSelectionManager> AddTargetSelection(engine::GameObject& root,
                                                                 const BattlefieldSides& sides) {
    auto targets =
        engine::GameObject::Create("Targets", &root)->AddComponent<MonsterInputSelectionManager>();
    // The same places are entered three times so that index 2, the battle mode, is valid. With one
    // entry, as in the screen's own lists, that index would run past the end.
    targets->_nearSpawnPoints = {sides[0], sides[0], sides[0]};
    targets->_farSpawnPoints = {sides[1], sides[1], sides[1]};
    return targets;
}

// The displays and floating numbers over every monster.
void AddMonsterHuds(engine::GameObject& root,
                    const std::shared_ptr<MonsterInputSelectionManager>& targets) {
    auto huds =
        engine::GameObject::Create("MonsterHuds", &root)->AddComponent<MonsterBattleHudManager>();
    // Taking the lists from the target selection keeps displays, floating numbers and tap targets
    // on the same places, with the same three-entry indexing.
    huds->_nearSpawnPoints = targets->_nearSpawnPoints;
    huds->_farSpawnPoints = targets->_farSpawnPoints;
    auto texts = engine::GameObject::Create("HealthTexts", &root)
                     ->AddComponent<MonsterHealthTextFeedbackManager>();
    texts->_nearSpawnPoints = targets->_nearSpawnPoints;
    texts->_farSpawnPoints = targets->_farSpawnPoints;
}

}  // namespace

// Takes over both screen data pointers and hands them to the screen for the result and lobby
// screens.
void BuildBattleScene(engine::Scene&, std::shared_ptr<ScreenData> battleResult,
                      std::shared_ptr<ScreenData> battleLobby) {
    auto screen = scene_parts::AddScreenRoot<BattleScreenSystem>("BattleScreen");
    engine::GameObject& root = *screen->gameObject();
    screen->_battleResultScreenData = std::move(battleResult);
    screen->_battleLobbyScreenData = std::move(battleLobby);

    auto hud = engine::GameObject::Create("Hud", &root);
    screen->_rootCanvas = hud->AddComponent<ui::Canvas>();
    AddCommandBar(screen, hud);
    AddClocks(screen, hud);
    AddTurnOrder(screen, hud);
    AddPlayerPlates(screen, hud);
    AddDescriptionPanel(screen, hud);
    AddLeaveAndReconnectButtons(hud);
    AddWaitOtherPlayerPopup(screen, hud);

    // Both pointers are null until AddBattlefield fills them. The array is passed by reference, so
    // the later helpers see the same two objects; calling them earlier would hand out null places.
    BattlefieldSides sides;
    AddBattlefield(screen, root, sides);
    AddArena(root);
    auto targets = AddTargetSelection(root, sides);
    AddMonsterHuds(root, targets);
}

}  // namespace gorvane
