#pragma once
// Reads a designer data file of the battle (data/<type>/<name>.json) as its file record: none,
// with an error line, when it is missing or does not read.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Data/DataAssets.h"
#include "Platform/Log/Log.h"

namespace gorvane {

template <class File>
std::shared_ptr<File> LoadBattleDataFile(const data::DataAssets& assets, std::string_view type,
                                         std::string_view name) {
    std::shared_ptr<File> file;
    try {
        file = assets.Load<File>(type, name);
    } catch (const data::DataError& error) {
        log::Error("{}", error.what());
        return nullptr;
    }
    if (!file)
        log::Error("No {} named '{}'", type, name);
    return file;
}

}  // namespace gorvane
