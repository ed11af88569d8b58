/*
 * Derives host, scheme and label from the stored environment, applies the key override and builds
 * the log text. Host, Scheme and HostTypeName each branch on _hostType separately, so a new
 * environment must be considered in all three or it gets the production host, https and "Mainnet".
 */
#include "Backend/Settings/ServerSettings.h"

#include <cstdlib>

namespace gorvane {

const json::Text& ServerSettings::Host() const noexcept {
    switch (_hostType) {
        case HostType::Local:
            return _localHost;
        case HostType::Staging:
            return _stagingHost;
        case HostType::Internal:
            return _internalHost;
        default:
            return _prodHost;
    }
}

std::string_view ServerSettings::Scheme() const noexcept {
    return _hostType == HostType::Local ? "http" : "https";
}

std::string_view ServerSettings::HostTypeName() const noexcept {
    // As unsigned, -1 becomes 4294967295 and reaches the default.
    switch (static_cast<std::uint32_t>(_hostType)) {
        case 0:
            return "Local";
        case 1:
            return "Testnet";
        case 2:
            return "Mainnet";
        case 3:
            return "Internal";
        default:
            return "Mainnet";
    }
}

void ServerSettings::AfterLoad() {
    const char* key = std::getenv(ServerKeyVariable);
    // An unset variable gives null, so that test precedes the dereference; an empty one keeps the
    // loaded key.
    if (key != nullptr && *key != '\0') {
        _serverKey = json::Secret(key);
    }
}

std::string ServerSettings::ToString() const {
    std::string_view name = json::EnumName(_hostType);
    std::string text = "ServerSettings { HostType: ";
    // A value with no enum name, such as 7, prints as its number.
    text += name.empty() ? std::to_string(static_cast<std::int32_t>(_hostType)) : std::string(name);
    text += ", Scheme: ";
    text += Scheme();
    text += ", Host: ";
    text += Host().Str();
    text += ", Port: ";
    text += std::to_string(_port);
    text += ", ServerKey: ";
    text += _serverKey.ToString();
    text += " }";
    return text;
}

}  // namespace gorvane
