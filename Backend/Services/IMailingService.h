#pragma once
// The player's mail: mails live on the game server as the player's "PlayerMail" objects and are
// announced by notifications that carry the mail's id. One instance per login.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/Mail.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMailingService {
public:
    virtual ~IMailingService() = default;

    // Reads one page of the player's mail into the kept list (`latest` starts from the first
    // page again) and gives the mails of that page. A failed listing fails the call.
    virtual tasks::Task<std::vector<Mail>> FetchUserMails(bool latest) = 0;
    // Claims (accept) or declines one mail on the server; the wallet is read again after a
    // successful claim.
    virtual tasks::Task<void> ReadEmailAsync(std::string mailId, bool acceptMailContent) = 0;
    // Ends the instance: its listeners and locator entry.
    virtual void Dispose() = 0;
};

}  // namespace gorvane
