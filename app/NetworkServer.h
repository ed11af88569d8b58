#pragma once
// --server: the client talks to a running game server (gorvane-server) over the network instead
// of the embedded in-process one. The endpoint is the Local host type of the server settings
// (scheme "http", the local host and the port of the data file); an address "HOST:PORT" (or
// "PORT") replaces that host and port.
#include <string>

namespace gorvane::app {

// Selects the Local host type and makes the network transport the default of every login.
// "local" keeps the settings' host and port. False (and `error`) for a malformed address.
bool UseNetworkServer(const std::string& address, std::string& error);
// Whether UseNetworkServer chose the network in the running world.
bool UsesNetworkServer();

}  // namespace gorvane::app
