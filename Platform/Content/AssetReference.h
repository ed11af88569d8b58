#pragma once
// References to remote content as editor data holds them: an asset by its catalogue key, a set
// of assets by label.
#include <string>

namespace gorvane::content {

struct AssetReference {
    AssetReference() = default;
    explicit AssetReference(std::string key) : runtimeKey(std::move(key)) {}
    std::string runtimeKey;

    const std::string& RuntimeKey() const { return runtimeKey; }
    bool RuntimeKeyIsValid() const { return !runtimeKey.empty(); }
    friend bool operator==(const AssetReference&, const AssetReference&) = default;
};

struct AssetLabelReference {
    AssetLabelReference() = default;
    explicit AssetLabelReference(std::string label) : labelString(std::move(label)) {}
    std::string labelString;

    const std::string& RuntimeKey() const { return labelString; }
    bool RuntimeKeyIsValid() const { return !labelString.empty(); }
    friend bool operator==(const AssetLabelReference&, const AssetLabelReference&) = default;
};

}  // namespace gorvane::content
