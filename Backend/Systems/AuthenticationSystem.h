#pragma once
// The authentication service: the client's one connection to the game server. It builds the
// game-server client from the registered ServerSettings, signs the player in (device id, e-mail,
// wallet and Carv custom tokens), connects the realtime socket, fetches the account, keeps the
// session tokens in the secure store and announces the login with AfterLoginEvent, whose
// synchronous delivery creates every per-login service before the login call returns. It keeps
// the session alive afterwards (re-authentication, reconnect requests, logout, socket check) and
// serves a few session-wide calls.
//
// A start-up service: Setup() constructs and registers it at the engine's earliest load phase
// and it lives for the whole run. It locks AfterLoginEvent and AfterLogoutEvent with its own key.
//
// Main thread only, except the socket's notices, which arrive on the socket's receive thread and
// are moved to the main thread before they touch state or the bus.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class ScreenData;
class ServerSettings;

class AuthenticationSystem : public IAuthenticationService,
                             public std::enable_shared_from_this<AuthenticationSystem>,
                             public services::ScopedService<AuthenticationSystem> {
public:
    // Texts of the service's reports and calls.
    static constexpr const char* OnlineStatus = "Online";
    static constexpr const char* LanguageTag = "en";
    static constexpr int SocketTimeoutSeconds = 30;
    static constexpr const char* CarvPrefix = "carv|";
    static constexpr const char* KavrinPrefix = "kavrin|";
    static constexpr const char* NoInternetMessage =
        "Please, check your internet connection and try again!";
    static constexpr const char* ExpiredTokenMessage = "Auth token has already expired";
    static constexpr const char* InvalidTokenMessage = "Invalid token";

    // Start-up phase 1: registers the instance Provide() makes as IAuthenticationService.
    static void Setup();
    // A new, initialised service (its locks taken and its listener added).
    static std::shared_ptr<AuthenticationSystem> Provide();

    // The transport new clients are built on. The composition sets it; when it sets none, the
    // ITransportFactory registered in the locator, else the default transport the composition
    // root chose (app: the embedded in-process server). A change takes effect at the next
    // login. The choice is the running world's: a new world starts with none.
    static void SetTransportFactory(std::shared_ptr<gameserver::ITransportFactory> factory);
    using TransportProvider = std::function<std::shared_ptr<gameserver::ITransportFactory>()>;
    static void SetDefaultTransport(TransportProvider provider);
    static std::shared_ptr<gameserver::ITransportFactory> TransportFactory();

    // The login screen, opened when a reconnect request has logged the player out. None (the
    // default) means the first screen of the bootstrapper in the loaded scenes.
    void SetLoginScreenData(std::shared_ptr<ScreenData> screenData);

    AuthenticationSystem();
    ~AuthenticationSystem() override;
    AuthenticationSystem(const AuthenticationSystem&) = delete;
    AuthenticationSystem& operator=(const AuthenticationSystem&) = delete;

    // Dispose() (app scope: the end of the run) removes the socket notice handlers, releases
    // the two event locks and removes every listener. Also clears its locator slot when it
    // still holds this service.

    // ---- IAuthenticationService ----
    tasks::Task<void> LoginWithDeviceIdAsync(std::string deviceId, std::string userName) override;
    tasks::Task<void> LoginWithKavrinAsync(std::string token, std::string userName) override;
    tasks::Task<void> LoginWithCarvLoginAsync(std::string token, std::string userName) override;
    tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string email,
                                                     std::string password) override;
    tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string email,
                                                               std::string password,
                                                               std::string username,
                                                               Variables extraVars) override;
    tasks::Task<void> Logout() override;

    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return _session; }
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return _client; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return _socket; }
    std::shared_ptr<gameserver::Account> FetchApiAccount() const override { return _account; }
    bool IsLoggedIn() const override;

    void Reauthenticate() override;
    void EnsureClientAssigned() override;
    // Reads the signed-in account again (on RefreshUserAccount).
    tasks::Task<void> RefreshAccountAsync();
    tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession> session,
                                             std::string email) override;
    tasks::Task<std::string> LinkWallet(std::string address) override;
    tasks::Task<void> CheckSocketStatus() override;
    tasks::Task<std::string> SaveErrorLogsAsync(std::string errorLog) override;
    tasks::Task<bool> CheckClientVersionAsync() override;
    tasks::Task<std::string> UsersOnlineStatusCountRpc() override;

    // The session variables every authentication sends: "DeviceOS", "DeviceModel" and
    // "GameVersion", built fresh for each call.
    static gameserver::Variables GetDefaultAppVars();

    // The re-authentication Reauthenticate() starts, for callers that want to wait for it.
    tasks::Task<void> ReauthenticateAsync();

private:
    enum class LoginKind { Device, Kavrin, Carv };

    void Initialize();
    bool IsEmptyOrDifferentServer() const;
    tasks::Task<void> CustomOrDeviceLoginAsync(LoginKind kind, std::string id,
                                               std::string userName);
    tasks::Task<void> ReplaceLoginAsync(std::shared_ptr<gameserver::ISocket> socket);
    void SetupAfterAuth();
    void SocketRemoveHandles();
    tasks::Task<void> UserEnterOnlineStatusRpc();

    void HandleReconnectEvent();
    void OnScopeEnd() override;
    tasks::Task<void> ReconnectAsync();
    tasks::Task<void> AutoLoginAsync();
    std::shared_ptr<ScreenData> LoginScreenData() const;

    void HandleSocketReceivedError(const gameserver::SocketError& error);
    void HandleSocketClosed(const std::string& reason);
    void HandleSocketReceivedStreamState(const gameserver::StreamState& state);

    // The error report of every step: a log line, LoginErrorEvent and SimplePopoverEvent, on
    // the main thread (posted there when called from another thread).
    void ErrorResponse(std::string errorMessage);
    void RaiseErrorReport(const std::string& errorMessage);

    std::shared_ptr<ServerSettings> _serverSettings;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::Account> _account;

    // The factory `_client` was built through (a later change of factory builds a new client).
    std::shared_ptr<gameserver::ITransportFactory> _clientFactory;
    std::shared_ptr<ScreenData> _loginScreenData;
    bool _reconnecting = false;

    // The notice handlers on `_socket`.
    services::ListenerSet _socketHandles;
};

}  // namespace gorvane
