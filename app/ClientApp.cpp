#include "app/ClientApp.h"

#include "Backend/IAP/LocalStoreInstall.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/AuthenticationSystem.h"
#include "Backend/Systems/CloudServicesSystem.h"
#include "Backend/Systems/DownloadSystem.h"
#include "Backend/Systems/SettingsSystem.h"
#include "Developers/DeveloperScenes.h"
#include "Gameplay/Abilities/SkillAbilityGenesisIconData.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/VFX/CastOriginData.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Gameplay/VFX/VfxSystem.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Log/Log.h"
#include "Rendering/CameraVFX.h"
#include "Server/DefaultEmbeddedServer.h"
#include "UI/Tutorial/IntroDialogueProgressSystem.h"
#include "app/LoginServices.h"
#include "app/ScreenDataFiles.h"

namespace gorvane::app {

namespace {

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

void Boot(engine::Engine& engine) {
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
