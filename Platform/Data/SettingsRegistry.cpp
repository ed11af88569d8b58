/*
 * Hands out the registry kept in the running WorldContext, through its GetOrEmplace call.
 */
#include "Platform/Data/SettingsRegistry.h"

#include "Platform/Context/WorldContext.h"

namespace gorvane::data {

SettingsRegistry& SettingsRegistry::Shared() {
    return context::WorldContext::Running().GetOrEmplace<SettingsRegistry>();
}

}  // namespace gorvane::data
