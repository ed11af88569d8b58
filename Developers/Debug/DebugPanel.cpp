/*
 * Builds debug windows from plain descriptions and measures the frame rate. AddWindow names its
 * objects through ObjectName and hangs one object per page under the window. FrameRateGraph stores
 * a frame time in a ring on each update and rewrites its label from the whole ring.
 */
#include "Developers/Debug/DebugPanel.h"

#include <cctype>
#include <cmath>
#include <numeric>

#include "Platform/Engine/Engine.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane::debugpanel {

std::string ObjectName(std::string_view text) {
    std::string name;
    // The cast keeps isalnum defined for negative char values, which bytes outside ASCII can have.
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

std::shared_ptr<engine::GameObject> DebugPanel::AddWindow(const DebugWindow& window) {
    auto windowObject = engine::GameObject::Create(ObjectName(window.title), gameObject());
    scene_parts::AddLabel(*windowObject, "Title", window.title);
    for (std::size_t p = 0; p < window.pages.size(); ++p) {
        auto page = engine::GameObject::Create("Page" + std::to_string(p), windowObject.get());
        for (const DebugButton& entry : window.pages[p].buttons) {
            auto button = scene_parts::AddButton(*page, ObjectName(entry.label), entry.label);
            if (entry.action)
                Hold(button->onClick.AddListener(entry.action));
        }
    }
    return windowObject;
}

float FrameRateGraph::FramesPerSecond() const {
    if (_frameTimes.empty())
        return 0;
    // Frames divided by their total time, not the mean of single rates: 30 frames of 0.01 s and 30
    // of 0.03 s give 60 / 1.2 = 50.
    const float total = std::accumulate(_frameTimes.begin(), _frameTimes.end(), 0.0f);
    return total > 0 ? static_cast<float>(_frameTimes.size()) / total : 0;
}

void FrameRateGraph::Update(float) {
    const float frame = engine::CurrentTime().unscaledDeltaTime;
    // _next advances while the ring fills too, so after 60 pushes it is back at 0, the oldest
    // entry, which the next frame overwrites.
    if (_frameTimes.size() < Frames)
        _frameTimes.push_back(frame);
    else
        _frameTimes[_next] = frame;
    _next = (_next + 1) % Frames;
    if (_label)
        _label->SetText("fps " + std::to_string(static_cast<int>(std::lround(FramesPerSecond()))));
}

}  // namespace gorvane::debugpanel
