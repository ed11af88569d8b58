#include "app/ClientApp.h"

#include "Audio/AudioSystem.h"
#include "Backend/IAP/LocalStoreInstall.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/Analytics/AnalyticsDataFile.h"
#include "Backend/Systems/Analytics/AnalyticsSystem.h"
#include "Backend/Systems/AuthenticationSystem.h"
#include "Backend/Systems/CloudServicesSystem.h"
#include "Backend/Systems/DownloadSystem.h"
#include "Backend/Systems/SettingsSystem.h"
#include "Developers/DeveloperScenes.h"
#include "Gameplay/Abilities/SkillAbilityGenesisIconData.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Battle/BattleResultRewardIconData.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Gameplay/Loader/AssetPreLoaderConfig.h"
#include "Gameplay/Loader/MonsterMaterialLoader.h"
#include "Gameplay/Loader/MonsterSpriteAtlasPreloader.h"
#include "Gameplay/Monsters/MonsterSpawnSystem.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/VFX/CastOriginData.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Gameplay/VFX/VfxSystem.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Engine/World.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Rendering/CameraVFX.h"
#include "Rendering/MainCamera.h"
#include "Server/DefaultEmbeddedServer.h"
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
#include "UI/Tutorial/IntroDialogueProgressSystem.h"
#include "UI/Tutorial/IntroDialogueScene.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "app/LoginServices.h"
#include "app/ScreenDataFiles.h"
#include "core/Core/BootstrapperSystem.h"

namespace gorvane::app {

namespace {

// The first scene. Its systems set themselves up when it is built (the
// screen manager registers there); the bootstrapper opens the first screen
// before its first frame.
void BuildMainScene(engine::Scene&) {
    auto uiObject = engine::GameObject::Create("UISystem");
    auto ui = uiObject->AddComponent<UISystem>();
    ui->_loadingScreenData = LoadScreenData("Loading");

    auto cameraObject = engine::GameObject::Create("Main Camera");
    auto camera = cameraObject->AddComponent<Camera>();
    cameraObject->AddComponent<MainCamera>()->_camera = camera;
    // The battle's camera too: ability effects shake it.
    cameraObject->AddComponent<CameraVFX>();

    auto audio = engine::GameObject::Create("AudioSystem")->AddComponent<AudioSystem>();
    const data::DataAssets assets;
    audio->_commonButtonClick = AudioData::Load(assets, "CommonButtonClick");
    audio->_confirmButtonClick = AudioData::Load(assets, "ConfirmButtonClick");
    audio->_selectButtonClick = AudioData::Load(assets, "SelectButtonClick");
    audio->_toggleIsOnClick = AudioData::Load(assets, "ToggleOnClick");
    audio->_toggleIsOffClick = AudioData::Load(assets, "ToggleOffClick");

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
    atlases->_assetPreLoaderConfig = AssetPreLoaderConfig::Load(assets, "MonsterSpriteAtlases");
    auto materials =
        engine::GameObject::Create("MonsterMaterialLoader")->AddComponent<MonsterMaterialLoader>();
    materials->_assetPreLoaderConfig = AssetPreLoaderConfig::Load(assets, "MonsterMaterials");

    // Monsters are spawned into whichever scene is current; the spawn system stays for the run.
    auto spawnObject = engine::GameObject::Create("MonsterSpawnSystem");
    spawnObject->DontDestroyOnLoad();
    auto spawn = spawnObject->AddComponent<MonsterSpawnSystem>();
    spawn->_settings = {DefaultMonsterSpawnSettings()};

    auto bootstrapper =
        engine::GameObject::Create("Bootstrapper")->AddComponent<BootstrapperSystem>();
    bootstrapper->_firstScreenData = LoadScreenData("Authentication");
}

// The battle's effect services live for the run: the battle loader of each match takes them
// when the match is joined, before the battle screen opens.
void SetupBattleEffects() {
    auto effects = engine::GameObject::Create("BattleEffects");
    effects->DontDestroyOnLoad();
    // Inactive while its fields are set: the systems set up once active.
    effects->SetActive(false);
    effects->AddComponent<VfxSystem>()->_vfxCastOriginData =
        CastOriginData::Load("BattleCastOrigins");
    effects->AddComponent<BattleVisualEffectsSystem>()->_settings =
        BattleVisualEffectsSettings::Load(data::DataAssets(), "Default");
    effects->SetActive(true);
}

void BuildPregame(engine::Scene& scene) {
    PregameSceneData data;
    data.downloadLabels = {"default"};
    data.homeScreenData = LoadScreenData("Home");
    data.backgroundAudioData = AudioData::Load(data::DataAssets(), "PregameMusic");
    BuildPregameScene(scene, data);
}

// The inbox; its change-log rows open the change-log popup when this build has one.
void BuildNotifications(engine::Scene& scene) {
    const bool hasChangeLogs = data::DataAssets().Contains("ScreenData", "ChangeLogs");
    BuildNotificationScene(scene, hasChangeLogs ? LoadScreenData("ChangeLogs") : nullptr);
}

// The descriptor of a screen a home button opens: its data file, or, for a screen not part of
// this build, a descriptor with the name only (the button then shows "not available").
std::shared_ptr<ScreenData> HomeTarget(const char* name) {
    if (data::DataAssets().Contains("ScreenData", name))
        return LoadScreenData(name);
    auto placeholder = std::make_shared<ScreenData>();
    placeholder->SetName(name);
    return placeholder;
}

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
    data.casino = HomeTarget("Roulette");
    data.monsterGenerator = HomeTarget("MonsterGenerator");
    data.missions = HomeTarget("Missions");
    data.notifications = HomeTarget("Notifications");
    data.settings = HomeTarget("Settings");
    data.profile = HomeTarget("Profile");
    data.changeDisplayName = HomeTarget("ChangeDisplayName");
    data.home = LoadScreenData("Home");
    data.introDialogue = LoadScreenIntroText("Home");
    data.introDialogueScreen = LoadScreenData("IntroDialogue");
    BuildHomeScene(scene, data);
}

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
    data.buildTeam = HomeTarget("MyTeams");
    data.home = LoadScreenData("Home");
    data.loading = LoadScreenData("Loading");
    BuildBattleSelectScene(scene, data);
}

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
    auto optional = [](const char* name) {
        return data::DataAssets().Contains("ScreenData", name) ? LoadScreenData(name) : nullptr;
    };
    InventorySceneData data;
    data.home = LoadScreenData("Home");
    data.lobby = optional("BattleLobby");
    data.overview = optional("MonsterOverview");
    data.editDna = optional("EditDna");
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
    BuildSideMenuScene(
        scene, {HomeTarget("MonsterOverview"), HomeTarget("EditDna"), HomeTarget("MyInventory"),
                HomeTarget("Wardrobe"), HomeTarget("Skills")});
}
void BuildEditDna(engine::Scene& scene) {
    BuildEditDnaScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                              LoadScreenData("MonsterCarousel"),
                              DnaEffectsIconData::Load(data::DataAssets(), "Default"),
                              LoadScreenIntroText("EditDna"), LoadScreenData("IntroDialogue")});
}
void BuildSkills(engine::Scene& scene) {
    BuildSkillsScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                             LoadScreenData("MonsterCarousel")});
}
void BuildMonsterGenerator(engine::Scene& scene) {
    BuildMonsterGeneratorScene(
        scene, {LoadScreenData("Home"),
                data::DataAssets().ReadText("TextAsset", "BlackMonsterBody").value_or(""),
                LoadScreenIntroText("MonsterGenerator"), LoadScreenData("IntroDialogue")});
}
void BuildMonsterOverview(engine::Scene& scene) {
    BuildMonsterOverviewScene(scene, {LoadScreenData("Home"), LoadScreenData("SideMenu"),
                                      LoadScreenData("MonsterCarousel")});
}

// The remote content system: the folder or URL the environment names, else the sample content.
void InstallContentSystem() {
    auto content = content::ContentSystem::Create(content::ContentSettings::FromEnvironment());
    ItemData::RegisterDecoder(*content);
    SkillAbilityGenesisIconData::RegisterDecoder(*content);
    RegisterMonsterContent(*content);
    RegisterVfxContent(*content, AddCameraShakeCallback);
    RegisterBattleEnvironmentContent(*content);
    content::ContentSystem::Install(content);
}

}  // namespace

const std::vector<SceneEntry>& Scenes() {
    static const std::vector<SceneEntry> scenes{
        {kFirstScene, BuildMainScene},
        {kLoadingScene, BuildLoadingScene},
        {kAuthenticationScene,
         [](engine::Scene& scene) { BuildAuthenticationScene(scene, LoadScreenData("Pregame")); }},
        {kPregameScene, BuildPregame},
        {HomeScenes::Home, BuildHome},
        {HomeScenes::ChangeDisplayName, BuildChangeDisplayNameScene},
        {HomeScenes::ChangeLogs, BuildChangeLogsScene},
        {kIntroDialogueScene, BuildIntroDialogueScene},
        {kBattleScene,
         [](engine::Scene& scene) {
             // The result screen opens once the build has one.
             BuildBattleScene(scene,
                              data::DataAssets().Contains("ScreenData", "BattleResult")
                                  ? LoadScreenData("BattleResult")
                                  : nullptr,
                              LoadScreenData("BattleLobby"));
         }},
        {kBattleLobbyScene, BuildBattleLobby},
        {kBattleResultScene, BuildBattleResult},
        {kBattleSelectScene, BuildBattleSelect},
        {kLeaderboardScene,
         [](engine::Scene& scene) { BuildLeaderboardScene(scene, LoadScreenData("Home")); }},
        {kNotificationsScene, BuildNotifications},
        {ItemPopoverScenes::ItemPopover, BuildItemPopover},
        {ItemPopoverScenes::SelectItemPopover, BuildSelectItemPopover},
        {kSettingsScene,
         [](engine::Scene& scene) {
             BuildSettingsScene(scene,
                                {LoadScreenData("Authentication"), LoadScreenData("RedeemCode")});
         }},
        {kRedeemCodeScene, BuildRedeemCodeScene},
        {kReportPlayerScene, BuildReportPlayerScene},
        {kMissionsScene, BuildMissionsScene},
        {kInventoryScene, BuildInventory},
        {kMarketplaceScene,
         [](engine::Scene& scene) {
             BuildMarketplaceScene(scene,
                                   {LoadScreenData("Home"), LoadScreenData("StorePopUp"),
                                    LoadScreenData("IntroDialogue"), LoadScreenData("Credits"),
                                    LoadScreenIntroText("Marketplace")});
         }},
        {kStorePopUpScene, BuildStorePopUpScene},
        {kSideMenuScene, BuildSideMenu},
        {kMonsterCarouselScene, BuildMonsterCarouselScene},
        {kEditDnaScene, BuildEditDna},
        {kMonsterOverviewScene, BuildMonsterOverview},
        {kSkillsScene, BuildSkills},
        {kMyMonstersScene,
         [](engine::Scene& s) {
             BuildMyMonstersScene(
                 s, {LoadScreenData("Home"), LoadScreenData("MonsterOverview"),
                     LoadScreenIntroText("MyMonsters"), LoadScreenData("IntroDialogue")});
         }},
        {kMonsterGeneratorScene, BuildMonsterGenerator},
        {kChatScene, [](engine::Scene& scene) { BuildChatScene(scene, LoadScreenData("Home")); }},
        {kCreditsScene,
         [](engine::Scene& scene) {
             BuildCreditsScene(scene, CreditsScreenData::Load("Default"));
         }},
        {kProfileScene,
         [](engine::Scene& scene) {
             BuildProfileScene(scene, {LoadScreenData("ChangeDisplayName")});
         }},
        {kRouletteScene,
         [](engine::Scene& scene) {
             BuildRouletteScene(scene, {LoadScreenData("Home"), LoadScreenData("IntroDialogue"),
                                        LoadScreenIntroText("Roulette")});
         }},
    };
    return scenes;
}

const std::vector<StartupStep>& StartupSteps() {
    // Phase 1 (subsystem registration): the start-up services construct and
    // register. Phase 2 (modules loaded): the per-login and per-match systems
    // subscribe to the events that create them. Phase 4 (first scene loaded):
    // the services that need the first scene's systems.
    static const std::vector<StartupStep> steps{
        {engine::StartupPhase::SubsystemRegistration, "AuthenticationSystem",
         &AuthenticationSystem::Setup},
        {engine::StartupPhase::SubsystemRegistration, "ContentSystem", InstallContentSystem},
        {engine::StartupPhase::SubsystemRegistration, "DownloadSystem", DownloadSystem::Setup},
        {engine::StartupPhase::SubsystemRegistration, "SettingsSystem", SettingsSystem::Setup},
        {engine::StartupPhase::SubsystemRegistration, "LocalStore", [] { InstallLocalStore(); }},
        // The per-login and per-match services, one table in creation order.
        {engine::StartupPhase::AfterAssembliesLoaded, "LoginServices",
         [] { InstallLoginServices(); }},
        {engine::StartupPhase::AfterSceneLoad, "CloudServicesSystem", CloudServicesSystem::Setup},
        {engine::StartupPhase::AfterSceneLoad, "BattleEffects", SetupBattleEffects},
        {engine::StartupPhase::AfterSceneLoad, "IntroDialogueProgressSystem",
         IntroDialogueProgressSystem::Setup},
    };
    return steps;
}

void RegisterScenes(engine::SceneManager& scenes) {
    for (const auto& scene : Scenes())
        scenes.Register(scene.name, scene.build);
    RegisterPopoverScenes(scenes);
}

void AddStartupSteps(engine::Engine& engine) {
    for (const auto& step : StartupSteps())
        engine.AddStartup(step.phase, step.setup);
}

void PreloadSettingsAssets() {
    if (data::SettingsRegistry::Shared().Get<ServerSettings>())
        return;
    const data::DataAssets assets;
    try {
        data::SettingsRegistry::Shared().Preload<ServerSettings>(assets);
    } catch (const data::DataError& e) {
        log::Error("ClientApp: {}", e.what());
    }
}

void UseEmbeddedServer() {
    AuthenticationSystem::SetDefaultTransport(
        []() -> std::shared_ptr<gameserver::ITransportFactory> {
            auto server = DefaultEmbeddedServer();
            return server ? server->TransportFactory() : nullptr;
        });
}

void ResetSharedStateWithEveryWorld() {
    engine::World::ResetWithEveryWorld("Preferences", [] { prefs::Preferences::ResetInstance(); });
    engine::World::ResetWithEveryWorld("SecureStore", [] { prefs::SecureStore::ResetInstance(); });
    engine::World::ResetWithEveryWorld("SettingsRegistry",
                                       [] { data::SettingsRegistry::Shared().Clear(); });
}

void Boot(engine::Engine& engine) {
    ResetSharedStateWithEveryWorld();
    PreloadSettingsAssets();
    UseEmbeddedServer();
    RegisterScenes(engine.scenes());
    // The developer test scenes exist only in a development run, like the login screen's
    // server selector.
    if (engine.application().isEditor)
        developers::RegisterDeveloperScenes(engine.scenes());
    AddStartupSteps(engine);
    engine.Boot(kFirstScene);
}

}  // namespace gorvane::app
