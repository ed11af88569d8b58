#pragma once
// Bus events of the session, the account and the settings.
#include <memory>
#include <utility>

#include "Platform/GameServer/Fwd.h"
#include "Platform/Json/Types.h"

namespace gorvane {

class ServerSettings;

namespace engine {
class Sprite;
}

// A sign-in succeeded: hands the client, session, connected socket and
// account to every per-login service. Raised only by the authentication
// service, which locks it.
struct AfterLoginEvent {
    std::shared_ptr<gameserver::IClient> Client{};
    std::shared_ptr<gameserver::ISession> Session{};
    std::shared_ptr<gameserver::ISocket> Socket{};
    std::shared_ptr<gameserver::Account> Account{};
};

// The player was logged out; per-login services dispose. Raised only by the
// authentication service, which locks it.
struct AfterLogoutEvent {};

// The player chose to log out (settings screen). Not locked.
struct LogoutEvent {};

// Re-authentication started. Nothing raises it. Not locked.
struct StartReautheticationEvent {};

// Asks the authentication service to reconnect (after a failed server call
// while the session is gone or expired or the device is offline). Not locked.
struct ReconnectEvent {};

// A sign-in failed. Raised by the authentication service. Not locked.
struct LoginErrorEvent {
    json::Text Message{};
};

// The cloud services started with consent; analytics starts collecting.
// Not locked.
struct AfterCloudServicesEvent {};

// The hidden server selector changed the environment: the same, shared
// settings instance. Not locked.
struct ServerSettingsChangedEvent {
    std::shared_ptr<gorvane::ServerSettings> ServerSettings{};
};

// A device setting changed. Not locked.
struct SettingsChangedEvent {
    json::Text SettingKey{};
    json::Text SettingValue{};

    SettingsChangedEvent(json::Text key, json::Text value);
    SettingsChangedEvent(json::Text key, const char* value);
    // Stores "1" for true and "0" for false.
    SettingsChangedEvent(json::Text key, bool value);
    // Stores the number's text in the device's number format.
    SettingsChangedEvent(json::Text key, float value);
    SettingsChangedEvent(json::Text key, double value)
        : SettingsChangedEvent(std::move(key), static_cast<float>(value)) {}
};

// The display name changed; screens read the account again. Not locked.
struct RefreshUserAccount {};

// Opens the profile from the settings screen. Not locked.
struct OpenProfileEvent {};

// The player picked another avatar. Not locked.
struct AvatarSwitchEvent {
    std::shared_ptr<engine::Sprite> Avatar{};
};

}  // namespace gorvane
