#pragma once
// The service of one joined match: decodes the match-state messages into bus events, sends the
// player's actions and the loading handshake, answers the server's keep-alive pings and quits.
// It computes nothing about the battle.
#include <cstdint>
#include <memory>
#include <string>

#include "Backend/Payloads/ActionInputPayload.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMatchService {
public:
    virtual ~IMatchService() = default;

    // Checks the connection, then sends the player's action input (op 3). A failed send is
    // reported; the task still completes.
    virtual tasks::Task<void> SendInputAsync(ActionInputPayload payload) = 0;
    // Tells the server the player is done loading (op 8); `from` only names the caller.
    virtual tasks::Task<void> SendInputPlayerIsDone(std::string from) = 0;
    // Quits the match (op 9), then raises ForceEndMatchEvent.
    virtual tasks::Task<void> QuitMatch() = 0;
    // One keep-alive round: up to three pings 10 s apart; quits when none is answered.
    virtual tasks::Task<void> PingMatch() = 0;
    // The joined match (id, own presence, presences).
    virtual std::shared_ptr<gameserver::Match> FetchMatch() const = 0;
    // The index of the screens' placement arrays: 2 in every match.
    virtual std::int32_t FetchBattleMode() const = 0;
    // Asks the server to send the loading set-up again (op 16).
    virtual tasks::Task<void> SendRequestToReceiveNewLoadMessage() = 0;
    // Ends the service: socket handlers, event locks, listeners, the locator entry.
    virtual void Dispose() = 0;
};

}  // namespace gorvane
