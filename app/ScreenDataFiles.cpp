#include "app/ScreenDataFiles.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Platform/Log/Log.h"

namespace gorvane::app {

std::filesystem::path DataFolder() { return std::filesystem::path(GORVANE_SOURCE_DIR) / "data"; }

namespace {

// The file of `name` in `folder`, matched against the listed file names so
// that a name never becomes a path of its own.
std::filesystem::path FindFile(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        if (it->is_regular_file(error) && path.extension() == ".json" && path.stem().string() == name)
            return path;
    }
    return {};
}

}  // namespace

std::shared_ptr<ScreenData> LoadScreenData(const std::string& name) {
    const std::filesystem::path file = FindFile(DataFolder() / "ScreenData", name);
    if (file.empty()) {
        log::Error("No ScreenData named '{}'", name);
        return nullptr;
    }
    try {
        std::ifstream in(file);
        const nlohmann::json json = nlohmann::json::parse(in);
        auto data = std::make_shared<ScreenData>();
        data->SetName(name);
        data->_sceneName = json.at("_sceneName").get<std::string>();
        if (auto assets = json.find("_sceneAssets"); assets != json.end() && !assets->is_null())
            data->_sceneAssets = assets->get<std::vector<std::string>>();
        return data;
    } catch (const std::exception& e) {
        log::Error("ScreenData '{}' could not be read: {}", name, e.what());
        return nullptr;
    }
}

}  // namespace gorvane::app
