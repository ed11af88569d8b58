/*
 * Loads screen descriptions from data files into ScreenData objects and collects failures per
 * world. A failed load returns null and leaves a text in the world's list, which the front end can
 * later take and print.
 */
#include "app/ScreenDataFiles.h"

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/Context/WorldContext.h"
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

// The world's failed loads, for its front end.
struct Problems {
    std::mutex mutex;
    std::vector<std::string> texts;
};

// The running world's list (none outside a world).
Problems* GetProblems() {
    // Uses Current and tests it, so a load outside a world still works; its failure is then only
    // logged.
    context::WorldContext* world = context::WorldContext::Current();
    return world ? &world->GetOrEmplace<Problems>() : nullptr;
}

void Report(std::string text) {
    log::Error("{}", text);
    Problems* problems = GetProblems();
    if (!problems)
        return;
    // Guards the list against a load on another thread and against TakeScreenDataProblems emptying
    // it.
    std::lock_guard lock(problems->mutex);
    problems->texts.push_back(std::move(text));
}

}  // namespace

std::shared_ptr<ScreenData> LoadScreenData(std::string_view name) {
    std::shared_ptr<ScreenDataFile> file;
    try {
        // Two failures are told apart: an exception means the data could not be read, a null
        // result that no such entry exists.
        file = data::DataAssets().Load<ScreenDataFile>("ScreenData", name);
    } catch (const std::exception& e) {
        Report(fmt::format("ScreenData '{}' could not be read: {}", name, e.what()));
        return nullptr;
    }
    if (!file) {
        Report(fmt::format("No ScreenData named '{}'", name));
        return nullptr;
    }
    auto screenData = std::make_shared<ScreenData>();
    // The name comes from the request, not from the file, which holds only the scene name and the
    // asset labels.
    screenData->SetName(std::string(name));
    screenData->_sceneName = file->_sceneName.Str();
    for (const auto& label : file->_sceneAssets)
        screenData->_sceneAssets.push_back(label.Str());
    return screenData;
}

std::vector<std::string> TakeScreenDataProblems() {
    Problems* problems = GetProblems();
    if (!problems)
        return {};
    std::lock_guard lock(problems->mutex);
    // Leaves an empty list behind, so each problem is handed out once.
    return std::exchange(problems->texts, {});
}

}  // namespace gorvane::app
