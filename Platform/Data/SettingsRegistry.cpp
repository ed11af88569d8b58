#include "Platform/Data/SettingsRegistry.h"

namespace gorvane::data {

SettingsRegistry& SettingsRegistry::Shared() {
    static SettingsRegistry registry;
    return registry;
}

}  // namespace gorvane::data
