#pragma once
// The client's one connection to the game server: sign-in, the session, the
// realtime socket and the account of the current login, and the session-wide
// calls that keep it alive.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GameServer/Fwd.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAuthenticationService {
public:
    // Session variables sent with a sign-up, in order.
    using Variables = std::vector<std::pair<std::string, std::string>>;

    virtual ~IAuthenticationService() = default;

    // Guest login: device authentication, creating the account if needed.
    virtual tasks::Task<void> LoginWithDeviceIdAsync(std::string deviceId, std::string userName) = 0;
    // Custom-token login with `token` as the custom id.
    virtual tasks::Task<void> LoginWithKavrinAsync(std::string token, std::string userName) = 0;
    // Custom-token login with the Carv prefix put before `token`.
    virtual tasks::Task<void> LoginWithCarvLoginAsync(std::string token, std::string userName) = 0;
    // E-mail login of an existing account.
    virtual tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string email, std::string password) = 0;
    // E-mail sign-up: "success" or the failure message; does not log in.
    virtual tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string email, std::string password,
                                                                       std::string username,
                                                                       Variables extraVars) = 0;
    virtual tasks::Task<void> Logout() = 0;

    virtual std::shared_ptr<gameserver::ISession> FetchUserSession() const = 0;
    virtual std::shared_ptr<gameserver::IClient> FetchUserClient() const = 0;
    virtual std::shared_ptr<gameserver::ISocket> FetchUserSocket() const = 0;
    virtual std::shared_ptr<gameserver::Account> FetchApiAccount() const = 0;
    // A connected socket, a live session and internet reachability.
    virtual bool IsLoggedIn() const = 0;

    // Starts re-authenticating the existing socket without waiting.
    virtual void Reauthenticate() = 0;
    // Builds the game-server client when there is none or the settings changed.
    virtual void EnsureClientAssigned() = 0;
    // The steps after an authentication: socket, account, tokens, the login event.
    virtual tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession> session,
                                                     std::string email) = 0;
    virtual tasks::Task<std::string> LinkWallet(std::string address) = 0;
    // A socket round trip; a dead socket starts the re-authentication.
    virtual tasks::Task<void> CheckSocketStatus() = 0;
    virtual tasks::Task<std::string> SaveErrorLogsAsync(std::string errorLog) = 0;
    virtual tasks::Task<bool> CheckClientVersionAsync() = 0;
    // The number of players online as decimal text; empty on failure.
    virtual tasks::Task<std::string> UsersOnlineStatusCountRpc() = 0;
};

}  // namespace gorvane
