#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Codes of the match-state messages of a joined match (sent as numbers).
GORVANE_JSON_ENUM(OpCode, None = 0, BeginMatch = 1, BeginRound = 2, ActionInput = 3,
                  ActionOutput = 4, NewRound = 5, EndMatch = 6, Cheat = 7, PlayerIsDone = 8,
                  Quit = 9, Reconnect = 10, PlayerDisconnected = 11, Ping = 12, LoadingSetup = 13,
                  LoadingReady = 14, Debug = 15, LoadingRequest = 16)

}  // namespace gorvane
