#pragma once
// The mail service (IMailingService): one instance per login, created by the delivery of
// AfterLoginEvent and disposed on AfterLogoutEvent.
//
// At creation it reads the first page of the player's "PlayerMail" objects and keeps it. When
// the player accepts a notification that names a mail (NotificationAcceptedEvent with a mail
// id), it claims that mail through the player data service ("retrieveMailRpc", which reads the
// wallet again on success). The announcing notification is deleted only once the claim has
// succeeded: after a refused or failed claim it stays on the server, so the inbox lists it
// again and the player can retry. Notifications without a mail id are the notification
// service's to delete.
//
// It lives for the login: the logout (or a re-authentication) ends it.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IMailingService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;
struct NotificationAcceptedEvent;
class IInboxData;

class MailingSystem : public IMailingService,
                      public services::ScopedService<MailingSystem>,
                      public std::enable_shared_from_this<MailingSystem> {
public:
    static constexpr const char* PlayerMailCollectionName = "PlayerMail";
    // Mails asked for per page of the listing.
    static constexpr int PageLimit = 100;

    // A new instance for the login; the login's service table registers it under
    // IMailingService.
    static std::shared_ptr<IMailingService> Provide(std::shared_ptr<gameserver::IClient> client,
                                                    std::shared_ptr<gameserver::ISession> session,
                                                    std::shared_ptr<gameserver::ISocket> socket,
                                                    std::shared_ptr<gameserver::Account> account);
    using ScopedService::RegisterAs;

    MailingSystem(std::shared_ptr<gameserver::IClient> client,
                  std::shared_ptr<gameserver::ISession> session);
    MailingSystem(const MailingSystem&) = delete;
    MailingSystem& operator=(const MailingSystem&) = delete;

    tasks::Task<std::vector<Mail>> FetchUserMails(bool latest) override;
    tasks::Task<void> ReadEmailAsync(std::string mailId, bool acceptMailContent) override;
    // Ends the login's service: its listeners and locator slot (if it still holds it). Runs
    // once; the end of the login calls it too.
    void Dispose() override { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    // The mail objects read so far, in listing order, and the listing's cursor.
    const std::vector<gameserver::StorageObject>& UserMails() const { return _userMails; }
    const std::string& UserMailCursor() const { return _userMailCursor; }

private:
    void Initialize();
    void HandleNotificationBaseEvent(const NotificationAcceptedEvent& e);
    // Claims or declines the mail; true when the server took the answer.
    tasks::Task<bool> AnswerMailAsync(std::string mailId, bool accept);
    // Claims the mail of an accepted notification and deletes the notification once it worked.
    tasks::Task<void> ClaimNotifiedMailAsync(std::string notificationId, std::string mailId);
    tasks::Task<void> FetchFirstPageAsync();

    std::shared_ptr<IInboxData> _userDatabaseService;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::string _userMailCursor;
    std::vector<gameserver::StorageObject> _userMails;
};

}  // namespace gorvane
