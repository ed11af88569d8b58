#pragma once
// The battle debug menu: a debug-panel window that shows and hides the match debug overlay and
// the frame-rate graph and sends debug inputs to the match. In the client it removes itself
// before its first frame unless a scene keeps it (`_destroyOnStart` off), in which case its
// window goes onto the debug panel under `_debugUiRoot`.
#include <memory>
#include <string>

#include "Backend/Events/DebugMessageReceivedEvent.h"
#include "Developers/Debug/DebugPanel.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Label.h"

namespace gorvane {

class BattleDebugHudManager : public engine::Component {
public:
    static constexpr const char* WindowTitle = "Debug Menu";
    static constexpr const char* FpsGraphLabel = "Open/Close Frame Rate Graph";

    // Editor-set.
    std::shared_ptr<engine::GameObject> _debugCanvas;
    std::shared_ptr<ui::Label> _debugText;
    std::shared_ptr<debugpanel::DebugPanel> _debugUiRoot;
    std::shared_ptr<engine::GameObject> _fpsGraphCanvas;
    bool _destroyOnStart = true;
    // Read by no operation.
    std::string stringValue;
    float floatValue = 0;

    debugpanel::DebugWindow CreateElement();
    void HandleDebugButtonClick();
    void HandleFpsGraphButtonClick();
    // The message as indented JSON in the debug text.
    void HandleDebugMessageReceived(const DebugMessageReceivedEvent& event);
    void Dispose();

protected:
    void Start() override;
    void OnDestroy() override { Dispose(); }

private:
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
