#pragma once
// A realtime channel that can carry match data as records (an in-process server): a socket on
// such a channel sends its match-data requests and takes match-data notices without making
// envelope text, so the bodies need no base64 or JSON. Every other envelope, and the answers to
// these requests, still go as text.
#include <functional>
#include <string>
#include <vector>

#include "Platform/GameServer/Records.h"

namespace gorvane::gameserver {

class IMatchRecordChannel {
public:
    virtual ~IMatchRecordChannel() = default;

    // Match-data notices go to `receiver` (on the receive thread, in order with the channel's
    // other traffic) instead of the `received` callback. Set once, before the first connect.
    virtual void SetMatchStateReceiver(std::function<void(const MatchState&)> receiver) = 0;

    // Sends a match-data request: envelope `cid`, the message and its addressees. Its answer
    // comes as envelope text. Main thread; ignored when the channel is not open.
    virtual void SendMatchState(const std::string& cid, const MatchState& state,
                                const std::vector<UserPresence>& to) = 0;
};

}  // namespace gorvane::gameserver
