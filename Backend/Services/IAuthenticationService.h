#pragma once
// The client's one connection to the game server: sign-in, the session, the realtime socket and
// the account of the current login, and the session-wide calls that keep it alive.
//
// Every operation is called on the main thread. The task-returning ones complete when their work
// ends; their failures reach the caller as the task's failure. A refused sign-in is not a
// failure: it is reported (LoginErrorEvent and SimplePopoverEvent) and the call completes
// without a session, so callers decide by IsLoggedIn().
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GameServer/Fwd.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAuthenticationService {
public:
    // Session variables a sign-up adds behind the default ones, in order.
    using Variables = std::vector<std::pair<std::string, std::string>>;

    virtual ~IAuthenticationService() = default;

    // Guest login: device authentication, creating the account if needed.
    virtual tasks::Task<void> LoginWithDeviceIdAsync(std::string deviceId,
                                                     std::string userName) = 0;
    // Custom-token login with `token` as the custom id; `userName` is not used.
    virtual tasks::Task<void> LoginWithKavrinAsync(std::string token, std::string userName) = 0;
    // Custom-token login with "carv|" put before `token`; `userName` is not used.
    virtual tasks::Task<void> LoginWithCarvLoginAsync(std::string token, std::string userName) = 0;
    // E-mail login of an existing account. Fails (without a report) when the server cannot be
    // reached; a refusal is reported.
    virtual tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string email,
                                                             std::string password) = 0;
    // E-mail sign-up: "success" or the failure message; does not log in. Fails before anything
    // is sent when `extraVars` repeats a variable name.
    virtual tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string email,
                                                                       std::string password,
                                                                       std::string username,
                                                                       Variables extraVars) = 0;
    // Clears the presence, closes the socket, forgets the session and raises AfterLogoutEvent.
    virtual tasks::Task<void> Logout() = 0;

    virtual std::shared_ptr<gameserver::ISession> FetchUserSession() const = 0;
    virtual std::shared_ptr<gameserver::IClient> FetchUserClient() const = 0;
    virtual std::shared_ptr<gameserver::ISocket> FetchUserSocket() const = 0;
    // The account fetched right after the last login (not refreshed, kept after logout).
    virtual std::shared_ptr<gameserver::Account> FetchApiAccount() const = 0;
    // A connected socket, a live session and internet reachability.
    virtual bool IsLoggedIn() const = 0;

    // Starts re-authenticating the existing socket from the stored tokens without waiting.
    virtual void Reauthenticate() = 0;
    // Builds the game-server client when there is none or the server settings changed.
    virtual void EnsureClientAssigned() = 0;
    // The steps after an authentication: socket, account, tokens, the login event, presence.
    // `email` is not used.
    virtual tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession> session,
                                                     std::string email) = 0;
    // Links a wallet address to the account; the answer as a JSON text value.
    virtual tasks::Task<std::string> LinkWallet(std::string address) = 0;
    // A socket round trip; a dead socket starts the re-authentication.
    virtual tasks::Task<void> CheckSocketStatus() = 0;
    // Uploads an error message for the developers. Failures are only logged; callers need not
    // wait for it.
    virtual tasks::Task<std::string> SaveErrorLogsAsync(std::string errorLog) = 0;
    // Whether the server's major and minor version equal the application's.
    virtual tasks::Task<bool> CheckClientVersionAsync() = 0;
    // The number of players online as decimal text; empty on failure.
    virtual tasks::Task<std::string> UsersOnlineStatusCountRpc() = 0;
};

}  // namespace gorvane
