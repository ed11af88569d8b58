#pragma once
// One screen as the screen manager drives it. A screen is the root object of
// a scene of its own; `UIScreen` is the base every screen derives from.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "Platform/Services/Action.h"
#include "core/UI/VisibilityState.h"

namespace gorvane {

class IUIScreen {
public:
    // A screen event; handlers receive the screen that raised it.
    using ScreenEvent = services::Action<std::shared_ptr<IUIScreen>>;

    virtual ~IUIScreen() = default;

    virtual ScreenEvent& OnOpen() = 0;
    virtual ScreenEvent& OnReturn() = 0;
    virtual ScreenEvent& OnClose() = 0;
    virtual ScreenEvent& OnCloseSelf() = 0;
    // The scene that holds the screen's object (none once it is destroyed).
    virtual std::shared_ptr<engine::Scene> Scene() const = 0;
    virtual bool UseBackKeyToReturn() const = 0;
    virtual void SetUseBackKeyToReturn(bool value) = 0;

    virtual void Setup() = 0;
    virtual void Tick(float deltaTime) = 0;
    virtual void Dispose() = 0;
    virtual void SetVisibility(VisibilityState state) = 0;
    virtual void Open() = 0;
    // Asks to go back to the previous screen.
    virtual void Return() = 0;
    // Asks to close this screen and every non-persistent screen of the history.
    virtual void Close() = 0;
    // Asks to close this screen alone.
    virtual void CloseSelf() = 0;
    virtual void FinishLoading() = 0;
};

}  // namespace gorvane
