#pragma once
// Screens for tests of the screen framework: a recording screen, scenes that
// hold one, and the visibility a screen shows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/Canvas.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane::testing {

// A screen that counts what the screen manager asks of it.
class TestScreen : public UIScreen {
public:
    int setups = 0;
    int opens = 0;
    int disposes = 0;
    int ticks = 0;
    std::vector<VisibilityState> visibilityCalls;

    // Runs at the end of each set-up (a test's failing set-up).
    std::function<void()> onSetup;

    void Setup() override {
        ++setups;
        UIScreen::Setup();
        if (onSetup)
            onSetup();
    }
    void Open() override {
        ++opens;
        UIScreen::Open();
    }
    void Dispose() override { ++disposes; }
    void Tick(float) override { ++ticks; }
    void SetVisibility(VisibilityState state) override {
        visibilityCalls.push_back(state);
        UIScreen::SetVisibility(state);
    }
};

// Adds the canvas, canvas group and input receiver a screen needs to
// `object`, then the screen itself, wired to them.
template <class T = TestScreen>
std::shared_ptr<T> AddScreen(engine::GameObject& object) {
    object.AddComponent<ui::Canvas>();
    auto group = object.AddComponent<ui::CanvasGroup>();
    auto receiver = object.AddComponent<ui::GraphicRaycaster>();
    auto screen = object.AddComponent<T>();
    screen->_canvasGroup = group;
    screen->_inputReceiver = receiver;
    return screen;
}

// Registers a scene whose one root object ("<sceneName>Screen") holds a T.
template <class T = TestScreen>
void RegisterScreenScene(const std::string& sceneName, std::function<void(T&)> wire = nullptr) {
    engine::CurrentEngine().scenes().Register(sceneName, [sceneName, wire](engine::Scene&) {
        auto object = engine::GameObject::Create(sceneName + "Screen");
        auto screen = AddScreen<T>(*object);
        if (wire)
            wire(*screen);
    });
}

inline std::shared_ptr<ScreenData> MakeScreenData(const std::string& sceneName) {
    auto data = std::make_shared<ScreenData>();
    data->SetName(sceneName);
    data->_sceneName = sceneName;
    return data;
}

// What a screen shows, read from its canvas group and input receiver.
inline VisibilityState ShownVisibility(const UIScreen& screen) {
    if (screen.CanvasGroup()->alpha() <= 0)
        return VisibilityState::Hidden;
    return screen.InputReceiver()->enabled() ? VisibilityState::Interactable
                                             : VisibilityState::Visible;
}

}  // namespace gorvane::testing
