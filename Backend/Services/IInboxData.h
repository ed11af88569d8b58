#pragma once
// What reaches the player: mails, notifications and change logs.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <memory>
#include <string>

#include "Backend/Dbos/ChangeLogDbo.h"
#include "Backend/Payloads/ChangeLogPayload.h"
#include "Backend/Payloads/MailPayload.h"
#include "Backend/Responses/ChangeLogResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IInboxData : public UserDataViews {
public:
    virtual ~IInboxData() = default;

    // "retrieveMailRpc": takes or declines a mail; on success refreshes the wallet.
    virtual tasks::Task<UserResponse> ReadEmail(MailPayload payload) = 0;
    // Deletes one notification on the server.
    virtual tasks::Task<void> RemoveNotification(gameserver::Notification notification) = 0;
    // "changeLogRpc"; none when the call failed.
    virtual tasks::Task<std::shared_ptr<ChangeLogResponse>> ChangeLogAsync(
        ChangeLogPayload payload) = 0;
    // The change log of one version ("ChangeLogCollection" of the system user).
    virtual tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) = 0;
};

}  // namespace gorvane
