#pragma once
// The wallet service client: one scene object, kept across scene loads and reached through
// Instance(). It holds its settings, the signed-in session (wallet and Carv credentials, the
// wrapped payment key), the data last loaded from the backend and the default headers every
// backend request carries. Sign-in outcomes go out as bus events (KavrinEvents.h), loaded data
// through five static callbacks. Everything runs on the main thread; tokens are never logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kavrin/Plugins/BrowserTab.h"
#include "Kavrin/Scripts/KavrinLogger.h"
#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Kavrin/Scripts/WebRequestHandler.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Http/Http.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::ui {
class Label;
}

namespace gorvane::kavrin {

GORVANE_JSON_ENUM(Environment, EDITOR = 0, PRODUCTION = 1);
GORVANE_JSON_ENUM(LoginBehavior, SLIDEOUT = 0, POPUP = 1);
GORVANE_JSON_ENUM(BackgroundFilter, BLUR = 0, DARKEN = 1, None = 2);

// Subscribes a listener to the game's logout event on a bus. The wallet client does not know
// the game's event types; the composition root names the event (HearLogoutAs<E>).
using LogoutSubscriber =
    std::function<services::Subscription(services::EventBus&, std::function<void()>)>;

template <class LogoutEventT>
LogoutSubscriber HearLogoutAs() {
    return [](services::EventBus& bus, std::function<void()> listener) {
        return bus.Connect<LogoutEventT>(
            [listener = std::move(listener)](const LogoutEventT&) { listener(); });
    };
}

// Editor mock source: the five answers the backend would give, as JSON texts.
class MockApiDataFactory : public engine::Component {
public:
    std::string CredentialsJsonFile;
    std::string UserJsonFile;
    std::string WalletsJsonFile;
    std::string BalancesJsonFile;
    std::string NftsJsonFile;

    static std::shared_ptr<MockApiDataFactory> Instance();

    const std::string& GetMockCredentials() const { return CredentialsJsonFile; }
    const std::string& GetMockUser() const { return UserJsonFile; }
    const std::string& GetMockWallets() const { return WalletsJsonFile; }
    const std::string& GetMockBalances() const { return BalancesJsonFile; }
    const std::string& GetMockNfts() const { return NftsJsonFile; }

protected:
    void Awake() override;
};

// An app-scope service: its logout listener goes with it when its object is destroyed.
class KavrinManager : public engine::Component, public services::ScopedService<KavrinManager> {
public:
    static constexpr const char* LOCAL_STORAGE_CREDENTIALS = "kavrin_credentials";
    static constexpr const char* LOCAL_STORAGE_STATE = "kavrin_state";
    // Sent as "kavrin-source": the kind of client.
    static constexpr const char* SourceToken = "gorvane-desktop";

    KavrinManager();

    // ---- settings (set before Initialize) ----
    Environment _environment = Environment::PRODUCTION;
    LoginBehavior _loginMode = LoginBehavior::SLIDEOUT;
    bool _enableLogging = true;
    BackgroundFilter _backgroundFilter = BackgroundFilter::DARKEN;
    std::string _kavrinApiUrl = "https://api.kavrin.example";
    std::string _clientId;
    std::string _redirectUrl;
    std::string _scheme = "kavrin";
    std::string _apiKey;
    std::shared_ptr<ui::Label> _debugText;
    // The deployment's identity provider (serves the OpenID configuration and the token
    // endpoint) and the audience of the wallet sign-in, the PIN pages and the slide-out page.
    std::string DOMAIN = "https://auth.kavrin.example";
    std::string AUDIENCE = "https://auth.kavrin.example";
    std::string PIN_CODE_URL = "https://pin.kavrin.example";
    std::string IFRAME_URL = "https://wallet.kavrin.example";
    // Accept plain http for a loopback host (the local stand-in of the service); off in a
    // deployment.
    bool _allowLoopbackHttp = false;
    // The Carv sign-in (configuration of the deployment; never logged or stored). The client
    // secret is supplied at deployment; without it the Carv code exchange is refused.
    std::string _carvClientId;
    std::string _carvClientSecret;
    std::string _carvAuthorizeUrl = "https://auth.carv.example/auth/authorize";
    std::string _carvTokenUrl = "https://oauth.carv.example/oauth2/token";
    std::string _carvRedirectUri = "http://127.0.0.1:8080/carv/auth/callback";
    // Where sign-in and PIN pages open; none: they cannot open (logged).
    std::shared_ptr<BrowserTab> _browserTab;

    // ---- the one manager and the callbacks ----
    static std::shared_ptr<KavrinManager> Instance();
    static services::Action<std::shared_ptr<User>> onUserLoaded;
    static services::Action<> onUserLogout;
    static services::Action<json::List<Wallet>> onUserWalletsLoaded;
    static services::Action<json::List<Balance>> onUserBalancesLoaded;
    static services::Action<json::List<Nft>> onUserNftsLoaded;
    // How the manager hears the game's logout event (none: it does not listen).
    static void SetLogoutSubscriber(LogoutSubscriber subscriber);

    // ---- loaded data ----
    std::shared_ptr<User> User;
    json::List<Wallet> Wallets = json::List<Wallet>::Empty();
    json::List<Balance> Balances = json::List<Balance>::Empty();
    json::List<Nft> Nfts = json::List<Nft>::Empty();
    json::BigInteger TotalBalance;

    LoginBehavior LoginMode() const { return _loginMode; }
    Environment GetEnvironment() const { return _environment; }
    // Wallet credentials held with a valid access token. Throws for a malformed token.
    bool IsAuthenticated() const;
    const http::Headers& Headers() const { return _headers; }
    const std::shared_ptr<Credentials>& CurrentCredentials() const { return _credentials; }
    const std::shared_ptr<CarvCredentials>& CurrentCarvCredentials() const {
        return _credentialsCarv;
    }
    const json::Text& WrappedDek() const { return _wrappedDek; }
    bool ForceRefreshCache() const { return _forceRefreshCache; }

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

    // ---- payments and NFT transfer (each fails its task after logging) ----
    tasks::Task<std::string> GetWrappedDek();
    // None in EDITOR. Drops the wrapped key.
    tasks::Task<std::shared_ptr<ChargeResponse>> CreateCharge(
        ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
        std::shared_ptr<CallSmartContractProps> callSmartContractProps);
    // None in EDITOR. Fails with PayError (and its on-ramp link) for missing funds.
    tasks::Task<std::shared_ptr<PayResponse>> PayCharge(std::string transactionId);
    // None in EDITOR. The estimate with its route read into formatted batches; fails with
    // RouteEstimateError (and its on-ramp link) for missing funds.
    tasks::Task<std::shared_ptr<PayRouteEstimate>> GetRouteEstimation(std::string transactionId);
    // The lines a route batch shows, one per transfer, swap or bridge; its type is that of the
    // last action that added a line (TRANSFER when none did). Throws std::runtime_error for an
    // action without its amounts or tokens.
    static FormattedBatch FormatBatch(const std::string& title,
                                      const json::List<RouteAction>& actions);
    // Drops the wrapped key however it ends.
    tasks::Task<std::shared_ptr<TransferNftResponse>> TransferNft(NftDataParams data);

    // ---- configuration, headers, session ----
    void ValidateConfiguration() const;
    void SetupAuthHeader();
    void ClearUserData();
    void HandleLogoutEvent();

    // ---- token expiry and refresh ----
    tasks::Task<void> CheckJwtExpiration();
    tasks::Task<void> RefreshToken();
    void RefreshUserAuthentication(std::shared_ptr<Credentials> credentials);
    void RefreshUserAuthenticationCarv(std::shared_ptr<CarvCredentials> credentials);

    // ---- data ----
    void FetchAllData();
    tasks::Task<std::shared_ptr<kavrin::User>> FetchUserInfo();
    tasks::Task<json::List<Wallet>> FetchUserWallets();
    tasks::Task<json::List<Balance>> FetchUserBalances();
    // None on failure.
    tasks::Task<std::optional<json::List<Nft>>> FetchUserNfts();
    std::shared_ptr<kavrin::User> LoadUser(std::string_view json);
    json::List<Wallet> LoadWallets(std::string_view json);
    json::List<Balance> LoadBalances(std::string_view json);
    json::List<Nft> LoadNfts(std::string_view json);

    // ---- amounts ----
    // The amount in whole units with `decimals` implied decimals, exactly, trailing zeros of
    // the fraction removed. Throws std::invalid_argument for a bad hex text or negative decimals.
    static std::string HexToNumber(std::string_view hex, int decimals);
    static json::BigInteger ParseHexToBigInteger(std::string_view hex);
    static int HexCharToInt(char c);

    // The HTTP client the manager's requests go through (made on first use).
    const HttpClientPtr& Http();

protected:
    void OnDestroy() override;

private:
    // The default headers for `url`; throws when the address would carry them in the clear.
    HeaderMap AuthorizedHeaders(const std::string& url) const;
    // POSTs `jsonData` to the backend's `path` with the default headers (refused for an address
    // that would carry them in the clear).
    tasks::Task<WebRequestResponse> PostAuthorized(std::string path, std::string jsonData);
    // The answer body of an authorised GET of `path` (after the expiry check), or the mock text
    // in EDITOR. Throws std::runtime_error with the transport's error.
    tasks::Task<std::string> FetchBody(std::string path);
    // FetchBody, then `load`; a failure is logged behind `errorPrefix` and passed on.
    template <class R>
    tasks::Task<R> FetchAndLoad(std::string path, R (KavrinManager::*load)(std::string_view),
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
    std::shared_ptr<Credentials> _credentials;
    std::shared_ptr<CarvCredentials> _credentialsCarv;
    json::Text _wrappedDek;
    std::int64_t _wrappedDekExpiration = 0;
    http::Headers _headers;
    bool _forceRefreshCache = true;
    KavrinLogger _logger;
    HttpClientPtr _http;
};

}  // namespace gorvane::kavrin
