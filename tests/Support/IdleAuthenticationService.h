/*
 * Answers authentication calls at once and keeps no state. Operations return tasks that are
 * already finished, so code awaiting them has nothing to wait for; text results are empty strings.
 * It reports being logged in while its session, client, socket and account are null.
 */
#pragma once
#include <memory>
#include <string>

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::testing {

// An authentication service that is signed in and does nothing: tests derive
// from it and override what they watch.
class IdleAuthenticationService : public IAuthenticationService {
public:
    // The arguments are dropped and no login can fail here; a test of a failing login overrides
    // the method with a task that fails.
    tasks::Task<void> LoginWithDeviceIdAsync(std::string, std::string) override { return Done(); }
    tasks::Task<void> LoginWithKavrinAsync(std::string, std::string) override { return Done(); }
    tasks::Task<void> LoginWithCarvLoginAsync(std::string, std::string) override { return Done(); }
    tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string, std::string) override {
        return Done();
    }
    tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string, std::string,
                                                               std::string, Variables) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<void> Logout() override { return Done(); }
    // Null even though IsLoggedIn answers true, so code that goes on to use the session needs a
    // derived class that supplies one. The same holds for the three getters below.
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return nullptr; }
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return nullptr; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return nullptr; }
    std::shared_ptr<gameserver::Account> FetchApiAccount() const override { return nullptr; }
    // A constant: it stays true after Logout as well.
    bool IsLoggedIn() const override { return true; }
    void Reauthenticate() override {}
    void EnsureClientAssigned() override {}
    tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession>,
                                             std::string) override {
        return Done();
    }
    tasks::Task<std::string> LinkWallet(std::string) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<void> CheckSocketStatus() override { return Done(); }
    tasks::Task<std::string> SaveErrorLogsAsync(std::string) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<bool> CheckClientVersionAsync() override { return tasks::FromResult(true); }
    tasks::Task<std::string> UsersOnlineStatusCountRpc() override {
        return tasks::FromResult(std::string());
    }

protected:
    // Protected, so that derived doubles can end their own overrides with it.
    static tasks::Task<void> Done() { return tasks::CompletedTask(); }
};

}  // namespace gorvane::testing
