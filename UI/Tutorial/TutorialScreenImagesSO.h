#pragma once
// The designer-made picture guide of a screen's tutorial panel: one topic per entry, in display
// order, each with its pictures in paging order.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"

namespace gorvane {

struct TutorialSprites {
    // The topic's button label.
    std::string GroupName;
    std::vector<std::shared_ptr<engine::Sprite>> Sprites;
};

class TutorialScreenImagesSO : public engine::DataAsset {
public:
    // Names the screen (the panel does not read it).
    std::string _screenName;
    std::vector<TutorialSprites> _screenSprites;

    const std::string& ScreenName() const { return _screenName; }
    const std::vector<TutorialSprites>& ScreenSprites() const { return _screenSprites; }
};

}  // namespace gorvane
