#pragma once
// The designer-made intro dialogue of one screen: the name of the screen's intro (the device
// flag's key and the scene name of the server progress entry) and its pages, in order. Loaded
// from the data folder as ScreenIntroTextSO/<Name>.json.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Assets.h"

namespace gorvane {

class ScreenIntroTextSO : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "ScreenIntroTextSO";

    std::string _screenName;
    std::vector<std::string> _screenText;

    const std::string& ScreenName() const { return _screenName; }
    const std::vector<std::string>& ScreenText() const { return _screenText; }
};

// The intro dialogue named `name`; none (and an error line) when there is no such asset or it
// cannot be read.
std::shared_ptr<ScreenIntroTextSO> LoadScreenIntroText(std::string_view name);

}  // namespace gorvane
