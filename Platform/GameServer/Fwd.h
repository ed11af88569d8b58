#pragma once
// Forward declarations of the game-server client's types, for code that only
// holds them (events, records) without including the client.
namespace gorvane::gameserver {
class IClient;
class ISession;
class ISocket;
struct Account;
struct Match;
struct MatchmakerMatched;
struct Notification;
struct User;
struct UserPresence;
}  // namespace gorvane::gameserver
