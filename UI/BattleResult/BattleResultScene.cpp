/*
 * Builds the battle result screen in code: it creates the object tree, fills the screen's widget
 * fields and hands over the scene data. Repeated parts, such as XP bars and round markers, are
 * created up front and left hidden, and the screen later switches on as many as the battle needs.
 * Reward cards and mission rows are instead passed as templates that the screen instantiates on
 * demand. The wiring has to be complete before the screen's Setup runs, because Setup reads these
 * fields.
 */
#include "UI/BattleResult/BattleResultScene.h"

#include <string>

#include "Gameplay/Battle/BattleResultRewardIconData.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "UI/BattleLobby/TeamSpawnPoints.h"
#include "UI/BattleResult/BattleResultScreen.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Missions/MissionInfoTemplate.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Raycasts are off so that text does not catch a click meant for the button it lies on.
std::shared_ptr<ui::Label> Label(GameObject& parent, std::string name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, std::move(name), std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

// The slider gets no range here; XpBarController::Setup sets it to 0 to 1 before giving it a
// value.
std::shared_ptr<ui::Slider> Bar(GameObject& parent, std::string name) {
    return GameObject::Create(std::move(name), &parent)->AddComponent<ui::Slider>();
}

// The function builds one card on the root it is given. The bonus mark starts hidden and follows
// the isBonus argument of RewardCardView::Setup.
engine::Prefab RewardCard() {
    return {"RewardCard", [](GameObject& root) {
                auto card = root.AddComponent<RewardCardView>();
                card->_rewardText = Label(root, "Amount");
                card->_rewardIcon = scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                card->_rewardBonus = scene_parts::Child(root, "Bonus");
                card->_rewardBonus->SetActive(false);
            }};
}

}  // namespace

void BuildBattleResultScene(engine::Scene&, const BattleResultSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<BattleResultScreen>("BattleResultScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    // The canvas is expected on the root itself. Were it null, SetupAsync would skip attaching the
    // camera.
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();

    screen->_resultText = Label(*root, "Result");
    screen->_opponentNameText = Label(*root, "Opponent");

    auto bars = GameObject::Create("XpBars", root.get());
    // Bars are matched to battle monsters by index, so their order here is the order on screen,
    // and a fourth monster would get no bar.
    for (int i = 0; i < 3; ++i) {
        auto object = GameObject::Create("XpBar" + std::to_string(i), bars.get());
        auto bar = object->AddComponent<XpBarController>();
        bar->_levelText = Label(*object, "Level");
        bar->_xpValueText = Label(*object, "Xp");
        bar->_xpSlider = Bar(*object, "Before");
        bar->_xpGainedSlider = Bar(*object, "After");
        bar->_monsterPhoto = scene_parts::Child(*object, "Photo")->GetComponent<ui::Image>();
        object->SetActive(false);
        screen->_xpBarControllers.push_back(bar);
    }

    auto rounds = GameObject::Create("Rounds", root.get())->AddComponent<RoundResultManager>();
    for (int i = 0; i < 3; ++i) {
        auto object = GameObject::Create("Round" + std::to_string(i), rounds->gameObject());
        auto display = object->AddComponent<RoundResultDisplay>();
        display->_iconImage = scene_parts::Child(*object, "Icon")->GetComponent<ui::Image>();
        // Object names count from 0 but the text counts from 1, so Round0 reads "Round 1".
        display->_roundText = Label(*object, "Label", "Round " + std::to_string(i + 1));
        object->SetActive(false);
        rounds->_roundResultDisplays.push_back(display);
    }
    screen->_roundResultManager = rounds;

    screen->_rewardContainer = GameObject::Create("Rewards", root.get());
    // The lock sits in the same container as the cards and gives way to them: HideLock switches it
    // off when a later reward turns up.
    screen->_lockRewardObject = scene_parts::Child(*screen->_rewardContainer, "RewardLock");
    Label(*screen->_lockRewardObject, "Label", "No reward");
    screen->_rewardCardTemplate = RewardCard();
    screen->rewardsIconData = data.rewardIcons;
    screen->_missionContainer = GameObject::Create("Missions", root.get());
    screen->_missionTemplate = MissionInfoTemplate::Template();

    screen->_continueButton = scene_parts::AddButton(*root, "ContinueButton", "Continue");
    screen->_reportButton = scene_parts::AddButton(*root, "ReportButton", "Report");
    auto exit = scene_parts::AddButton(*root, "ExitButton", "Home");
    screen->_exitButton = exit->gameObject()->AddComponent<BackToHomeButton>();
    // The target is set here because the screen's Setup calls the button's own Setup.
    screen->_exitButton->_sceneToBack = data.home;

    // Switched on after a win (set up when the scene is built, with the match's battle service).
    auto confettiObject = GameObject::Create("Confetti", root.get());
    // The object is kept inactive while its particle list is filled, because Awake goes through
    // that list once. Switching it on last lets Awake find both entries.
    confettiObject->SetActive(false);
    auto confetti = confettiObject->AddComponent<ConfettiParticlesControlller>();
    for (int i = 0; i < 2; ++i) {
        auto particles = scene_parts::Child(*confettiObject, "Particles" + std::to_string(i));
        particles->SetActive(false);
        confetti->_particleObjects.push_back(particles);
    }
    confettiObject->SetActive(true);

    screen->_spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    // Adds one near and one far set at height -2. With a spacing of 2, the near points lie at x
    // -5, -3 and -1 and the far ones at 5, 7 and 9.
    scene_parts::AddTeamSpawnPoints(*root, -2.0f, screen->_nearSpawnPoints,
                                    screen->_farSpawnPoints);

    screen->_battleLobbyData = data.battleLobby;
    screen->_reportPlayerData = data.reportPlayer;
    screen->_backgroundAudioData = data.background;
    screen->_backgrounVictoryAudioData = data.victory;
    screen->_backgroundDefeatAudioData = data.defeat;
}

}  // namespace gorvane
