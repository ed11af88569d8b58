/*
 * Builds the object tree of the prize wheel screen in code and hands the created parts to the
 * components that use them. BuildRouletteScene makes the root with its RouletteScreen, then has
 * AddWheel and AddBuyWindow build the two larger branches and stores what they return in the
 * screen's fields. Nothing here starts the screen: prizes, click handlers and the wallet arrive
 * later, when RouletteScreen::Setup runs on the finished tree. The fields must therefore be filled
 * before that call, because the components skip a part whose pointer is null.
 */
#include "UI/PrizeWheel/PrizeWheelScene.h"

#include <string>
#include <utility>

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Credits/CreditsScene.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/PrizeWheel/RouletteScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;
using scene_parts::AddButton;
using scene_parts::AddLabel;
using scene_parts::Child;

// Prize pictures: as many as the wheel may have slices.
constexpr int kPrizePictures = 12;

// Each call makes a sprite with its own 2 by 2 texture, so the pictures are told apart by their
// name.
std::shared_ptr<engine::Sprite> Picture(std::string name) {
    return std::make_shared<engine::Sprite>(
        std::move(name), std::make_shared<engine::Texture2D>(2, 2), engine::Rect{0, 0, 2, 2});
}

// The returned component sits on the button's own object and keeps both the button and its label,
// so a caller can change the caption and the click handler through one pointer.
std::shared_ptr<ButtonWithText> AddTextButton(GameObject& parent, std::string name,
                                              std::string caption) {
    auto button = AddButton(parent, std::move(name));
    auto withText = button->gameObject()->AddComponent<ButtonWithText>();
    withText->_button = button;
    withText->_text = AddLabel(*button->gameObject(), "Label", std::move(caption));
    return withText;
}

std::shared_ptr<Roulette> AddWheel(GameObject& root, const RouletteSceneData& data) {
    auto wheelObject = GameObject::Create("Wheel", &root);
    auto wheel = wheelObject->AddComponent<Roulette>();
    auto background = Child(*wheelObject, "Background");
    wheel->rouletteBackground = background->AddComponent<RouletteBackground>();
    wheel->rouletteBackground->light = Picture("WheelSectorLight");
    wheel->rouletteBackground->dark = Picture("WheelSectorDark");
    // Pieces and Lines hang under Spinner, so turning that one object carries the slices and
    // dividers along. Background and Pointer are its siblings and stay still during a spin.
    wheel->spinningRoulette = GameObject::Create("Spinner", wheelObject.get());
    wheel->pieceParent = GameObject::Create("Pieces", wheel->spinningRoulette.get());
    wheel->lineParent = GameObject::Create("Lines", wheel->spinningRoulette.get());
    Child(*wheelObject, "Pointer");
    // The function runs on a new object for each slice the wheel spawns. It must fill the view's
    // pointers here, since RoulettePiece::Setup leaves out a part that is null.
    wheel->pieceTemplate = {"Piece", [](GameObject& piece) {
                                auto view = piece.AddComponent<RoulettePiece>();
                                view->backgroundColor = piece.AddComponent<ui::Image>();
                                view->imageIcon = Child(piece, "Icon")->GetComponent<ui::Image>();
                                view->textDescription = AddLabel(piece, "Description");
                            }};
    wheel->lineTemplate = {"Line", [](GameObject& line) { line.AddComponent<ui::Image>(); }};
    wheel->spinDuration = data.spinDuration;
    wheel->rotateSpeed = data.rotateSpeed;
    return wheel;
}

std::shared_ptr<RouletteBuyWindow> AddBuyWindow(GameObject& root) {
    auto object = Child(root, "BuyWindow");
    auto window = object->AddComponent<RouletteBuyWindow>();
    window->_backgroundInteractable = AddButton(*object, "Background");
    AddLabel(*object, "Title", "Buy Spins");
    window->_container = GameObject::Create("Cards", object.get());
    // The manager lives on the container the cards are spawned into; the window later registers
    // each card's SelectionHandler with it.
    window->_selectionManager = window->_container->AddComponent<SelectionManager>();
    window->_offerCard = OfferCardTemplate(true);
    window->_buyButton = AddTextButton(*object, "BuyButton", "Buy");
    window->_closeButton = AddButton(*object, "CloseButton", "Close");
    window->_smallSprite = Picture("TicketsSmall");
    window->_bigSprite = Picture("TicketsBig");
    window->_grandSprite = Picture("TicketsGrand");
    return window;
}

}  // namespace

void BuildRouletteScene(engine::Scene&, const RouletteSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<RouletteScreen>("RouletteScreen");
    GameObject& root = *screen->gameObject();
    Child(root, "Background");
    screen->_idleImage = Child(root, "IdleImage");
    AddLabel(*screen->_idleImage, "Label", "Spin the wheel to win a prize");
    screen->_goodLuck = Child(root, "GoodLuck");
    AddLabel(*screen->_goodLuck, "Label", "Good luck!");
    screen->_rewardContainer = GameObject::Create("Reward", &root);
    screen->_prizeIcon = Child(*screen->_rewardContainer, "Icon")->GetComponent<ui::Image>();
    screen->_display = AddLabel(*screen->_rewardContainer, "Prize");

    screen->_roulette = AddWheel(root, data);
    // Makes Prize0 to Prize11. RouletteScreen::PiecesFor hands them out by slice position, so a
    // thirteenth slice would have no icon.
    for (int i = 0; i < kPrizePictures; ++i)
        screen->_sprites.push_back(Picture("Prize" + std::to_string(i)));

    // The caption holds until the first wallet read, after which the screen sets it according to
    // the tickets left.
    screen->_buttonSpin = AddTextButton(root, "SpinButton", RouletteScreen::SpinText);
    screen->_availableSpin = AddLabel(root, "AvailableSpins");
    auto timer = GameObject::Create("Timer", &root);
    screen->_timer = timer->AddComponent<RouletteTimer>();
    screen->_timer->_nextExecutionTimeText = AddLabel(*timer, "TimeLeft");

    screen->_buyWindow = AddBuyWindow(root);

    auto topBar = GameObject::Create("TopBar", &root);
    // Both buttons lead to the same home screen. RouletteScreen::Setup adds the handlers that
    // report the click and close this screen.
    screen->_backButton =
        scene_parts::AddBackToHomeButton(*topBar, "BackButton", "Back", data.home);
    screen->_homeButton =
        scene_parts::AddBackToHomeButton(*topBar, "HomeButton", "Home", data.home);
    scene_parts::AddMonsterSpawnPoints(*screen, root, -4.0f, 4.0f);

    // These three may be null: the screen plays the sound only when it is set, and the dialogue
    // only when both its parts are.
    screen->_spinSound = data.spinSound;
    screen->_introDialogueScreenData = data.introDialogueScreen;
    screen->_introDialogueData = data.introDialogue;
}

}  // namespace gorvane
