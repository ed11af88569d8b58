#pragma once
// The registry of settings assets: one instance per type, fetched by type and
// replaced on register. Holders of an instance share it, so a change made
// through one holder (e.g. a new host type) is seen by all.
// Used on the main thread only.
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "Platform/Data/DataAssets.h"

namespace gorvane::data {

class SettingsRegistry {
public:
    // The running world's registry, empty when the world is made and dropped with
    // it (outside a world: std::logic_error).
    static SettingsRegistry& Shared();

    // The registered instance of T, or nullptr.
    template <class T>
    std::shared_ptr<T> Get() const {
        auto found = _instances.find(std::type_index(typeid(T)));
        return found == _instances.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

    // Registers `instance` as the one T, replacing the current one (which is
    // not otherwise touched). Registering nullptr clears the entry.
    template <class T>
    void Register(std::shared_ptr<T> instance) {
        if (instance) {
            _instances[std::type_index(typeid(T))] = std::move(instance);
        } else {
            _instances.erase(std::type_index(typeid(T)));
        }
    }

    // Loads data asset T::AssetType/`name` and registers it; returns it, or
    // nullptr (nothing registered) when the asset does not exist. Throws
    // DataError for an asset that is not valid.
    template <DataAsset T>
    std::shared_ptr<T> Preload(const DataAssets& assets, std::string_view name = "Default") {
        std::shared_ptr<T> instance = assets.Load<T>(name);
        if (instance) {
            Register(instance);
        }
        return instance;
    }

    // Forgets every instance.
    void Clear() noexcept { _instances.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> _instances;
};

}  // namespace gorvane::data
