#pragma once
// Which game server the client talks to: the environment, one host per
// environment, the port, the server key and the scheme that follows from the
// environment. A settings asset ("ServerSettings/Default" in the data
// folder) of which one instance is registered in the settings registry.
//
// The server key is a secret of the deployment: it lives in the data file
// (or GORVANE_SERVER_KEY overrides it) and is never logged or shown; every
// text form of the settings masks it.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

class ServerSettings {
public:
    GORVANE_JSON_NESTED_ENUM(HostType, Local = 0, Staging = 1, Prod = 2, Internal = 3)

    static constexpr std::string_view AssetType = "ServerSettings";
    // Overrides the server key of the data file when set and not empty.
    static constexpr const char* ServerKeyVariable = "GORVANE_SERVER_KEY";

    std::int32_t Port() const noexcept { return _port; }
    const json::Secret& ServerKey() const noexcept { return _serverKey; }
    HostType GetHostType() const noexcept { return _hostType; }
    // The host of the selected environment (every unknown value gives the
    // production host).
    const json::Text& Host() const noexcept;
    // "http" for Local, "https" for every other value.
    std::string_view Scheme() const noexcept;
    // "Local", "Testnet", "Mainnet" or "Internal"; "Mainnet" for any value
    // above 3 (compared as unsigned, so negative values too).
    std::string_view HostTypeName() const noexcept;
    void SetHostType(HostType hostType) noexcept { _hostType = hostType; }

    // Called once the asset is loaded: applies GORVANE_SERVER_KEY.
    void AfterLoad();
    // For logs: the environment, scheme, host and port; the key masked.
    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ServerSettings::_port, "_port"},
            json::Field{&ServerSettings::_serverKey, "_serverKey"},
            json::Field{&ServerSettings::_hostType, "_hostType"},
            json::Field{&ServerSettings::_localHost, "_localHost"},
            json::Field{&ServerSettings::_stagingHost, "_stagingHost"},
            json::Field{&ServerSettings::_prodHost, "_prodHost"},
            json::Field{&ServerSettings::_internalHost, "_internalHost"},
        };
    }

private:
    std::int32_t _port = 7350;
    json::Secret _serverKey;
    HostType _hostType = HostType::Staging;
    json::Text _localHost = "127.0.0.1";
    json::Text _stagingHost;
    json::Text _prodHost;
    json::Text _internalHost;
};

}  // namespace gorvane

#ifdef GORVANE_JSON_HAS_FMT
template <>
struct fmt::formatter<gorvane::ServerSettings> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const gorvane::ServerSettings& settings, Context& context) const {
        return fmt::formatter<std::string_view>::format(settings.ToString(), context);
    }
};
#endif
