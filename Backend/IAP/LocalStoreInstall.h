#pragma once
// The composition's in-app purchase store: this build's local store, registered for the run as
// the locator's purchasing::IStore (the purchase service of each login initialises it).
#include <memory>
#include <string>

namespace gorvane::purchasing {
class LocalStore;
}

namespace gorvane {

// Start-up phase 1: the local store over data/StoreProducts/<catalogue>.json; logged and left
// out when the file does not read (purchases are then unavailable).
void InstallLocalStore(const std::string& catalogue = "Local");
// The installed local store, or none.
std::shared_ptr<purchasing::LocalStore> InstalledLocalStore();

}  // namespace gorvane
