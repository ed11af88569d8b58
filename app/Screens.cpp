/*
 * Holds the table that ties each scene name to the descriptor that opens it and to the function
 * that builds it, and gives its rows to the scene manager. Filling the table runs no builder, so
 * descriptors, texts and sounds are read only when a scene is built. Most builders here are thin:
 * they collect what their scene leads to and pass it to that scene's own Build function. The main
 * scene is different, as its builder creates the systems of the run itself and ends with the
 * bootstrapper that opens the first screen. Descriptors refer to other screens by name, so a name
 * used in a builder has to match the second column of the table.
 */
#include "app/Screens.h"

#include <memory>
#include <string>

#include "Audio/AudioSystem.h"
#include "Backend/Systems/Analytics/AnalyticsDataFile.h"
#include "Backend/Systems/Analytics/AnalyticsSystem.h"
#include "Gameplay/Battle/BattleResultRewardIconData.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Gameplay/Loader/AssetPreLoaderConfig.h"
#include "Gameplay/Loader/MonsterMaterialLoader.h"
#include "Gameplay/Loader/MonsterSpriteAtlasPreloader.h"
#include "Gameplay/Monsters/MonsterSpawnSystem.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Platform/Data/DataAssets.h"
#include "Rendering/CameraVFX.h"
#include "Rendering/MainCamera.h"
#include "UI/Authentication/AuthenticationScene.h"
#include "UI/Battle/BattleScene.h"
#include "UI/BattleLobby/BattleLobbyScene.h"
#include "UI/BattleResult/BattleResultScene.h"
#include "UI/BattleSelect/BattleSelectScene.h"
#include "UI/Chat/ChatScene.h"
#include "UI/Core/UISystem.h"
#include "UI/Credits/CreditsScene.h"
#include "UI/Credits/IAPCreditsScreen.h"
#include "UI/Home/HomeScene.h"
#include "UI/Inventory/InventoryScene.h"
#include "UI/Leaderboard/LeaderboardScene.h"
#include "UI/Loading/LoadingScene.h"
#include "UI/Marketplace/MarketplaceScene.h"
#include "UI/Missions/MissionsScene.h"
#include "UI/MonsterCarousel/MonsterCarouselScene.h"
#include "UI/MonsterEditDna/EditDnaScene.h"
#include "UI/MonsterGenerator/MonsterGeneratorScene.h"
#include "UI/MonsterOverview/MonsterOverviewScene.h"
#include "UI/MonsterSideMenu/SideMenuScene.h"
#include "UI/MonsterSkills/SkillsScene.h"
#include "UI/MyMonsters/MyMonstersScene.h"
#include "UI/Notifications/NotificationScene.h"
#include "UI/Popovers/ItemPopoverScenes.h"
#include "UI/Popovers/PopoverScenes.h"
#include "UI/Popovers/PopoverSystem.h"
#include "UI/PregameScreen/PregameScene.h"
#include "UI/PrizeWheel/PrizeWheelScene.h"
#include "UI/Profile/ProfileScene.h"
#include "UI/Report/ReportPlayerScene.h"
#include "UI/Settings/RedeemCodeScene.h"
#include "UI/Settings/SettingsScene.h"
#include "UI/Tutorial/IntroDialogueScene.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "app/ClientApp.h"
#include "app/ScreenDataFiles.h"
#include "core/Core/BootstrapperSystem.h"

namespace gorvane::app {

namespace {

// The first scene. Its systems set themselves up when it is built (the
// screen manager registers there); the bootstrapper opens the first screen
// before its first frame.
void BuildMainScene(engine::Scene&) {
    // Each system below is created first and has its data fields filled right after AddComponent.
    // The fields are therefore not yet set while the component is being constructed, but they are
    // all in place when this builder returns.
    auto uiObject = engine::GameObject::Create("UISystem");
    auto ui = uiObject->AddComponent<UISystem>();
    ui->_loadingScreenData = LoadScreenData("Loading");

    // The Camera has to be added before MainCamera, because its pointer is what MainCamera is
    // given to work with.
    auto cameraObject = engine::GameObject::Create("Main Camera");
    auto camera = cameraObject->AddComponent<Camera>();
    cameraObject->AddComponent<MainCamera>()->_camera = camera;
    // The battle's camera too: ability effects shake it.
    cameraObject->AddComponent<CameraVFX>();

    auto audio = engine::GameObject::Create("AudioSystem")->AddComponent<AudioSystem>();
    // One reader serves the five click sounds here and the two preloader configurations further
    // down.
    const data::DataAssets assets;
    audio->_commonButtonClick = AudioData::Load(assets, "CommonButtonClick");
    audio->_confirmButtonClick = AudioData::Load(assets, "ConfirmButtonClick");
    audio->_selectButtonClick = AudioData::Load(assets, "SelectButtonClick");
    audio->_toggleIsOnClick = AudioData::Load(assets, "ToggleOnClick");
    audio->_toggleIsOffClick = AudioData::Load(assets, "ToggleOffClick");

    // Each of the six names has its own row in Screens(), which supplies the scene that the
    // popover opens. Renaming a popover means changing the row, the descriptor file and the string
    // here together.
    auto popovers = engine::GameObject::Create("PopoverSystem")->AddComponent<PopoverSystem>();
    popovers->_errorPopoverScreenData = LoadScreenData("ErrorPopover");
    popovers->_confirmPopoverScreenData = LoadScreenData("ConfirmationPopover");
    popovers->_simplePopoverScreenData = LoadScreenData("SimplePopover");
    popovers->_cornerPopoverScreenData = LoadScreenData("CornerPopover");
    popovers->_itemPopoverScreenData = LoadScreenData("ItemPopover");
    popovers->_itemSelectPopoverScreenData = LoadScreenData("SelectItemPopover");

    auto analytics = engine::GameObject::Create("AnalyticsSystem")->AddComponent<AnalyticsSystem>();
    analytics->_analyticsData = LoadAnalyticsData("Default");

    // The monster preloaders register when they are created, before any screen opens.
    auto atlases = engine::GameObject::Create("MonsterSpriteAtlasPreloader")
                       ->AddComponent<MonsterSpriteAtlasPreloader>();
    // Both preloaders have a field of the same name and type, and the asset name alone tells them
    // apart: the sprite atlases are listed in MonsterSpriteAtlases, the materials in
    // MonsterMaterials.
    atlases->_assetPreLoaderConfig = AssetPreLoaderConfig::Load(assets, "MonsterSpriteAtlases");
    auto materials =
        engine::GameObject::Create("MonsterMaterialLoader")->AddComponent<MonsterMaterialLoader>();
    materials->_assetPreLoaderConfig = AssetPreLoaderConfig::Load(assets, "MonsterMaterials");

    // Monsters are spawned into whichever scene is current; the spawn system stays for the run.
    auto spawnObject = engine::GameObject::Create("MonsterSpawnSystem");
    // This is the one object that this builder itself marks to survive scene loads. A system added
    // here that must outlive the main scene needs the same call, unless its class makes it.
    spawnObject->DontDestroyOnLoad();
    auto spawn = spawnObject->AddComponent<MonsterSpawnSystem>();
    // The field is a list, and the braces give it exactly one entry, the default settings.
    spawn->_settings = {DefaultMonsterSpawnSettings()};

    // The bootstrapper comes last, when the systems that the first screen may look up already
    // exist. From "Authentication" the path leads on by descriptors: that scene is built with
    // "Pregame", and the pregame scene with "Home".
    auto bootstrapper =
        engine::GameObject::Create("Bootstrapper")->AddComponent<BootstrapperSystem>();
    bootstrapper->_firstScreenData = LoadScreenData("Authentication");
}

// Gives the pregame scene the labels of the content to download, the screen that follows it and
// its music. The result screen below uses the same "PregameMusic" asset as its background, so
// replacing that asset changes both.
void BuildPregame(engine::Scene& scene) {
    PregameSceneData data;
    data.downloadLabels = {"default"};
    data.homeScreenData = LoadScreenData("Home");
    data.backgroundAudioData = AudioData::Load(data::DataAssets(), "PregameMusic");
    BuildPregameScene(scene, data);
}

// The inbox; its change-log rows open the change-log popup when this build has one.
void BuildNotifications(engine::Scene& scene) {
    // Asks for the file before loading it, because LoadScreenData reports a missing asset as an
    // error. A build without a change log is a normal case here: the scene then gets null and no
    // error line is written.
    const bool hasChangeLogs = data::DataAssets().Contains("ScreenData", "ChangeLogs");
    BuildNotificationScene(scene, hasChangeLogs ? LoadScreenData("ChangeLogs") : nullptr);
}

// The descriptor of a screen a home button opens: its data file, or, for a screen not part of
// this build, a descriptor with the name only (the button then shows "not available").
std::shared_ptr<ScreenData> HomeTarget(const char* name) {
    // The check comes before the load so that an absent screen leaves no error line and no entry
    // in the load problems. The placeholder covers only an absent file: one that exists but cannot
    // be read still gives the empty result of LoadScreenData, so callers can receive null.
    if (data::DataAssets().Contains("ScreenData", name))
        return LoadScreenData(name);
    auto placeholder = std::make_shared<ScreenData>();
    placeholder->SetName(name);
    return placeholder;
}

// Collects a descriptor for each button of the home hub. The button targets go through HomeTarget,
// so a missing screen still yields a named descriptor, while the hub's own descriptor and the
// intro dialogue are loaded directly and count as errors when absent. "MyTeams" has no row in
// Screens(), so it relies on the placeholder for as long as it has no descriptor file.
void BuildHome(engine::Scene& scene) {
    HomeSceneData data;
    data.editDna = HomeTarget("EditDna");
    data.battleLobby = HomeTarget("BattleLobby");
    data.myTeams = HomeTarget("MyTeams");
    data.marketplace = HomeTarget("Marketplace");
    data.inventory = HomeTarget("MyInventory");
    data.myMonsters = HomeTarget("MyMonsters");
    data.leaderboard = HomeTarget("Leaderboard");
    data.chat = HomeTarget("Chat");
    // The field and the screen have different names here: the casino button opens the "Roulette"
    // row. In the same way the inventory button above opens "MyInventory".
    data.casino = HomeTarget("Roulette");
    data.monsterGenerator = HomeTarget("MonsterGenerator");
    data.missions = HomeTarget("Missions");
    data.notifications = HomeTarget("Notifications");
    data.settings = HomeTarget("Settings");
    data.profile = HomeTarget("Profile");
    data.changeDisplayName = HomeTarget("ChangeDisplayName");
    data.home = LoadScreenData("Home");
    // The intro text is looked up by the name of the screen it introduces, while the dialogue that
    // shows it is one shared screen, "IntroDialogue". The other scenes with an intro follow the
    // same pattern, each with its own text name.
    data.introDialogue = LoadScreenIntroText("Home");
    data.introDialogueScreen = LoadScreenData("IntroDialogue");
    BuildHomeScene(scene, data);
}

// The battle screens are loaded directly, so a missing one is reported as an error. Only
// "MyMonsters" goes through HomeTarget and may be a placeholder.
void BuildBattleLobby(engine::Scene& scene) {
    BattleLobbySceneData data;
    data.home = LoadScreenData("Home");
    data.battle = LoadScreenData("Battle");
    data.battleLobby = LoadScreenData("BattleLobby");
    data.battleSelect = LoadScreenData("BattleSelect");
    data.myMonsters = HomeTarget("MyMonsters");
    data.introDialogue = LoadScreenIntroText("BattleLobby");
    data.introDialogueScreen = LoadScreenData("IntroDialogue");
    BuildBattleLobbyScene(scene, data);
}

void BuildBattleSelect(engine::Scene& scene) {
    BattleSelectSceneData data;
    data.battle = LoadScreenData("Battle");
    data.battleLobby = LoadScreenData("BattleLobby");
    // The team builder is the same "MyTeams" target that the home hub uses, with the same
    // placeholder when its file is absent.
    data.buildTeam = HomeTarget("MyTeams");
    data.home = LoadScreenData("Home");
    data.loading = LoadScreenData("Loading");
    BuildBattleSelectScene(scene, data);
}

// The builder is told only the scene, not who won, so it loads both the victory and the defeat
// music and leaves the choice to the scene.
void BuildBattleResult(engine::Scene& scene) {
    const data::DataAssets assets;
    BattleResultSceneData data;
    data.battleLobby = LoadScreenData("BattleLobby");
    data.reportPlayer = LoadScreenData("ReportPlayer");
    data.home = LoadScreenData("Home");
    data.rewardIcons = BattleResultRewardIconData::Load(assets, "Default");
    data.background = AudioData::Load(assets, "PregameMusic");
    data.victory = AudioData::Load(assets, "BattleVictoryMusic");
    data.defeat = AudioData::Load(assets, "BattleDefeatMusic");
    BuildBattleResultScene(scene, data);
}

// The inventory; the screens it leads to are set when this build has them.
void BuildInventory(engine::Scene& scene) {
    // Unlike HomeTarget, this gives null for a screen that has no file, not a placeholder with a
    // name. The inventory scene can thus tell a missing target by the null pointer alone, and no
    // error line is written for it.
    auto optional = [](const char* name) {
        return data::DataAssets().Contains("ScreenData", name) ? LoadScreenData(name) : nullptr;
    };
    InventorySceneData data;
    data.home = LoadScreenData("Home");
    data.lobby = optional("BattleLobby");
    data.overview = optional("MonsterOverview");
    data.editDna = optional("EditDna");
    // The same descriptor name as for `overview` above: the scene data has two fields for it, so a
    // rename has to reach both.
    data.monsterOverview = optional("MonsterOverview");
    data.sideMenu = optional("SideMenu");
    data.carousel = optional("MonsterCarousel");
    data.introDialogue = LoadScreenIntroText("MyInventory");
    data.introDialogueScreen = LoadScreenData("IntroDialogue");
    BuildInventoryScene(scene, data);
}

// The monster screens: the DNA editor and the overview, with the side menu and the carousel
// that travel with them.
void BuildSideMenu(engine::Scene& scene) {
    // The braces fill the scene's data by position, so the order of these five targets is part of
    // the contract with BuildSideMenuScene. They are all of one type, and swapping two would
    // compile and open the wrong screen. "Wardrobe" has no row in Screens() and depends on the
    // placeholder while it has no file.
    BuildSideMenuScene(
        scene, {HomeTarget("MonsterOverview"), HomeTarget("EditDna"), HomeTarget("MyInventory"),
                HomeTarget("Wardrobe"), HomeTarget("Skills")});
}
void BuildEditDna(engine::Scene& scene) {
    // Filled by position: home, side menu, carousel, effect icons, intro text, dialogue screen.
    // The side menu and carousel are loaded directly, because the editor is shown together with
    // them.
    BuildEditDnaScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                              LoadScreenData("MonsterCarousel"),
                              DnaEffectsIconData::Load(data::DataAssets(), "Default"),
                              LoadScreenIntroText("EditDna"), LoadScreenData("IntroDialogue")});
}
void BuildSkills(engine::Scene& scene) {
    // The same three descriptors, in the same order, as the monster overview gets below.
    BuildSkillsScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                             LoadScreenData("MonsterCarousel")});
}
void BuildMonsterGenerator(engine::Scene& scene) {
    // A missing body text does not stop the scene from being built: value_or supplies a fallback
    // where value() would throw.
    BuildMonsterGeneratorScene(
        scene, {LoadScreenData("Home"),
                data::DataAssets().ReadText("TextAsset", "BlackMonsterBody").value_or(""),
                LoadScreenIntroText("MonsterGenerator"), LoadScreenData("IntroDialogue")});
}
void BuildMonsterOverview(engine::Scene& scene) {
    BuildMonsterOverviewScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                                      LoadScreenData("MonsterCarousel")});
}

}  // namespace

// The table is a local static, built on the first call and kept until the program ends, so callers
// may hold on to the reference. Each row keeps only a view of its scene name, which must therefore
// refer to storage that lives as long, such as a constant. A lambda stands in a row where the
// scene's Build function needs more than the scene itself.
const std::vector<ScreenEntry>& Screens() {
    static const std::vector<ScreenEntry> screens{
        {kFirstScene, nullptr, BuildMainScene},
        {kLoadingScene, "Loading", BuildLoadingScene},
        {kAuthenticationScene, "Authentication",
         [](engine::Scene& scene) { BuildAuthenticationScene(scene, LoadScreenData("Pregame")); }},
        {kPregameScene, "Pregame", BuildPregame},
        {HomeScenes::Home, "Home", BuildHome},
        {HomeScenes::ChangeDisplayName, "ChangeDisplayName", BuildChangeDisplayNameScene},
        {HomeScenes::ChangeLogs, "ChangeLogs", BuildChangeLogsScene},
        {kIntroDialogueScene, "IntroDialogue", BuildIntroDialogueScene},
        {kBattleScene, "Battle",
         [](engine::Scene& scene) {
             // The result screen opens once the build has one.
             BuildBattleScene(scene,
                              data::DataAssets().Contains("ScreenData", "BattleResult")
                                  ? LoadScreenData("BattleResult")
                                  : nullptr,
                              LoadScreenData("BattleLobby"));
         }},
        {kBattleLobbyScene, "BattleLobby", BuildBattleLobby},
        {kBattleResultScene, "BattleResult", BuildBattleResult},
        {kBattleSelectScene, "BattleSelect", BuildBattleSelect},
        {kLeaderboardScene, "Leaderboard",
         [](engine::Scene& scene) { BuildLeaderboardScene(scene, LoadScreenData("Home")); }},
        {kNotificationsScene, "Notifications", BuildNotifications},
        {ItemPopoverScenes::ItemPopover, "ItemPopover", BuildItemPopover},
        {ItemPopoverScenes::SelectItemPopover, "SelectItemPopover", BuildSelectItemPopover},
        {kSettingsScene, "Settings",
         [](engine::Scene& scene) {
             // By position: the login screen first, then the screen for entering a code.
             BuildSettingsScene(scene,
                                {LoadScreenData("Authentication"), LoadScreenData("RedeemCode")});
         }},
        {kRedeemCodeScene, "RedeemCode", BuildRedeemCodeScene},
        {kReportPlayerScene, "ReportPlayer", BuildReportPlayerScene},
        {kMissionsScene, "Missions", BuildMissionsScene},
        {kInventoryScene, "MyInventory", BuildInventory},
        {kMarketplaceScene, "Marketplace",
         [](engine::Scene& scene) {
             // Here the intro text comes last, after the dialogue and credits screens, whereas the
             // DNA editor, the monster generator and "MyMonsters" take the text before the
             // dialogue. Follow the scene's own data type when adding a field, not a neighbouring
             // row.
             BuildMarketplaceScene(scene,
                                   {LoadScreenData("Home"), LoadScreenData("StorePopUp"),
                                    LoadScreenData("IntroDialogue"), LoadScreenData("Credits"),
                                    LoadScreenIntroText("Marketplace")});
         }},
        {kStorePopUpScene, "StorePopUp", BuildStorePopUpScene},
        {kSideMenuScene, "SideMenu", BuildSideMenu},
        {kMonsterCarouselScene, "MonsterCarousel", BuildMonsterCarouselScene},
        {kEditDnaScene, "EditDna", BuildEditDna},
        {kMonsterOverviewScene, "MonsterOverview", BuildMonsterOverview},
        {kSkillsScene, "Skills", BuildSkills},
        {kMyMonstersScene, "MyMonsters",
         [](engine::Scene& s) {
             BuildMyMonstersScene(
                 s, {LoadScreenData("Home"), LoadScreenData("MonsterOverview"),
                     LoadScreenIntroText("MyMonsters"), LoadScreenData("IntroDialogue")});
         }},
        {kMonsterGeneratorScene, "MonsterGenerator", BuildMonsterGenerator},
        {kChatScene, "Chat",
         [](engine::Scene& scene) { BuildChatScene(scene, LoadScreenData("Home")); }},
        {kCreditsScene, "Credits",
         [](engine::Scene& scene) {
             // The credits content has its own loader and its own asset name, "Default". It is not
             // a screen descriptor, although the row's descriptor is called "Credits".
             BuildCreditsScene(scene, CreditsScreenData::Load("Default"));
         }},
        {kProfileScene, "Profile",
         [](engine::Scene& scene) {
             BuildProfileScene(scene, {LoadScreenData("ChangeDisplayName")});
         }},
        {kRouletteScene, "Roulette",
         [](engine::Scene& scene) {
             // The intro text is last here too, as in the marketplace row.
             BuildRouletteScene(scene, {LoadScreenData("Home"), LoadScreenData("IntroDialogue"),
                                        LoadScreenIntroText("Roulette")});
         }},
        {PopoverScenes::ErrorPopover, "ErrorPopover", BuildErrorPopover},
        {PopoverScenes::ConfirmationPopover, "ConfirmationPopover", BuildConfirmationPopover},
        {PopoverScenes::SimplePopover, "SimplePopover", BuildSimplePopover},
        {PopoverScenes::CornerPopover, "CornerPopover", BuildCornerPopover},
    };
    return screens;
}

// Copies each name into a string of its own, since the row holds only a view, and passes the
// builder on without calling it. A new screen needs a row in the table and no change here.
void RegisterScenes(engine::SceneManager& scenes) {
    for (const ScreenEntry& screen : Screens())
        scenes.Register(std::string(screen.scene), screen.build);
}

}  // namespace gorvane::app
