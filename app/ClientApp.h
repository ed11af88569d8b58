#pragma once
// The composition root of the client: the start-up steps that run at the engine's load phases,
// then the boot. The scenes it can load are the rows of the screen table (app/Screens.h); the
// per-login services are the rows of the login service table (app/LoginServices.h).
#include <functional>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "app/Screens.h"

namespace gorvane::app {

// The scene that holds the screen manager, the bootstrapper, the main camera
// and the other scene systems.
inline constexpr const char* kFirstScene = "Main";
// The loading overlay's scene, the first screen's (the login screen) and the screen a login
// hands over to.
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kAuthenticationScene = "Authentication";
inline constexpr const char* kPregameScene = "Pregame";

struct StartupStep {
    engine::StartupPhase phase;
    const char* name;
    std::function<void()> setup;
};
// The static set-ups of the start-up services and of the systems that are
// created by events, each at its phase.
const std::vector<StartupStep>& StartupSteps();

// Registers the settings assets of the data folder (ServerSettings) in the settings registry,
// before any start-up step runs; a type already registered keeps its instance.
void PreloadSettingsAssets();
void AddStartupSteps(engine::Engine& engine);
// Makes the embedded in-process game server (its sample world, created on first use) the
// transport of every login that was given no other.
void UseEmbeddedServer();
// Preloads the settings assets, chooses the embedded server, registers the scenes, adds the
// start-up steps and boots the first scene.
void Boot(engine::Engine& engine);

}  // namespace gorvane::app
