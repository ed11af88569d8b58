#pragma once
// The front end's fault commands: they put the embedded game server and the device into the
// faults the client must survive, so scripts can walk the failure paths (docs/FRONTEND.md).
//
//   fault                          the faults in force
//   fault unreachable on|off       every request and socket connect fails; on closes the sockets
//   fault hang-connect on|off      socket connects get no answer (the connect timeout fires)
//   fault delay <frames>           the server's answers and pushes arrive that many frames late
//   fault drop-socket              the server closes the signed-in player's sockets
//   fault pings on|off             the battles' keep-alive pings stop or resume
//   fault opponent-disconnect      the computer opponent of every running battle disconnects
//   fault internet on|off          the device's internet reachability
//   fault clock-advance <seconds>  the server's clock jumps ahead (sessions expire, ...)
//   fault clear                    every fault off, the server's clock back to the real time
#include <string>
#include <vector>

#include "Platform/UI/HeadlessDriver.h"

namespace gorvane::app {

// `words` is the whole command, "fault" first.
ui::HeadlessResult RunFaultCommand(const std::vector<std::string>& words);

}  // namespace gorvane::app
