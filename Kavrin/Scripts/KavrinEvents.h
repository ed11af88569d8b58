#pragma once
// Bus events the wallet client raises about its sign-ins. The login screen hears them; none is
// locked. The credential texts are never logged.
#include "Platform/Json/Types.h"

namespace gorvane {

// The wallet client started loading wallet credentials.
struct KavrinLoadCredentialsEvent {};

// The wallet client holds wallet credentials: their JSON (members as in KavrinCredentials),
// which the login screen sends to the game server unchanged.
struct KavrinLoginEvent {
    json::Text Credentials{};
};

// The wallet client holds Carv credentials: the JSON of CarvCredentials or of a
// CustomAuthCredentials with authType 1. The login screen signs in with it as a Carv user.
struct CarvLoginEvent {
    json::Text Credentials{};
};

// The credentials handed to the wallet client have no access token.
struct KavrinErrorEvent {};

// The wallet client started loading Carv credentials.
struct CarvLoginLoadCredentialsEvent {};

}  // namespace gorvane
