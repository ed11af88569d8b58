/*
 * Starts a local wallet service and a KavrinManager whose addresses all point at it. The order in
 * Start matters: the service must be up before its base URL is handed out, and the session must be
 * stored before Initialize, which restores it. This object owns the service, so it has to live as
 * long as the client needs it.
 */
#include "app/WalletStandInRun.h"

#include "Backend/Events/SessionEvents.h"
#include "Developers/Wallet/TestKavrinManager.h"
#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/SecureStore.h"
#include "Server/Wallet/WalletStandIn.h"

namespace gorvane::app {

// Defined here because the header only declares WalletStandIn, and destroying the unique_ptr needs
// the full type.
WalletStandInRun::WalletStandInRun() = default;
WalletStandInRun::~WalletStandInRun() = default;

void WalletStandInRun::Start() {
    _standIn = std::make_unique<server::wallet::WalletStandIn>();
    _standIn->Start();
    log::Info("Wallet stand-in listening on {}", _standIn->BaseUrl());

    auto store = prefs::SecureStore::Instance();
    // A session that is already stored is kept; a new one is issued for 3600 seconds.
    if (store->GetString(kavrin::KavrinManager::LOCAL_STORAGE_CREDENTIALS).empty()) {
        store->SetString(kavrin::KavrinManager::LOCAL_STORAGE_CREDENTIALS,
                         _standIn->IssueCredentialsJson(std::chrono::seconds(3600)));
    }

    kavrin::KavrinManager::SetLogoutSubscriber(kavrin::HearLogoutAs<LogoutEvent>());
    auto manager =
        engine::GameObject::Create("KavrinManager")->AddComponent<kavrin::KavrinManager>();
    manager->_loginMode = kavrin::LoginBehavior::POPUP;
    manager->_kavrinApiUrl = _standIn->BaseUrl();
    manager->DOMAIN = _standIn->BaseUrl();
    manager->AUDIENCE = _standIn->BaseUrl();
    manager->_allowLoopbackHttp = true;
    manager->_apiKey = _standIn->options().apiKey;
    manager->_clientId = _standIn->options().clientId;
    // A failed start is logged and goes no further, so the test bench below is still created.
    try {
        manager->Initialize();
    } catch (const std::exception& error) {
        log::Error("Wallet stand-in: the wallet client did not start: {}", error.what());
    }
    // The developer's wallet bench, kept across loads like the client it drives.
    developers::CreateWalletTestBench()->gameObject()->DontDestroyOnLoad();
}

}  // namespace gorvane::app
