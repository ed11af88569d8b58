/*
 * Switches the running world to a networked game server: the address is checked first, then the
 * host type, the default login transport and the world's flag are set, so a malformed address
 * changes nothing.
 */
#include "app/NetworkServer.h"

#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/AuthenticationSystem.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Net/NetworkTransport.h"

namespace gorvane::app {

namespace {
// The world's choice of a server over the network.
struct NetworkChoice {
    bool networked = false;
};
// The flag starts as false when the world is first asked for it.
bool& Networked() {
    return context::WorldContext::Running().GetOrEmplace<NetworkChoice>().networked;
}
}  // namespace

bool UseNetworkServer(const std::string& address, std::string& error) {
    net::NetworkOptions options;
    // For "local" the parser is skipped and the options keep their defaults.
    if (address != "local" && !net::ParseServerAddress(address, options)) {
        error = "--server needs 'local', HOST:PORT or PORT, not '" + address + "'";
        return false;
    }
    if (auto settings = data::SettingsRegistry::Shared().Get<ServerSettings>())
        settings->SetHostType(ServerSettings::HostType::Local);
    auto factory = std::make_shared<net::NetworkTransportFactory>(options);
    // The lambda holds the one factory, so each call returns the same instance.
    AuthenticationSystem::SetDefaultTransport(
        [factory]() -> std::shared_ptr<gameserver::ITransportFactory> { return factory; });
    Networked() = true;
    return true;
}

bool UsesNetworkServer() {
    return Networked();
}

}  // namespace gorvane::app
