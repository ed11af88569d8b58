#pragma once
// A text asset of the developer scenes: the whole text of data/TextAsset/<Name>.json, looked up
// by name in the data catalogue (a name never becomes a path).
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Data/DataAssets.h"

namespace gorvane {

struct TextAsset {
    std::string text;

    // The asset's text; none (logged by the catalogue) when it is missing or unreadable.
    static std::shared_ptr<const TextAsset> Load(std::string_view name) {
        auto text = data::DataAssets().ReadText("TextAsset", name);
        return text ? std::make_shared<const TextAsset>(TextAsset{std::move(*text)}) : nullptr;
    }
    static std::shared_ptr<const TextAsset> Of(std::string text) {
        return std::make_shared<const TextAsset>(TextAsset{std::move(text)});
    }
};

}  // namespace gorvane
