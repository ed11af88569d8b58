#include "app/ScreenDataFiles.h"

#include <string>
#include <tuple>
#include <vector>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane::app {

namespace {

// The file form of a ScreenData.
struct ScreenDataFile {
    json::Text _sceneName;
    std::vector<json::Text> _sceneAssets;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&ScreenDataFile::_sceneName, "_sceneName"},
                          json::Field{&ScreenDataFile::_sceneAssets, "_sceneAssets"}};
    }
};

}  // namespace

std::shared_ptr<ScreenData> LoadScreenData(std::string_view name) {
    std::shared_ptr<ScreenDataFile> file;
    try {
        file = data::DataAssets().Load<ScreenDataFile>("ScreenData", name);
    } catch (const std::exception& e) {
        log::Error("ScreenData '{}' could not be read: {}", name, e.what());
        return nullptr;
    }
    if (!file) {
        log::Error("No ScreenData named '{}'", name);
        return nullptr;
    }
    auto screenData = std::make_shared<ScreenData>();
    screenData->SetName(std::string(name));
    screenData->_sceneName = file->_sceneName.Str();
    for (const auto& label : file->_sceneAssets) screenData->_sceneAssets.push_back(label.Str());
    return screenData;
}

}  // namespace gorvane::app
