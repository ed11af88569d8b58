#pragma once
// Embedded-server options for tests: the lowest password-hashing cost.
#include <string>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"

namespace gorvane::gameserver::embedded {

ServerOptions TestServerOptions(std::string serverKey = "testkey");

}  // namespace gorvane::gameserver::embedded
