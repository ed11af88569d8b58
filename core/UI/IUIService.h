#pragma once
// The screen manager: opens every screen as a scene of its own, keeps the
// history of opened screens and passes frames to the active screen.
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"
#include "core/UI/IUIScreen.h"
#include "core/UI/LoadingType.h"
#include "core/UI/ScreenSpec.h"

namespace gorvane {

class IUIService {
public:
    using ScreenChangedEvent = services::Action<std::shared_ptr<IUIScreen>>;

    virtual ~IUIService() = default;

    // Raised at the end of every open with the opened screen.
    virtual ScreenChangedEvent& OnScreenChanged() = 0;
    virtual int HistorySize() const = 0;
    // The active entry's screen (none before the first open).
    virtual std::shared_ptr<IUIScreen> ActiveScreen() const = 0;
    // Every opened screen that has not been removed, oldest first.
    virtual const std::vector<ScreenActivation>& History() const = 0;

    // Opens a screen, optionally behind the loading overlay. The previous
    // screen is dimmed at once exactly when `doubleScene` is given and false.
    // Gives the opened screen, or none when the request names no screen data.
    virtual tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        ScreenSpec screenSpec, bool showLoadingScreen, LoadingType loadingType,
        std::optional<bool> doubleScene = std::nullopt) = 0;
    // The same with {screenData, not additive, not persistent}.
    virtual tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        std::shared_ptr<ScreenData> screenData, bool showLoadingScreen, LoadingType loadingType,
        std::optional<bool> doubleScene = std::nullopt) = 0;
    // {screenData, additive, not persistent}, no overlay, `Default`, doubleScene false.
    virtual tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAdditiveAsync(
        std::shared_ptr<ScreenData> screenData) = 0;
    virtual void CloseActiveScreen() = 0;
    virtual void CloseAllScreens() = 0;

    // The screen of the oldest history entry that is a T, else none.
    template <class T>
    std::shared_ptr<T> GetScreen() const {
        for (const auto& entry : History())
            if (auto screen = std::dynamic_pointer_cast<T>(entry.Screen))
                return screen;
        return nullptr;
    }
};

}  // namespace gorvane
