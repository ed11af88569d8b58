/*
 * Builds server options from a key and libsodium's minimum password-hashing limits, which keep
 * hashing quick and small in tests; other options keep their defaults.
 */
#include "testing/GameServer/TestServerOptions.h"

#include <sodium.h>

#include <utility>

namespace gorvane::gameserver::embedded {

ServerOptions TestServerOptions(std::string serverKey) {
    ServerOptions options;
    options.ServerKey = std::move(serverKey);
    options.PasswordOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    options.PasswordMemLimit = crypto_pwhash_MEMLIMIT_MIN;
    return options;
}

}  // namespace gorvane::gameserver::embedded
