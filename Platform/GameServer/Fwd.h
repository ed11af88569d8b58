#pragma once
// Forward declarations of the game-server client's types, for interfaces that
// only pass them on.

namespace gorvane::gameserver {
class IClient;
class ISession;
class ISocket;
struct Account;
struct Match;
struct MatchmakerMatched;
struct Notification;
}  // namespace gorvane::gameserver
