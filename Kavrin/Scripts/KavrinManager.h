#pragma once
// The wallet service client: one scene object, kept across scene loads and reached through
// Instance(). It runs the start, the sign-in and sign-out, the redirect entry points and the PIN
// pages, and composes the parts that do the rest: its settings (KavrinSettings), the signed-in
// session and its requests (KavrinSession), the data last loaded from the backend with its five
// static callbacks (KavrinAccountData) and the payments (KavrinPayments). Sign-in outcomes go
// out as bus events (KavrinEvents.h). Everything runs on the main thread; tokens are never
// logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kavrin/Scripts/KavrinAccountData.h"
#include "Kavrin/Scripts/KavrinLogger.h"
#include "Kavrin/Scripts/KavrinPayments.h"
#include "Kavrin/Scripts/KavrinSession.h"
#include "Kavrin/Scripts/KavrinSettings.h"
#include "Kavrin/Scripts/MockApiDataFactory.h"
#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Kavrin/Scripts/WebRequestHandler.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Http/Http.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::kavrin {

// Subscribes a listener to the game's logout event on a bus. The wallet client does not know
// the game's event types; the composition root names the event (HearLogoutAs<E>).
using LogoutSubscriber =
    std::function<services::Connection(services::EventBus&, std::function<void()>)>;

template <class LogoutEventT>
LogoutSubscriber HearLogoutAs() {
    return [](services::EventBus& bus, std::function<void()> listener) {
        return bus.Connect<LogoutEventT>(
            [listener = std::move(listener)](const LogoutEventT&) { listener(); });
    };
}

// An app-scope service: its logout listener goes with it when its object is destroyed. Its
// settings and loaded data are public parts of it; its session and payments are members.
class KavrinManager : public engine::Component,
                      public services::ScopedService<KavrinManager>,
                      public KavrinSettings,
                      public KavrinAccountData {
public:
    static constexpr const char* LOCAL_STORAGE_CREDENTIALS = "kavrin_credentials";
    static constexpr const char* LOCAL_STORAGE_STATE = "kavrin_state";

    KavrinManager();

    // ---- the one manager (the loaded data's callbacks are KavrinAccountData's) ----
    static std::shared_ptr<KavrinManager> Instance();
    // How the manager hears the game's logout event (none: it does not listen).
    static void SetLogoutSubscriber(LogoutSubscriber subscriber);

    // Wallet credentials held with a valid access token. Throws for a malformed token.
    bool IsAuthenticated() const { return _session.IsAuthenticated(); }
    const http::Headers& Headers() const { return _session.Headers(); }
    const std::shared_ptr<Credentials>& CurrentCredentials() const {
        return _session.CurrentCredentials();
    }
    const std::shared_ptr<CarvCredentials>& CurrentCarvCredentials() const {
        return _session.CurrentCarvCredentials();
    }
    const json::Text& WrappedDek() const { return _session._wrappedDek; }

    // ---- start ----
    // Checks the configuration (throws), hears the logout event, becomes Instance() and
    // restores a stored session; a second manager warns and destroys itself.
    void Initialize();
    void Setup();
    void TryLoadTokenFromLocalStorage();
    // There is no slide-out page on this platform.
    void TryLoadTokenFromSlideout() {}
    // Accepts new wallet credentials: sets the header, stores them (POPUP), starts the fetches
    // and raises KavrinLoginEvent.
    void LoadCredentials(std::shared_ptr<Credentials> credentials);
    // Accepts Carv credentials and raises CarvLoginEvent; nothing is stored.
    void LoadCredentialsCarv(std::shared_ptr<CarvCredentials> credentials);

    // ---- sign-in and sign-out ----
    void Login();
    void LoginCarv();
    void OpenPopupWindow();
    void OpenPopupWindowCarv();
    void ToggleSlideout() {}
    tasks::Task<void> FetchOpenIdConfiguration();
    void Logout();
    // There is no web-authentication session on this platform.
    static void OpenWebAuthenticationSessionWithRedirectURL(const std::string&) {}
    static void OpenCarvWebAuthenticationSessionWithRedirectURL(const std::string&) {}

    // ---- redirect entry points (called by name with the redirect's full address) ----
    void CALLBACK_PopupLoginSuccess(const std::string& callbackUrl);
    void CALLBACK_PopupCarvLoginSuccess(const std::string& callbackUrl);
    void CALLBACK_PopupLoginError(const std::string& callbackUrl);
    void CALLBACK_CredentialFromSlideout(const std::string& credentialsJson);
    void CALLBACK_Logout();
    // The result of a PIN page; taken only while this client's PIN page is open.
    void CALLBACK_SetPinCodeShare(const std::string& share);

    // ---- PIN pages ----
    void AddPinCode();
    void OpenPinCode(const std::string& target);
    bool CheckIfPinCodeExists() const;
    bool PinPagePending() const { return _pinPagePending; }

    // ---- payments and NFT transfer: KavrinPayments's, run while the manager lives ----
    tasks::Task<std::string> GetWrappedDek();
    tasks::Task<std::shared_ptr<ChargeResponse>> CreateCharge(
        ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
        std::shared_ptr<CallSmartContractProps> callSmartContractProps);
    tasks::Task<std::shared_ptr<PayResponse>> PayCharge(std::string transactionId);
    tasks::Task<std::shared_ptr<PayRouteEstimate>> GetRouteEstimation(std::string transactionId);
    tasks::Task<std::shared_ptr<TransferNftResponse>> TransferNft(NftDataParams data);

    // ---- session ----
    void ClearUserData();
    void HandleLogoutEvent();

    // ---- token expiry and refresh ----
    tasks::Task<void> CheckJwtExpiration();
    void RefreshUserAuthentication(std::shared_ptr<Credentials> credentials) {
        _session.RefreshUserAuthentication(std::move(credentials));
    }

    // ---- data ----
    void FetchAllData();
    tasks::Task<std::shared_ptr<kavrin::User>> FetchUserInfo();
    tasks::Task<json::List<Wallet>> FetchUserWallets();
    tasks::Task<json::List<Balance>> FetchUserBalances();
    // None on failure.
    tasks::Task<std::optional<json::List<Nft>>> FetchUserNfts();

    // The HTTP client the manager's requests go through (made on first use).
    const HttpClientPtr& Http() { return _session.Http(); }

protected:
    void OnDestroy() override;

private:
    // The session's FetchBody, then `load`; a failure is logged behind `errorPrefix` and passed
    // on.
    template <class R>
    tasks::Task<R> FetchAndLoad(std::string path, R (KavrinAccountData::*load)(std::string_view),
                                std::string errorPrefix);
    // One of the mock factory's texts; throws when there is no factory.
    static const std::string& ReadMock(std::string MockApiDataFactory::*text);
    enum class Exchange { Carv, Wallet };
    // The checks every sign-in redirect passes; its code and state when they pass.
    std::optional<std::pair<std::string, std::string>> AcceptRedirect(
        const std::string& callbackUrl);
    // A PIN result carried in a redirect; true when the redirect was one.
    bool TakePinResult(const std::string& callbackUrl);
    tasks::Task<void> ExchangeWalletCode(std::string code, std::string state);
    tasks::Task<void> ExchangeCarvCode(std::string code);
    tasks::Task<void> OpenPopupWindowAsync();
    tasks::Task<void> OpenPopupWindowCarvAsync();
    tasks::Task<void> LogoutAsync(std::string idToken);
    // Opens a page in the browser tab; the address is not logged (it can carry a token).
    void OpenPage(const std::string& url);
    std::shared_ptr<KavrinManager> Self();
    // Opens the sign-in the login mode asks for.
    void StartSignIn(void (KavrinManager::*openPopup)());
    bool _pinPagePending = false;
    std::shared_ptr<OpenIdConfiguration> _openIdConfig;
    KavrinLogger _logger;
    KavrinSession _session;
    KavrinPayments _payments;
};

}  // namespace gorvane::kavrin
