/*
 * Reads an intro dialogue asset through a private file struct and copies it into a
 * ScreenIntroTextSO with plain strings. Both failures end in a null result, which
 * IsPlayIntroDialogue takes as nothing to show.
 */
#include "UI/Tutorial/ScreenIntroTextSO.h"

#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// The file form of a ScreenIntroTextSO.
struct ScreenIntroTextFile {
    json::Text _screenName;
    std::vector<json::Text> _screenText;

    // Ties each JSON key to its member; a renamed key here no longer matches the existing data
    // files.
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&ScreenIntroTextFile::_screenName, "_screenName"},
                          json::Field{&ScreenIntroTextFile::_screenText, "_screenText"}};
    }
};

}  // namespace

std::shared_ptr<ScreenIntroTextSO> LoadScreenIntroText(std::string_view name) {
    std::shared_ptr<ScreenIntroTextFile> file;
    try {
        file = data::DataAssets().Load<ScreenIntroTextFile>(ScreenIntroTextSO::AssetType, name);
    } catch (const std::exception& e) {
        log::Error("ScreenIntroTextSO '{}' could not be read: {}", name, e.what());
        return nullptr;
    }
    if (!file) {
        log::Error("No ScreenIntroTextSO named '{}'", name);
        return nullptr;
    }
    auto intro = std::make_shared<ScreenIntroTextSO>();
    intro->SetName(std::string(name));
    intro->_screenName = file->_screenName.Str();
    // File order is kept, because IntroDialogueScreen pages through this list by index.
    for (const auto& page : file->_screenText)
        intro->_screenText.push_back(page.Str());
    return intro;
}

}  // namespace gorvane
