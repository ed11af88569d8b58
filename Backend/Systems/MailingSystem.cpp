/*
 * Lists the player's stored mail and claims single mails through the player data service.
 * FetchUserMails reads one page per call, going on from the kept cursor or starting over, and
 * keeps the raw objects. A claim begins in ReadEmailAsync or with an accepted notification that
 * names a mail, and both ways meet in AnswerMailAsync. The notification is deleted only after its
 * claim has succeeded.
 */
#include "Backend/Systems/MailingSystem.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Payloads/MailPayload.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Services/IInboxData.h"
#include "Backend/Services/INotificationService.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

namespace {

std::string EventText(const NotificationAcceptedEvent& e) {
    // The replace handler substitutes invalid UTF-8, where the default would throw, so writing the
    // log line cannot break the event handling on a malformed id.
    return nlohmann::json{
        {"Id", e.Id.Str()}, {"Type", static_cast<std::int32_t>(e.Type)}, {"MailId", e.MailId.Str()}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<IMailingService> MailingSystem::Provide(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::shared_ptr<gameserver::ISocket>, std::shared_ptr<gameserver::Account>) {
    // The socket and the account are accepted but left unnamed, because mailing works with the
    // client and the session alone.
    auto system = std::make_shared<MailingSystem>(std::move(client), std::move(session));
    system->Initialize();
    return system;
}

MailingSystem::MailingSystem(std::shared_ptr<gameserver::IClient> client,
                             std::shared_ptr<gameserver::ISession> session)
    : _client(std::move(client)), _session(std::move(session)) {}

void MailingSystem::Initialize() {
    _userDatabaseService = services::GetService<IInboxData>();
    // Without a bus there is neither a listener nor a first listing, but the methods can still be
    // called directly.
    if (!Bus())
        return;
    EndWith<LoginScope>();
    Listen<NotificationAcceptedEvent>(&MailingSystem::HandleNotificationBaseEvent);
    FetchFirstPageAsync().Forget();
}

// ---- listing ------------------------------------------------------------------------------

tasks::Task<void> MailingSystem::FetchFirstPageAsync() {
    // Run for its effect on the kept list and cursor; the returned mails are dropped. Nobody
    // awaits this task, so errors, including a missing session, end here as a warning.
    try {
        tasks::Task<std::vector<Mail>> fetch = FetchUserMails(true);
        co_await fetch;
    } catch (const std::exception& e) {
        log::Warning("MailingSystem: the player's mail could not be listed: {}", e.what());
    }
}

tasks::Task<std::vector<Mail>> MailingSystem::FetchUserMails(bool latest) {
    if (!_client || !_session)
        throw std::runtime_error("There is no game-server session");
    // Works on a copy, so a failed request leaves the kept cursor in place and the same page can
    // be asked for again. With "c1" kept, latest asks for the first page and otherwise the page at
    // "c1" follows.
    std::string cursor = _userMailCursor;
    if (latest)
        cursor.clear();
    auto listing = _client->ListStorageObjectsAsync(_session, PlayerMailCollectionName,
                                                    std::string(), PageLimit, cursor);
    gameserver::StorageObjectList page = co_await listing;
    // The kept list changes only once the page has arrived.
    if (latest)
        _userMails.clear();
    _userMailCursor = page.Cursor;
    std::vector<Mail> mails;
    for (auto& object : page.Objects) {
        // One unreadable mail does not cost the page. It is missing from the result, yet its raw
        // object is kept, so the kept list can be longer than what was returned.
        try {
            mails.push_back(json::FromJson<Mail>(object.Value));
        } catch (const std::exception& e) {
            log::Warning("MailingSystem: mail {} does not read: {}", object.Key, e.what());
        }
        // Moved last, since both the reading and the warning above use the object.
        _userMails.push_back(std::move(object));
    }
    co_return mails;
}

// ---- claims -------------------------------------------------------------------------------

void MailingSystem::HandleNotificationBaseEvent(const NotificationAcceptedEvent& e) {
    log::Info("HandleNotificationBaseEvent " + EventText(e));
    // A notification without a mail has nothing to claim.
    if (e.MailId.Str().empty())
        return;
    // The coroutine takes both ids by value, so it does not depend on the event outliving this
    // call.
    ClaimNotifiedMailAsync(e.Id.Str(), e.MailId.Str()).Forget();
}

tasks::Task<void> MailingSystem::ReadEmailAsync(std::string mailId, bool acceptMailContent) {
    tasks::Task<bool> answer = AnswerMailAsync(std::move(mailId), acceptMailContent);
    // The outcome is dropped: a caller learns that the attempt has ended, and a failure shows only
    // in the log.
    co_await answer;
}

tasks::Task<bool> MailingSystem::AnswerMailAsync(std::string mailId, bool accept) {
    // Looked up again: the player data service may have been replaced since the login.
    _userDatabaseService = services::GetService<IInboxData>();
    // The local pointer keeps this service alive across the wait, even if another claim replaces
    // the member meanwhile.
    std::shared_ptr<IInboxData> userDatabase = _userDatabaseService;
    if (!userDatabase) {
        log::Warning("MailingSystem: no player data service to claim mail {}", mailId);
        co_return false;
    }
    MailPayload payload;
    // Copied and not moved, because the warnings below still name the mail.
    payload.Id = json::Text(mailId);
    payload.Accept = accept;
    UserResponse answer;
    try {
        tasks::Task<UserResponse> read = userDatabase->ReadEmail(std::move(payload));
        answer = co_await read;
    } catch (const std::exception& e) {
        log::Warning("MailingSystem: the claim of mail {} failed: {}", mailId, e.what());
        co_return false;
    }
    if (!answer.success)
        log::Warning("MailingSystem: mail {} was not claimed: {}", mailId, answer.response.Str());
    co_return answer.success;
}

tasks::Task<void> MailingSystem::ClaimNotifiedMailAsync(std::string notificationId,
                                                        std::string mailId) {
    tasks::Task<bool> claim = AnswerMailAsync(std::move(mailId), true);
    const bool claimed = co_await claim;
    // A failed or refused claim leaves the notification in place.
    if (!claimed)
        co_return;
    if (auto notifications = services::GetService<INotificationService>())
        notifications->DeleteNotification(std::move(notificationId), true);
}

}  // namespace gorvane
