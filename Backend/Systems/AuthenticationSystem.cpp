/*
 * Signs the player in to the game server and owns the client, session, socket and account of the
 * current login. The login methods first make sure there is a client, then authenticate, and end
 * in AfterAuthenticateAsync, which takes over the new login only once its socket is connected and
 * its account is read. Other systems learn of logins, logouts and errors through the event bus.
 * Socket notices are posted to the main thread before they touch the service. Reconnecting means
 * logging out and returning to the login screen, whereas reauthenticating restores the session and
 * connects the existing socket again.
 */
#include "Backend/Systems/AuthenticationSystem.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

#include "Backend/Auth/AuthenticationServicePayload.h"
#include "Backend/Auth/SessionTokens.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Payloads/ErrorLogPayload.h"
#include "Backend/Responses/ErrorLogResponse.h"
#include "Backend/Responses/GetServerVersionResponse.h"
#include "Backend/Rpc/SessionRpcs.h"
#include "Backend/Settings/ServerSettings.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Device/Device.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Strings.h"
#include "core/Core/BootstrapperSystem.h"
#include "core/UI/ILoadingService.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenData.h"
#include "core/Utility/ObjectExtensions.h"

namespace gorvane {

namespace {

using gameserver::ApiResponseException;
using gameserver::ISession;
using gameserver::ISocket;
using gameserver::SocketException;
using gameserver::TransportException;

// What LinkWallet gives when the server answered without a payload.
constexpr const char* kNoAnswerPlaceholder = "\"\"";

// The world's transport choice: the one the composition set, and the default it chose.
struct TransportChoice {
    std::shared_ptr<gameserver::ITransportFactory> factory;
    AuthenticationSystem::TransportProvider provider;
};
// Fetched from the running world context at each call instead of being kept in a static, so the
// choice belongs to that world.
TransportChoice& Transport() {
    return context::WorldContext::Running().GetOrEmplace<TransportChoice>();
}

// A text as a JSON string value (quoted and escaped).
std::string QuoteJson(const std::string& text) {
    return json::ToJson(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and tear-down

void AuthenticationSystem::Setup() {
    services::RegisterService<IAuthenticationService>(Provide());
}

// Initialize is a separate step after make_shared and should stay out of the constructor:
// shared_from_this, which this class uses, works only once a shared_ptr owns the object.
std::shared_ptr<AuthenticationSystem> AuthenticationSystem::Provide() {
    auto service = std::make_shared<AuthenticationSystem>();
    service->Initialize();
    return service;
}

void AuthenticationSystem::SetTransportFactory(
    std::shared_ptr<gameserver::ITransportFactory> factory) {
    Transport().factory = std::move(factory);
}

std::shared_ptr<gameserver::ITransportFactory> AuthenticationSystem::TransportFactory() {
    // An explicitly set factory wins, then a registered service, then the default provider; with
    // none of them the result is null. The provider is called anew each time, and
    // EnsureClientAssigned compares factories by pointer, so a provider that returns a new object
    // per call also causes a new client per call.
    if (auto factory = Transport().factory)
        return factory;
    if (auto factory = services::GetService<gameserver::ITransportFactory>())
        return factory;
    const TransportProvider& provider = Transport().provider;
    return provider ? provider() : nullptr;
}

void AuthenticationSystem::SetDefaultTransport(TransportProvider provider) {
    Transport().provider = std::move(provider);
}

AuthenticationSystem::AuthenticationSystem()
    : _serverSettings(data::SettingsRegistry::Shared().Get<ServerSettings>()) {}

void AuthenticationSystem::Initialize() {
    // Without an event bus there is nothing to listen to, and the service slot is not claimed
    // either.
    if (!Bus())
        return;
    LockEvent<AfterLoginEvent>();
    LockEvent<AfterLogoutEvent>();
    Listen<ReconnectEvent>(&AuthenticationSystem::HandleReconnectEvent);
    // The refresh runs on its own and the event's sender does not wait for it.
    ListenWith<RefreshUserAccount>([](AuthenticationSystem& self, const RefreshUserAccount&) {
        self.RefreshAccountAsync().Forget();
    });
    ClaimSlot<IAuthenticationService>();
}

tasks::Task<void> AuthenticationSystem::RefreshAccountAsync() {
    // The account changed on the server (a new display name): what FetchApiAccount gives is
    // read again, so every screen that compares with it sees the new name.
    std::shared_ptr<ISession> session = _session;
    if (!_client || !session)
        co_return;
    // Only a weak reference is held across the request, so a slow answer does not keep the service
    // alive. After the wait, members may be reached only through the locked pointer.
    std::weak_ptr<AuthenticationSystem> weak =
        std::static_pointer_cast<AuthenticationSystem>(shared_from_this());
    std::optional<gameserver::Account> account;
    try {
        account = co_await _client->GetAccountAsync(session);
    } catch (const std::exception& e) {
        log::Warning("AuthenticationSystem: the account could not be read again: {}", e.what());
        co_return;
    }
    auto self = weak.lock();
    // The player may have logged out or signed in as someone else during the request. The account
    // is stored only if the session is still the one it was asked for; otherwise the answer is
    // dropped.
    if (self && self->_session == session)
        self->_account = std::make_shared<gameserver::Account>(std::move(*account));
}

AuthenticationSystem::~AuthenticationSystem() {
    SocketRemoveHandles();
}

// Does the same removal as the destructor, so socket notices stop when the scope ends even if
// another shared_ptr still holds the service.
void AuthenticationSystem::OnScopeEnd() {
    SocketRemoveHandles();
}

void AuthenticationSystem::SetLoginScreenData(std::shared_ptr<ScreenData> screenData) {
    _loginScreenData = std::move(screenData);
}

// ---------------------------------------------------------------------------------------------
// The client

bool AuthenticationSystem::IsEmptyOrDifferentServer() const {
    // Needs both a client and settings; EnsureClientAssigned checks for them before calling. One
    // differing or empty field is enough: a client made for port 7000 no longer fits once the
    // settings say 7001.
    const ServerSettings& settings = *_serverSettings;
    return _client->Scheme().empty() || _client->Scheme() != settings.Scheme() ||
           _client->Host().empty() || _client->Host() != settings.Host().Str() ||
           _client->Port() != settings.Port() || _client->ServerKey().empty() ||
           _client->ServerKey() != settings.ServerKey().Reveal();
}

void AuthenticationSystem::EnsureClientAssigned() {
    if (!_serverSettings) {
        log::Error("SERVER SETTINGS IS NULL");
        return;
    }
    std::shared_ptr<gameserver::ITransportFactory> factory = TransportFactory();
    // The client is reused only while the transport and the server settings are both unchanged.
    // When settings or transport are missing, the method returns with _client as it was, possibly
    // null, so callers check it themselves.
    if (_client && _clientFactory == factory && !IsEmptyOrDifferentServer())
        return;
    if (!factory) {
        log::Error("AuthenticationSystem: no transport to reach the game server");
        return;
    }
    _client = gameserver::CreateClient(std::string(_serverSettings->Scheme()),
                                       _serverSettings->Host().Str(), _serverSettings->Port(),
                                       _serverSettings->ServerKey().Reveal(), *factory);
    // Moved only now because CreateClient above still reads the factory through this pointer.
    _clientFactory = std::move(factory);
}

// Sent along with sign-ins, sign-ups and session refreshes. A sign-up may add its own variables
// but may not reuse one of these names.
gameserver::Variables AuthenticationSystem::GetDefaultAppVars() {
    return gameserver::Variables{
        {"DeviceOS", device::OperatingSystem()},
        {"DeviceModel", device::DeviceModel()},
        {"GameVersion", device::ApplicationVersion()},
    };
}

// Looks at the present state each time instead of a stored flag. A dropped socket, an expired
// session or a lost internet connection each make it false, even though the login's objects still
// exist.
bool AuthenticationSystem::IsLoggedIn() const {
    return _socket && _session && _socket->IsConnected() && !_session->IsExpired() &&
           device::IsInternetReachable();
}

// ---------------------------------------------------------------------------------------------
// Sign-in

tasks::Task<void> AuthenticationSystem::LoginWithDeviceIdAsync(std::string deviceId,
                                                               std::string userName) {
    return CustomOrDeviceLoginAsync(LoginKind::Device, std::move(deviceId), std::move(userName));
}

tasks::Task<void> AuthenticationSystem::LoginWithKavrinAsync(std::string token,
                                                             std::string userName) {
    return CustomOrDeviceLoginAsync(LoginKind::Kavrin, std::move(token), std::move(userName));
}

tasks::Task<void> AuthenticationSystem::LoginWithCarvLoginAsync(std::string token,
                                                                std::string userName) {
    return CustomOrDeviceLoginAsync(LoginKind::Carv, std::move(token), std::move(userName));
}

// Shared path of the device and the two token logins. A failed authentication does not throw: it
// is reported through ErrorResponse, the session stays null and AfterAuthenticateAsync then stops
// early. A missing client is the exception, since AfterAuthenticateAsync throws for it. A caller
// therefore cannot take normal completion as proof of a login.
tasks::Task<void> AuthenticationSystem::CustomOrDeviceLoginAsync(LoginKind kind, std::string id,
                                                                 std::string userName) {
    EnsureClientAssigned();
    if (!_client)
        log::Error("CLIENT IS NULL");
    gameserver::Variables vars = GetDefaultAppVars();

    // Try turns an exception into an Outcome, so the code after it runs in both cases. The lambda
    // captures by reference, which holds because the arguments live in this coroutine's frame
    // while it waits.
    tasks::Outcome<gameserver::SessionPtr> login =
        co_await tasks::Try([&]() -> tasks::Task<gameserver::SessionPtr> {
            // Thrown inside the Try so that a missing client is reported like any other failed
            // login.
            if (!_client)
                throw std::logic_error("No game-server client");
            switch (kind) {
                case LoginKind::Device:
                    return _client->AuthenticateDeviceAsync(std::move(id), userName, true,
                                                            std::move(vars));
                case LoginKind::Kavrin:
                    return _client->AuthenticateCustomAsync(std::move(id), {}, true,
                                                            std::move(vars));
                case LoginKind::Carv:
                    // This login and the one above share the same custom authentication call. The
                    // prefix sets these ids apart, so equal tokens from the two do not become the
                    // same custom id.
                    return _client->AuthenticateCustomAsync(CarvPrefix + id, {}, true,
                                                            std::move(vars));
            }
            return tasks::FromResult(gameserver::SessionPtr());
        });
    std::shared_ptr<ISession> session;
    if (login)
        session = std::move(*login);
    else
        ErrorResponse(login.Message());
    co_await AfterAuthenticateAsync(std::move(session), {});
}

tasks::Task<void> AuthenticationSystem::LoginWithEmailAndPasswordAsync(std::string email,
                                                                       std::string password) {
    EnsureClientAssigned();
    gameserver::Variables vars = GetDefaultAppVars();

    std::shared_ptr<ISession> session;
    std::optional<std::string> refusal;
    // Only a refusal by the server is handled here. Other failures, such as a missing client or a
    // broken connection, pass through to the caller, unlike in the device and token logins.
    try {
        if (!_client)
            throw std::logic_error("No game-server client");
        session = co_await _client->AuthenticateEmailAsync(email, std::move(password), {}, false,
                                                           std::move(vars));
    } catch (const ApiResponseException& e) {
        refusal = e.what();
    }
    // After the report the method still goes on with a null session, which AfterAuthenticateAsync
    // answers with a warning and an early return.
    if (refusal) {
        log::Error(logtexts::LoginException + *refusal);
        ErrorResponse(*refusal);
    }
    co_await AfterAuthenticateAsync(std::move(session), std::move(email));
}

tasks::Task<std::string> AuthenticationSystem::RegisterWithEmailAndPasswordAsync(
    std::string email, std::string password, std::string username, Variables extraVars) {
    EnsureClientAssigned();
    gameserver::Variables vars = GetDefaultAppVars();
    for (auto& [key, value] : extraVars) {
        // emplace does not overwrite, so a second "GameVersion" from the caller is refused with an
        // exception. This happens before the try block and before the server is contacted, so it
        // reaches the caller as an exception and not as a returned text.
        if (!vars.emplace(key, value).second)
            throw std::invalid_argument("A session variable named '" + key +
                                        "' is already present");
    }

    std::optional<std::string> failure;
    try {
        if (!_client)
            throw std::logic_error("No game-server client");
        // The session of a sign-up is dropped: the player signs in afterwards.
        co_await _client->AuthenticateEmailAsync(std::move(email), std::move(password),
                                                 std::move(username), true, std::move(vars));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The outcome is the return value: the failure text, or "success". No error event or popover
    // is raised, so showing the failure is up to the caller.
    if (failure) {
        log::Error("AuthenticationSystem: sign-up failed: " + *failure);
        co_return *failure;
    }
    co_return std::string("success");
}

tasks::Task<void> AuthenticationSystem::AfterAuthenticateAsync(std::shared_ptr<ISession> session,
                                                               std::string email) {
    // Nothing of the current login has changed up to the point where the account is read. If
    // connecting or reading fails, the exception goes to the caller and an earlier login stays in
    // place.
    if (!_client)
        throw std::logic_error("No game-server client");
    std::shared_ptr<ISocket> socket = _client->NewSocket();
    log::Info("after authenticate");
    if (!socket || !session) {
        log::Warning("socker or session IS NULL");
        co_return;
    }

    co_await socket->ConnectAsync(session, false, SocketTimeoutSeconds, LanguageTag);

    // Wrapped in Try because the new socket is already connected and has to be closed before the
    // failure is passed on.
    tasks::Outcome<gameserver::Account> account =
        co_await tasks::Try([&] { return _client->GetAccountAsync(session); });
    if (!account) {
        // Nothing of this login is kept: its socket goes too.
        socket->CloseAsync().Forget();
        account.Rethrow();
    }

    // Must come before the members are overwritten: it finds the old socket and its handlers
    // through them.
    co_await ReplaceLoginAsync(socket);
    _account = std::make_shared<gameserver::Account>(std::move(*account));
    _session = session;
    _socket = socket;
    // Written to storage because ReauthenticateAsync later takes the refresh token from there.
    SessionTokens::Store(session->AuthToken(), session->RefreshToken());
    // Runs after the members are set, since it subscribes to _socket and sends all of them out
    // with AfterLoginEvent.
    SetupAfterAuth();

    // By now listeners have been told of the login. A refusal of this call is only reported;
    // another kind of failure reaches the caller while the login stays in place.
    co_await UserEnterOnlineStatusRpc();
    co_await socket->UpdateStatusAsync(std::string(OnlineStatus));
    log::Info("after authenticate finished");
}

tasks::Task<void> AuthenticationSystem::ReplaceLoginAsync(std::shared_ptr<ISocket> socket) {
    std::shared_ptr<ISocket> previous = _socket;
    // A first login has nothing to replace, and a socket must not be closed in favour of itself.
    if (!previous || previous == socket)
        co_return;
    // A later login replaces the earlier one: its socket stops reporting here and is closed.
    SocketRemoveHandles();
    // Cleared before the wait, so that code running meanwhile finds no socket instead of one that
    // is closing. A failed close is only logged and does not hold up the new login.
    _socket.reset();
    try {
        co_await previous->CloseAsync();
    } catch (const std::exception& e) {
        log::Warning("AuthenticationSystem: closing the previous socket failed: {}", e.what());
    }
}

void AuthenticationSystem::SetupAfterAuth() {
    // Receive thread: each notice is handed to the main thread, where the service is reached.
    auto post = Poster();
    // The handler captures only the poster, not the service, and copies the notice into the posted
    // call, because the reference it receives need not outlive the callback. The handles are
    // collected so that SocketRemoveHandles can detach them together.
    _socketHandles += _socket->ReceivedError().Add([post](const gameserver::SocketError& error) {
        post([error](AuthenticationSystem& self) { self.HandleSocketReceivedError(error); });
    });
    _socketHandles += _socket->Closed().Add([post](const std::string& reason) {
        post([reason](AuthenticationSystem& self) { self.HandleSocketClosed(reason); });
    });
    _socketHandles += _socket->ReceivedStreamState().Add([post](
                                                             const gameserver::StreamState& state) {
        post([state](AuthenticationSystem& self) { self.HandleSocketReceivedStreamState(state); });
    });

    // Raised last, when client, session, socket, account and handlers are all in place for
    // listeners to use.
    if (services::EventBus* bus = Bus())
        bus->Invoke(AfterLoginEvent{_client, _session, _socket, _account}, &Key());
}

void AuthenticationSystem::SocketRemoveHandles() {
    _socketHandles.RemoveAll();
}

tasks::Task<void> AuthenticationSystem::UserEnterOnlineStatusRpc() {
    // The local copy keeps the socket alive during the wait, even if a logout clears the member
    // meanwhile.
    std::shared_ptr<ISocket> socket = _socket;
    if (!socket)
        throw SocketException("The socket is not connected");
    std::optional<std::string> refusal;
    try {
        co_await gameserver::rpc::Send(*socket, rpcs::UserEnterOnlineStatus);
    } catch (const ApiResponseException& e) {
        refusal = e.what();
    }
    if (refusal)
        ErrorResponse(*refusal);
}

// ---------------------------------------------------------------------------------------------
// Socket notices (handed to the main thread)

void AuthenticationSystem::HandleSocketReceivedError(const gameserver::SocketError& error) {
    // Goes the same way as login errors, so the player sees a popover for it too.
    log::Error(logtexts::SocketError + error.Message);
    ErrorResponse(error.Message);
}

void AuthenticationSystem::HandleSocketClosed(const std::string&) {}

void AuthenticationSystem::HandleSocketReceivedStreamState(const gameserver::StreamState& state) {
    log::Info(logtexts::SocketStreamState, state.Stream.Mode, state.Stream.Subject,
              state.Stream.Subcontext, state.Stream.Label, state.State);
}

// ---------------------------------------------------------------------------------------------
// Error report

void AuthenticationSystem::ErrorResponse(std::string errorMessage) {
    // On the main thread the report is finished when this returns. From other threads it is posted
    // and happens later, so the text is moved into the closure and does not depend on the caller.
    if (MainThread().IsMainThread()) {
        RaiseErrorReport(errorMessage);
        return;
    }
    PostToMain([message = std::move(errorMessage)](AuthenticationSystem& self) {
        self.RaiseErrorReport(message);
    });
}

void AuthenticationSystem::RaiseErrorReport(const std::string& errorMessage) {
    log::Error(logtexts::LoginErrorReport + errorMessage);
    // Without a bus the log line above is all that remains of the error. With one, LoginErrorEvent
    // goes out first and the popover request follows.
    services::EventBus* bus = Bus();
    if (!bus)
        return;
    bus->Invoke(LoginErrorEvent{json::Text(errorMessage)}, &Key());
    bus->Invoke(SimplePopoverEvent{json::Text(errorMessage)});
}

// ---------------------------------------------------------------------------------------------
// Session upkeep

void AuthenticationSystem::Reauthenticate() {
    ReauthenticateAsync().Forget();
}

// Works in two stages: restore or renew the session, then connect the existing socket with it.
// Failures are caught in both stages, so a caller that does not wait, such as Reauthenticate,
// loses no error. The socket object stays the same, so the handlers attached at login remain in
// use.
tasks::Task<void> AuthenticationSystem::ReauthenticateAsync() {
    // The steps below read and replace members that are otherwise handled on the main thread, and
    // the caller may be on another one.
    co_await tasks::SwitchToMainThread();
    log::Info(logtexts::Reauthenticate);

    std::optional<std::string> failure;
    try {
        const std::string storedAuthToken = SessionTokens::AuthToken();
        const std::string storedRefreshToken = SessionTokens::RefreshToken();
        // The stored auth token is tested only for presence. The session is rebuilt from the auth
        // token of the current session and the stored refresh token.
        if (storedAuthToken.empty())
            throw std::invalid_argument(InvalidTokenMessage);
        if (!_session)
            throw std::logic_error("There is no session to restore");
        _session = gameserver::Session::Restore(_session->AuthToken(), storedRefreshToken);
        if (_session->IsExpired()) {
            // An expired session is renewed with the refresh token when the server accepts it.
            bool renewed = false;
            if (_client) {
                std::optional<std::string> refused;
                try {
                    std::shared_ptr<ISession> renewedSession =
                        co_await _client->SessionRefreshAsync(_session, GetDefaultAppVars());
                    // Replaced only after the refresh succeeded. A refused refresh leaves the
                    // expired session in place and leads to the expiry message below.
                    _session = renewedSession;
                    SessionTokens::Store(_session->AuthToken(), _session->RefreshToken());
                    renewed = true;
                } catch (const ApiResponseException& e) {
                    refused = e.what();
                } catch (const TransportException& e) {
                    refused = e.what();
                }
                // Refusals and transport errors end here as a warning. Other exceptions skip the
                // expiry message and are reported by the outer handler with their own text.
                if (refused)
                    log::Warning("ReauthenticateAsync: the session could not be renewed: {}",
                                 *refused);
            }
            if (!renewed)
                ErrorResponse(ExpiredTokenMessage);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure)
        ErrorResponse(*failure);

    // Taken after the first stage, so a renewed session is the one used. The connection is tried
    // whatever that stage gave, and a failure here is only logged, without a popover.
    std::shared_ptr<ISocket> socket = _socket;
    std::shared_ptr<ISession> session = _session;
    std::optional<std::string> connectFailure;
    try {
        if (!socket)
            throw SocketException("There is no socket to connect");
        if (!session)
            throw std::logic_error("There is no session to connect with");
        co_await socket->ConnectAsync(session, false, SocketTimeoutSeconds, LanguageTag);
    } catch (const std::exception& e) {
        connectFailure = e.what();
    }
    if (connectFailure)
        log::Error(logtexts::ReauthenticateConnectFailed + *connectFailure);
}

void AuthenticationSystem::HandleReconnectEvent() {
    if (!device::IsInternetReachable()) {
        ErrorResponse(NoInternetMessage);
        return;
    }
    // A second request during a running reconnect is dropped, not queued, so two logouts cannot
    // overlap.
    if (_reconnecting) {
        log::Info("AuthenticationSystem: a reconnect is already under way");
        return;
    }
    ReconnectAsync().Forget();
}

tasks::Task<void> AuthenticationSystem::ReconnectAsync() {
    _reconnecting = true;
    // Try holds the failure back until the flag is cleared; otherwise one failed attempt would
    // block every later reconnect. The login screen is opened only if the logout went through, and
    // the failure is passed on at the end.
    tasks::Outcome<void> reconnect = co_await tasks::Try([this] { return Logout(); });
    if (reconnect)
        reconnect = co_await tasks::Try(AutoLoginAsync());
    _reconnecting = false;
    reconnect.Rethrow();
}

tasks::Task<void> AuthenticationSystem::AutoLoginAsync() {
    // The player is signed out and every per-login service is gone: back to the login screen,
    // the way the settings screen's logout goes, so that the player can sign in again.
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    std::shared_ptr<ScreenData> loginScreen = LoginScreenData();
    if (!ui || !loginScreen) {
        log::Warning("AuthenticationSystem: no screen manager or login screen to return to");
        co_return;
    }
    // The screens of the login that ended go: the login screen is the player's only screen
    // (the loading overlay stays until it fades).
    std::vector<std::shared_ptr<IUIScreen>> previous;
    // The screens are copied out before the login screen opens, because opening changes the
    // history. With Lobby, Shop and the loading overlay in it, the copy holds Lobby and Shop.
    for (const ScreenActivation& entry : ui->History())
        if (entry.Screen && !std::dynamic_pointer_cast<ILoadingService>(entry.Screen))
            previous.push_back(entry.Screen);
    tasks::Task<std::shared_ptr<IUIScreen>> opening =
        ui->OpenScreenAsync(loginScreen, true, LoadingType::Splash, false);
    std::shared_ptr<IUIScreen> opened = co_await opening;
    for (const auto& screen : previous) {
        // The login screen may itself be one of the earlier screens, and others may have been
        // destroyed while it was opening. Neither may be closed here.
        if (screen == opened || ObjectExtensions::IsNullOrDestroyed(screen))
            continue;
        // Only a screen still in the history is closed, since closing one may have removed others.
        // The loop is left straight after CloseSelf, which may change the very list being walked.
        for (const ScreenActivation& entry : ui->History()) {
            if (entry.Screen == screen) {
                screen->CloseSelf();
                break;
            }
        }
    }
}

std::shared_ptr<ScreenData> AuthenticationSystem::LoginScreenData() const {
    // A screen set through SetLoginScreenData wins. Otherwise the loaded scenes are searched, and
    // the first bootstrapper that has a first screen decides; without an engine or such a
    // bootstrapper the result is null.
    if (_loginScreenData)
        return _loginScreenData;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine)
        return nullptr;
    for (const auto& scene : engine->scenes().loadedScenes()) {
        for (const auto& root : scene->GetRootGameObjects()) {
            if (auto bootstrapper = root->GetComponentInChildren<BootstrapperSystem>())
                if (bootstrapper->_firstScreenData)
                    return bootstrapper->_firstScreenData;
        }
    }
    return nullptr;
}

tasks::Task<void> AuthenticationSystem::Logout() {
    if (std::shared_ptr<ISocket> socket = _socket) {
        // Detached before closing, so that the player's own logout does not come back as a socket
        // error.
        SocketRemoveHandles();
        // A socket that is already down cannot clear the presence; the logout goes on anyway.
        std::optional<std::string> failure;
        try {
            if (socket->IsConnected())
                co_await socket->UpdateStatusAsync(std::nullopt);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure)
            log::Warning("AuthenticationSystem: clearing the presence failed: {}", *failure);
        // Emptied for the second step, or a presence failure would be logged again as a failed
        // close.
        failure.reset();
        try {
            co_await socket->CloseAsync();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (failure)
            log::Warning("AuthenticationSystem: closing the socket failed: {}", *failure);
    }
    // Reached even when clearing the presence or closing failed, and also when there was no
    // socket. The event follows the resets, so its listeners already find the player logged out.
    _session.reset();
    _socket.reset();
    if (services::EventBus* bus = Bus())
        bus->Invoke(AfterLogoutEvent{}, &Key());
}

tasks::Task<void> AuthenticationSystem::CheckSocketStatus() {
    // The call serves as a probe and its count is dropped: if the connection turns out to be
    // broken, it starts the reauthentication itself.
    co_await UsersOnlineStatusCountRpc();
}

tasks::Task<std::string> AuthenticationSystem::UsersOnlineStatusCountRpc() {
    std::shared_ptr<ISocket> socket = _socket;
    bool reconnect = false;
    std::optional<std::string> failure;
    // The kind of failure decides what follows. A refusal shows that the server still answers, so
    // it is only logged; a transport error or a cancelled call suggests a dead connection and
    // triggers Reauthenticate. The std::exception handler stays last, as it would otherwise also
    // catch types derived from it.
    try {
        if (!socket)
            throw std::logic_error("There is no socket");
        gameserver::ApiRpc rpc =
            co_await gameserver::rpc::Send(*socket, rpcs::GetUsersCountOnlineStatus);
        co_return rpc.Payload.value_or(std::string());
    } catch (const ApiResponseException& e) {
        failure = e.what();
    } catch (const TransportException&) {
        reconnect = true;
    } catch (const tasks::OperationCanceledException&) {
        reconnect = true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (reconnect) {
        log::Warning("SOCKET EXCEPTION TRY RECONNECTION");
        Reauthenticate();
    } else if (failure) {
        log::Error(logtexts::ServerVersionFailed + *failure);
    }
    // An empty text stands for failure, and an answer without a payload gives the same, so callers
    // cannot tell the two apart.
    co_return std::string();
}

tasks::Task<std::string> AuthenticationSystem::SaveErrorLogsAsync(std::string errorLog) {
    std::optional<std::string> failure;
    try {
        if (!_client || !_session)
            throw std::logic_error("There is no session");
        ErrorLogPayload payload;
        payload.LogDescription = json::Text(std::move(errorLog));
        gameserver::ApiRpc rpc =
            co_await gameserver::rpc::Send(*_client, _session, rpcs::SaveErrorLogs, payload);
        if (!rpc.Payload) {
            log::Warning("rpc is null");
            co_return std::string();
        }
        // The parsed result is not kept. If Read throws, the handlers below turn that into an
        // empty result, so the raw payload is returned only after Read has completed.
        gameserver::rpc::Read(rpcs::SaveErrorLogs, rpc);
        co_return *rpc.Payload;
    } catch (const ApiResponseException& e) {
        failure =
            std::string("AuthenticationSystem: saving the error log was refused: ") + e.what();
    } catch (const std::exception& e) {
        failure = std::string("AuthenticationSystem: saving the error log failed: ") + e.what();
    }
    // Failures stay in the log and raise no popover, so a failing error report does not itself
    // produce an error for the player.
    log::Warning(*failure);
    co_return std::string();
}

tasks::Task<bool> AuthenticationSystem::CheckClientVersionAsync() {
    std::optional<gameserver::ApiRpc> rpc;
    std::optional<std::string> failure;
    try {
        if (!_client || !_session)
            throw std::logic_error("There is no session");
        rpc = co_await gameserver::rpc::Send(*_client, _session, rpcs::GetServerVersion);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Failing to get an answer is reported to the player and counts as no match. The checks
    // further down return false without a report.
    if (failure) {
        ErrorResponse(*failure);
        co_return false;
    }
    if (!rpc->Payload)
        co_return false;
    // JSON null holds no record; text that is not JSON fails the call.
    if (json::FromJson<nlohmann::json>(*rpc->Payload).is_null())
        co_return false;
    const auto answer = gameserver::rpc::Read(rpcs::GetServerVersion, *rpc);
    if (!answer.Success)
        co_return false;

    // Only the first two parts count, and they are compared as text: "1.4.2" matches "1.4.9",
    // while "1.4" matches neither "1.5" nor "1.04". A bare "2" matches nothing, not even another
    // "2".
    const std::vector<std::string> client = text::Split(device::ApplicationVersion(), '.');
    const std::vector<std::string> server = text::Split(answer.Response.Str(), '.');
    if (client[0] != server[0])
        co_return false;
    // A version without a minor part cannot be matched.
    if (client.size() < 2 || server.size() < 2)
        co_return false;
    co_return client[1] == server[1];
}

tasks::Task<std::string> AuthenticationSystem::LinkWallet(std::string address) {
    std::optional<std::string> refusal;
    gameserver::ApiRpc rpc;
    // Only a refusal by the server is handled. A missing session or a broken connection reaches
    // the caller as an exception.
    try {
        if (!_client || !_session)
            throw std::logic_error("There is no session");
        AuthenticationServicePayload payload;
        payload.address = json::Text(std::move(address));
        rpc = co_await gameserver::rpc::Send(*_client, _session, rpcs::LinkAccountAddress, payload);
    } catch (const ApiResponseException& e) {
        refusal = e.what();
    }
    if (refusal) {
        ErrorResponse(*refusal);
        // A refusal and an answer without a payload return the same two quote characters, an empty
        // JSON string; only the refusal is also reported.
        co_return std::string(kNoAnswerPlaceholder);
    }
    if (!rpc.Payload)
        co_return std::string(kNoAnswerPlaceholder);
    // The payload is wrapped as a JSON string even if it is JSON itself: ok becomes "ok", and
    // {"a":1} becomes "{\"a\":1}". A caller has to decode once to get the payload back.
    co_return QuoteJson(*rpc.Payload);
}

}  // namespace gorvane
