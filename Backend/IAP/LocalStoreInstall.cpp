/*
 * Builds the local store from a catalogue and its signing key and registers it in the locator,
 * where InstalledLocalStore looks it up again.
 */
#include "Backend/IAP/LocalStoreInstall.h"

#include <exception>

#include "Platform/Data/DataAssets.h"
#include "Platform/Log/Log.h"
#include "Platform/Purchasing/LocalStore.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void InstallLocalStore(const std::string& catalogue) {
    try {
        const data::DataAssets assets;
        auto store = std::make_shared<purchasing::LocalStore>(
            purchasing::LocalStore::LoadCatalogue(assets, catalogue));
        // A missing key does not stop the installation: the store is registered either way.
        if (!store->SetSigningKey(purchasing::LocalStore::LoadSigningKey(assets, catalogue)))
            log::Warning("LocalStore: no receipt signing key: servers will refuse its receipts");
        services::RegisterService<purchasing::IStore>(store);
    } catch (const std::exception& e) {
        log::Error("LocalStore: the store's products could not be read: {}", e.what());
    }
}

std::shared_ptr<purchasing::LocalStore> InstalledLocalStore() {
    // The cast gives null when the registered store is of another type.
    return std::dynamic_pointer_cast<purchasing::LocalStore>(
        services::GetService<purchasing::IStore>());
}

}  // namespace gorvane
