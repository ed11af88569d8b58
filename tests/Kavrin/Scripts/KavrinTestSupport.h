#pragma once
// A world with the wallet service's stand-in on loopback and a wallet manager pointed at it.
#include <memory>
#include <string>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Engine/GameObject.h"
#include "Server/Wallet/WalletStandIn.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::kavrin::testing {

// The game's logout event as these tests raise it.
struct TestLogoutEvent {};

class KavrinWorldTest : public gorvane::testing::LoopbackWorldTest {
protected:
    KavrinWorldTest() {
        standIn.Start();
        KavrinManager::SetLogoutSubscriber(HearLogoutAs<TestLogoutEvent>());
    }
    ~KavrinWorldTest() override {
        KavrinManager::SetLogoutSubscriber({});
        KavrinManager::onUserLoaded().RemoveAll();
        KavrinManager::onUserWalletsLoaded().RemoveAll();
        KavrinManager::onUserBalancesLoaded().RemoveAll();
        KavrinManager::onUserNftsLoaded().RemoveAll();
        KavrinManager::onUserLogout().RemoveAll();
    }

    // A manager in its own object, configured for the stand-in, not yet initialised.
    std::shared_ptr<KavrinManager> MakeManager(LoginBehavior mode = LoginBehavior::POPUP) {
        auto object = engine::GameObject::Create("KavrinManager");
        auto manager = object->AddComponent<KavrinManager>();
        manager->_loginMode = mode;
        manager->_kavrinApiUrl = standIn.BaseUrl();
        manager->DOMAIN = standIn.BaseUrl();
        manager->AUDIENCE = standIn.BaseUrl();
        manager->_allowLoopbackHttp = true;
        manager->_apiKey = standIn.options().apiKey;
        manager->_clientId = standIn.options().clientId;
        return manager;
    }

    // Counts the five callbacks while the test runs.
    struct Announced {
        int user = 0, wallets = 0, balances = 0, nfts = 0, logout = 0;
        bool All() const { return user > 0 && wallets > 0 && balances > 0 && nfts > 0; }
    };
    Announced& Listen() {
        listening +=
            KavrinManager::onUserLoaded().Add([this](std::shared_ptr<User>) { ++announced.user; });
        listening += KavrinManager::onUserWalletsLoaded().Add(
            [this](json::List<Wallet>) { ++announced.wallets; });
        listening += KavrinManager::onUserBalancesLoaded().Add(
            [this](json::List<Balance>) { ++announced.balances; });
        listening +=
            KavrinManager::onUserNftsLoaded().Add([this](json::List<Nft>) { ++announced.nfts; });
        listening += KavrinManager::onUserLogout().Add([this] { ++announced.logout; });
        return announced;
    }

    Announced announced;
    services::ListenerSet listening;  // on the wallet client's callbacks, while the test runs
    server::wallet::WalletStandIn standIn;
};

}  // namespace gorvane::kavrin::testing
