#pragma once
// --wallet-stand-in: the wallet service's loopback stand-in, and a wallet client pointed at it,
// so that the wallet paths run headless. The first run on a device is given a stand-in session in
// the secure store, which the client then restores as it would a real one.
#include <memory>

namespace gorvane::server::wallet {
class WalletStandIn;
}

namespace gorvane::app {

class WalletStandInRun {
public:
    WalletStandInRun();
    ~WalletStandInRun();
    // In the running world, after boot: starts the stand-in and the wallet client.
    void Start();

private:
    std::unique_ptr<server::wallet::WalletStandIn> _standIn;
};

}  // namespace gorvane::app
