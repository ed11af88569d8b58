#pragma once
// The runtime debug panel of the developer tools and its frame-rate graph.
//
// A window is built as objects under the panel's object, so the front end reaches its buttons:
//   <panel>/<window name>/Title               the window's title
//   <panel>/<window name>/Page<n>/<button>    a button with its label
// Object names are the texts without characters other than letters and digits.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Label.h"

namespace gorvane::debugpanel {

struct DebugButton {
    std::string label;
    std::function<void()> action;
};
struct DebugPage {
    std::vector<DebugButton> buttons;
};
struct DebugWindow {
    std::string title;
    std::vector<DebugPage> pages;
};

// The name of the object that shows `text`: its letters and digits ("Debug Menu" -> "DebugMenu").
std::string ObjectName(std::string_view text);

class DebugPanel : public engine::Component {
public:
    // Builds the window under the panel; its buttons run their actions when clicked.
    std::shared_ptr<engine::GameObject> AddWindow(const DebugWindow& window);
};

// The frame rate of the last frames, shown while its object is active: "fps <n>" over the
// last 60 frames.
class FrameRateGraph : public engine::Component {
public:
    static constexpr std::size_t Frames = 60;

    FrameRateGraph() { EnableUpdate(); }

    std::shared_ptr<ui::Label> _label;
    float FramesPerSecond() const;

protected:
    void Update(float deltaTime) override;

private:
    std::vector<float> _frameTimes;
    std::size_t _next = 0;
};

}  // namespace gorvane::debugpanel
