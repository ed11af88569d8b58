/*
 * Runs the wallet client from start to sign-out and forwards data and payment calls to its session
 * and payments parts. Initialize records the first live manager, and Setup then loads mock
 * credentials or restores stored ones. A popup sign-in stores a random state and opens a page; the
 * redirect returns through a callback, is checked against that state, and its code is exchanged
 * for credentials. LoadCredentials and LoadCredentialsCarv hand these to the session and raise the
 * bus events. The sign-in coroutines hold a Self() pointer across their waits.
 */
#include "Kavrin/Scripts/KavrinManager.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "Kavrin/Scripts/KavrinEvents.h"
#include "Kavrin/Scripts/KavrinUtils.h"
#include "Kavrin/Scripts/Records/CustomAuthCredentials.h"
#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Http/Http.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/SecureStore.h"

namespace gorvane::kavrin {

namespace {

// How the running world's manager hears a sign-out (set by the app before it makes one).
struct LogoutSubscriberSlot {
    // Empty until SetLogoutSubscriber runs. Initialize reads it once, so a manager already started
    // does not pick up a subscriber set later.
    LogoutSubscriber subscriber;
};

// Changes ASCII letters only and ignores the locale: "DEK" and "Dek" both become "dek", and other
// bytes pass unchanged.
std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

// ---- creation and start ------------------------------------------------------

KavrinManager::KavrinManager()
    : KavrinAccountData(_logger),
      _logger(_enableLogging, _debugText),
      _session(*this, _logger),
      _payments(*this, _session, _logger) {}

// The recorded pointer can outlive the engine object, so a destroyed manager reads as none and the
// next one can take its place in Initialize.
std::shared_ptr<KavrinManager> KavrinManager::Instance() {
    auto instance = context::RecordedInstance<KavrinManager>();
    return engine::IsNullOrDestroyed(instance) ? nullptr : instance;
}

void KavrinManager::SetLogoutSubscriber(LogoutSubscriber subscriber) {
    // The slot belongs to the running world, so this must be called while that world runs and
    // before the manager's Initialize. A second call replaces the first subscriber.
    context::WorldContext::Running().GetOrEmplace<LogoutSubscriberSlot>().subscriber =
        std::move(subscriber);
}

void KavrinManager::OnDestroy() {
    // Disposing first makes the logout listener, which checks IsDisposed, do nothing while the
    // session shuts down.
    Dispose();
    _session.Shutdown();
}

void KavrinManager::Initialize() {
    // Takes the logging settings as they stand now; the constructor read them when the object was
    // made. Assigning to the member keeps the same logger object in place, so references to it
    // stay valid.
    _logger = KavrinLogger(_enableLogging, _debugText);
    // Throws for a bad configuration before the listener is connected or the instance recorded, so
    // such a manager does not become Instance().
    ValidateConfiguration();
    EndWith<services::AppScope>();
    auto* logout = context::WorldContext::Running().Find<LogoutSubscriberSlot>();
    if (services::EventBus* bus = Bus(); bus && logout && logout->subscriber) {
        // A weak pointer, so that the listener held by the bus does not keep the manager alive.
        std::weak_ptr<KavrinManager> weak =
            std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this());
        Keep(logout->subscriber(*bus, [weak] {
            if (auto self = weak.lock(); self && !self->IsDisposed()) {
                self->HandleLogoutEvent();
            }
        }));
    }
    if (!Instance()) {
        context::RecordInstance(
            std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this()));
        gameObject()->DontDestroyOnLoad();
        // Comes last because it can raise sign-in events before it returns, and a listener must
        // already find this manager through Instance().
        Setup();
        return;
    }
    _logger.LogWarning("Two KavrinManager instances were found, removing this one.");
    // The second manager has connected a logout listener above. Dispose makes that listener inert
    // without waiting for the object's destruction.
    Dispose();
    engine::GameObject::Destroy(gameObject());
}

void KavrinManager::Setup() {
    // The header is prepared before any branch below can load credentials and start requests.
    _session.SetupAuthHeader();
    if (_environment == Environment::EDITOR) {
        // The editor environment uses the mock credentials and does not look for stored ones. With
        // no mock factory in the scene the manager stays signed out, without an error.
        if (auto mock = MockApiDataFactory::Instance()) {
            LoadCredentials(KavrinSession::ReadCredentials(mock->GetMockCredentials()));
        }
        return;
    }
    // Both named modes return, so the error after the switch is reached only by another value.
    switch (_loginMode) {
        case LoginBehavior::SLIDEOUT:
            TryLoadTokenFromSlideout();
            return;
        case LoginBehavior::POPUP:
            TryLoadTokenFromLocalStorage();
            return;
    }
    _logger.LogError(fmt::format("LoginMode: {} not implemented", json::EnumName(_loginMode)));
}

void KavrinManager::TryLoadTokenFromLocalStorage() {
    if (_loginMode != LoginBehavior::POPUP) {
        return;
    }
    const std::string stored = prefs::SecureStore::Instance()->GetString(LOCAL_STORAGE_CREDENTIALS);
    if (stored.empty()) {
        return;
    }
    std::shared_ptr<Credentials> credentials;
    try {
        credentials = KavrinSession::ReadCredentials(stored);
    } catch (const json::JsonError&) {
        // A damaged stored value reads as none: the player signs in again.
        _logger.LogWarning("Stored credentials could not be read; signing in again.");
        return;
    }
    if (credentials) {
        // Takes the same path as a fresh sign-in: the restored credentials are stored again, the
        // fetches start and KavrinLoginEvent goes out.
        LoadCredentials(std::move(credentials));
    }
}

void KavrinManager::LoadCredentials(std::shared_ptr<Credentials> credentials) {
    // A wallet session already held wins over newly arrived credentials, so a late second answer
    // neither replaces it nor raises events.
    if (!credentials || IsAuthenticated()) {
        return;
    }
    Raise(KavrinLoadCredentialsEvent{});
    if (credentials->access_token.IsNullOrEmpty()) {
        Raise(KavrinErrorEvent{});
        _logger.LogError("Error loading credentials");
        return;
    }
    RefreshUserAuthentication(credentials);
    _logger.Log("User authenticated.");
    if (_loginMode == LoginBehavior::POPUP) {
        // Writes what the session now holds, not the argument. This must follow
        // RefreshUserAuthentication, since CurrentCredentials() can be null before it.
        prefs::SecureStore::Instance()->SetString(LOCAL_STORAGE_CREDENTIALS,
                                                  WriteJson(*CurrentCredentials()));
    }
    // The fetches are started but not awaited. The login event can go out before their answers
    // arrive, so its listeners must not count on User or the wallets being filled.
    FetchAllData();
    Raise(KavrinLoginEvent{json::Text(WriteJson(*CurrentCredentials()))});
}

// ---- sign-in and sign-out --------------------------------------------------------

std::shared_ptr<KavrinManager> KavrinManager::Self() {
    // A coroutine keeps this strong pointer in its frame so that the manager's memory survives the
    // wait. It does not stop the engine from destroying the object, hence the separate IsDestroyed
    // checks.
    return std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this());
}

// Both failures, no browser tab and a launch that throws, end in an error line and are not passed
// on to the caller.
void KavrinManager::OpenPage(const std::string& url) {
    if (!_browserTab) {
        _logger.LogError("No browser is available to open the page.");
        return;
    }
    try {
        _browserTab->LaunchUrl(url);
    } catch (const std::exception& failure) {
        _logger.LogError(std::string("The page could not be opened: ") + failure.what());
    }
}

namespace {

// The six token fields of the wallet credentials, in a record of the same members.
template <class T>
T CopyTokens(const Credentials& credentials) {
    // T must have these six members by name. A field added to Credentials does not reach the
    // events built from this copy until it is also copied here.
    T tokens;
    tokens.access_token = credentials.access_token;
    tokens.refresh_token = credentials.refresh_token;
    tokens.id_token = credentials.id_token;
    tokens.scope = credentials.scope;
    tokens.expires_in = credentials.expires_in;
    tokens.token_type = credentials.token_type;
    return tokens;
}

}  // namespace

// The member pointer lets the wallet and Carv sign-ins share one choice of mode; it is called for
// POPUP only.
void KavrinManager::StartSignIn(void (KavrinManager::*openPopup)()) {
    switch (_loginMode) {
        case LoginBehavior::SLIDEOUT:
            ToggleSlideout();
            return;
        case LoginBehavior::POPUP:
            (this->*openPopup)();
            return;
    }
    _logger.LogError(fmt::format("LoginMode: {} not implemented", json::EnumName(_loginMode)));
}

void KavrinManager::Login() {
    if (!IsAuthenticated()) {
        StartSignIn(&KavrinManager::OpenPopupWindow);
        return;
    }
    // With a session held no page opens. The event is raised again from the current tokens, so the
    // listener can repeat the game sign-in without new fetches.
    _logger.LogWarning("Trying to login again.");
    Raise(KavrinLoginEvent{
        json::Text(json::ToJson(CopyTokens<KavrinCredentials>(*CurrentCredentials())))});
}

void KavrinManager::LoginCarv() {
    if (!IsAuthenticated()) {
        StartSignIn(&KavrinManager::OpenPopupWindowCarv);
        return;
    }
    _logger.LogWarning("Trying to login again.");
    // A held wallet session also answers a Carv sign-in, with its tokens wrapped in a record that
    // names the authentication type. LoadCredentialsCarv raises the same event with bare
    // CarvCredentials JSON, so listeners have to handle both forms.
    CustomAuthCredentials custom;
    custom.authType = CustomAuthCredentials::CarvAuthType;
    custom.carvCredentials = CopyTokens<CarvCredentials>(*CurrentCredentials());
    Raise(CarvLoginEvent{json::Text(json::ToJson(custom))});
}

void KavrinManager::OpenPopupWindow() {
    // The caller does not wait: the page opens only once the configuration is there, and a failure
    // shows in the log alone.
    OpenPopupWindowAsync().Forget();
}

void KavrinManager::OpenPopupWindowCarv() {
    OpenPopupWindowCarvAsync().Forget();
}

tasks::Task<void> KavrinManager::OpenPopupWindowAsync() {
    auto self = Self();
    if (_loginMode != LoginBehavior::POPUP || IsAuthenticated()) {
        co_return;
    }
    tasks::Task<void> fetch = FetchOpenIdConfiguration();
    co_await fetch;
    // Checked again after the wait, because a failed fetch leaves the configuration null instead
    // of throwing and the object may have been destroyed meanwhile.
    if (!_openIdConfig || IsDestroyed()) {
        co_return;
    }
    const std::string state = KavrinUtils::SecureRandomString(24, true);
    // Stored before the page opens, because the redirect is matched against it. Both sign-ins use
    // this one key, so starting another sign-in invalidates the redirect of an earlier page.
    prefs::SecureStore::Instance()->SetString(LOCAL_STORAGE_STATE, state);
    _redirectUrl = _scheme + "://auth";
    // The "%20" parts are encoded spaces between scopes; offline_access is the OpenID Connect
    // scope that asks for a refresh token.
    OpenPage(_openIdConfig->authorization_endpoint.Str() + "?response_type=code&client_id=" +
             _clientId + "&state=" + state + "&audience=" + AUDIENCE +
             "&scope=openid%20profile%20email%20offline_access&redirect_uri=" + _redirectUrl);
}

tasks::Task<void> KavrinManager::OpenPopupWindowCarvAsync() {
    auto self = Self();
    if (_loginMode != LoginBehavior::POPUP || IsAuthenticated()) {
        co_return;
    }
    tasks::Task<void> fetch = FetchOpenIdConfiguration();
    co_await fetch;
    // The Carv page address comes from the settings, not from the fetched configuration, so a
    // failed fetch does not stop this sign-in.
    if (IsDestroyed()) {
        co_return;
    }
    const std::string state = KavrinUtils::SecureRandomString(24, true);
    prefs::SecureStore::Instance()->SetString(LOCAL_STORAGE_STATE, state);
    _redirectUrl = _carvRedirectUri;
    OpenPage(_carvAuthorizeUrl + "?response_type=code&client_id=" + _carvClientId +
             "&redirect_uri=" + _carvRedirectUri + "&scope=email_basic_read&state=" + state);
}

tasks::Task<void> KavrinManager::FetchOpenIdConfiguration() {
    auto self = Self();
    // One successful fetch serves the manager for its lifetime. A failure leaves the pointer null,
    // so the next call tries again and callers must test the pointer.
    if (_openIdConfig) {
        co_return;
    }
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::Get(Http(), DOMAIN + "/.well-known/openid-configuration", nullptr);
    const WebRequestResponse response = co_await send;
    if (!response.IsSuccess()) {
        _logger.LogError("Error fetching OpenIdConfiguration: " + response.Error().Str());
        co_return;
    }
    try {
        _openIdConfig = json::FromJson<std::shared_ptr<OpenIdConfiguration>>(response.Data().Str());
    } catch (const json::JsonError& failure) {
        _logger.LogError(std::string("Error fetching OpenIdConfiguration: ") + failure.what());
    }
}

// Returns true even for a PIN result it refuses, so that the callbacks do not go on to read that
// redirect as a sign-in.
bool KavrinManager::TakePinResult(const std::string& callbackUrl) {
    const std::size_t at = callbackUrl.find("data=");
    if (at == std::string::npos) {
        return false;
    }
    PinCodeFormatResponse result;
    try {
        result = json::FromJson<PinCodeFormatResponse>(
            http::PercentDecode(std::string_view(callbackUrl).substr(at + 5)));
    } catch (const json::JsonError&) {
        return false;
    }
    // A readable document of another kind is not a PIN result; false lets the caller try the
    // address as a sign-in.
    if (!result.data || ToLower(result.data->code.Str()) != "dek") {
        return false;
    }
    if (!_pinPagePending) {
        _logger.LogError("A PIN result arrived while no PIN page was open; it was ignored.");
        return true;
    }
    // Cleared as the result is taken, so a repeated result is refused until a PIN page is opened
    // again.
    _pinPagePending = false;
    _session._wrappedDek = result.data->share;
    return true;
}

std::optional<std::pair<std::string, std::string>> KavrinManager::AcceptRedirect(
    const std::string& callbackUrl) {
    // Redirects turned away here or by the form checks below leave the stored state untouched, so
    // a sign-in in progress can still finish.
    if (_loginMode != LoginBehavior::POPUP || IsAuthenticated()) {
        return std::nullopt;
    }
    const std::size_t codeAt = callbackUrl.find("code=");
    if (codeAt == std::string::npos || callbackUrl.find("state=") == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t stateAt = callbackUrl.find("&state=", codeAt + 5);
    if (stateAt == std::string::npos) {
        return std::nullopt;
    }
    std::string code = callbackUrl.substr(codeAt + 5, stateAt - (codeAt + 5));
    const std::string state = callbackUrl.substr(stateAt + 7);
    auto store = prefs::SecureStore::Instance();
    const std::string stored = store->GetString(LOCAL_STORAGE_STATE);
    // A state is good for one redirect, whatever its outcome: a replayed or guessed redirect
    // finds none.
    store->DeleteKey(LOCAL_STORAGE_STATE);
    // Tested apart from the comparison below, because an empty state in the redirect would
    // otherwise equal an absent stored one.
    if (stored.empty()) {
        _logger.LogError("No sign-in is pending (no stored state). Cannot login.");
        return std::nullopt;
    }
    if (state != stored) {
        _logger.LogError("State mismatch: " + state + " != " + stored +
                         ". Cannot login. Possible CSRF attack.");
        return std::nullopt;
    }
    // The state is returned with the code because the wallet exchange sends both to the backend.
    return std::pair{std::move(code), state};
}

void KavrinManager::CALLBACK_PopupLoginSuccess(const std::string& callbackUrl) {
    // PIN pages and sign-in pages can return through the same callback, so a PIN result is looked
    // for first.
    if (TakePinResult(callbackUrl)) {
        return;
    }
    if (auto accepted = AcceptRedirect(callbackUrl)) {
        ExchangeCarvCode(std::move(accepted->first)).Forget();
    }
}

void KavrinManager::CALLBACK_PopupCarvLoginSuccess(const std::string& callbackUrl) {
    if (TakePinResult(callbackUrl)) {
        return;
    }
    if (auto accepted = AcceptRedirect(callbackUrl)) {
        ExchangeWalletCode(std::move(accepted->first), std::move(accepted->second)).Forget();
    }
}

tasks::Task<void> KavrinManager::ExchangeWalletCode(std::string code, std::string state) {
    // The code and state are parameters by value because this coroutine can outlive the callback
    // that started it.
    auto self = Self();
    const std::string url = _kavrinApiUrl + "/auth?code=" + code + "&clientId=" + _clientId +
                            "&redirectUri=" + _redirectUrl + "&state=" + state;
    tasks::Task<WebRequestResponse> send = WebRequestHandler::Get(Http(), url, nullptr);
    const WebRequestResponse response = co_await send;
    if (IsDestroyed()) {
        co_return;
    }
    if (!response.IsSuccess()) {
        _logger.LogError("Error fetching token: " + response.Error().Str());
        co_return;
    }
    std::shared_ptr<Credentials> credentials;
    try {
        credentials = json::FromJson<CredentialsWrapper>(response.Data().Str()).data;
    } catch (const json::JsonError&) {
        // The parser's message could quote a token.
        _logger.LogError("Error fetching token: the answer is not a credentials document");
        co_return;
    }
    // Null credentials are passed on as they are; LoadCredentials ignores them.
    LoadCredentials(std::move(credentials));
}

tasks::Task<void> KavrinManager::ExchangeCarvCode(std::string code) {
    auto self = Self();
    // Both values go into the Basic authorization header, so without them no request is sent.
    if (_carvClientId.empty() || _carvClientSecret.empty()) {
        _logger.LogError(
            "Error fetching token: the Carv sign-in is not configured (no client id or client "
            "secret in the settings).");
        co_return;
    }
    http::Headers headers;
    headers.Add("Authorization", http::BasicAuthorization(_carvClientId, _carvClientSecret));
    // The redirect_uri repeats the setting that the authorization page was opened with, as the
    // OAuth code exchange requires.
    const nlohmann::ordered_json form{
        {"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", _carvRedirectUri}};
    // The headers are passed by address; they live in this coroutine's frame, which lasts until
    // the answer is in.
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::PostUrlEncoded(Http(), _carvTokenUrl, form.dump(), &headers);
    const WebRequestResponse response = co_await send;
    if (IsDestroyed()) {
        co_return;
    }
    if (!response.IsSuccess()) {
        _logger.LogError("Error fetching token: " + response.Error().Str());
        co_return;
    }
    std::shared_ptr<CarvCredentials> credentials;
    try {
        credentials = json::FromJson<std::shared_ptr<CarvCredentials>>(response.Data().Str());
    } catch (const json::JsonError&) {
        _logger.LogError("Error fetching token: the answer is not a credentials document");
        co_return;
    }
    LoadCredentialsCarv(std::move(credentials));
}

void KavrinManager::CALLBACK_PopupLoginError(const std::string& callbackUrl) {
    if (_loginMode == LoginBehavior::POPUP) {
        // The address can carry a code or token: only its path is shown.
        _logger.LogError("Login Failed: " + http::RedactUrl(callbackUrl));
    }
}

void KavrinManager::CALLBACK_CredentialFromSlideout(const std::string& credentialsJson) {
    // Here the credentials arrive as finished JSON, so there is no code to exchange and no stored
    // state to compare.
    if (_loginMode != LoginBehavior::SLIDEOUT || IsAuthenticated()) {
        return;
    }
    _logger.Log("Received token from iframe.");
    std::shared_ptr<Credentials> credentials;
    try {
        credentials = KavrinSession::ReadCredentials(credentialsJson);
    } catch (const json::JsonError&) {
        _logger.LogError("Error loading credentials");
        return;
    }
    LoadCredentials(std::move(credentials));
}

void KavrinManager::CALLBACK_Logout() {
    Logout();
}

void KavrinManager::LoadCredentialsCarv(std::shared_ptr<CarvCredentials> credentials) {
    // IsAuthenticated looks at the wallet credentials, so a wallet session blocks this call while
    // Carv credentials already held do not.
    if (!credentials || IsAuthenticated()) {
        return;
    }
    Raise(CarvLoginLoadCredentialsEvent{});
    if (credentials->access_token.IsNullOrEmpty()) {
        Raise(KavrinErrorEvent{});
        _logger.LogError("Error loading credentials");
        return;
    }
    _session.RefreshUserAuthenticationCarv(credentials);
    _logger.Log("User authenticated.");
    // Reads the credentials back from the session, so it must follow the refresh above. Unlike the
    // wallet path, no data fetches are started.
    Raise(CarvLoginEvent{json::Text(json::ToJson(*CurrentCarvCredentials()))});
}

void KavrinManager::Logout() {
    if (_loginMode == LoginBehavior::SLIDEOUT) {
        _logger.LogError("Logout currently not implemented for SLIDEOUT mode.");
        return;
    }
    // Copied before ClearUserData empties the session, because the end-session request still needs
    // it. Without wallet credentials it is empty.
    const std::string idToken =
        CurrentCredentials() ? CurrentCredentials()->id_token.Str() : std::string();
    ClearUserData();
    // The local data is already cleared here; a development editor run skips only the server's
    // part of the sign-out and the onUserLogout call that follows it.
    if (IsDevelopmentEditorRun()) {
        return;
    }
    LogoutAsync(idToken).Forget();
}

tasks::Task<void> KavrinManager::LogoutAsync(std::string idToken) {
    auto self = Self();
    tasks::Task<void> fetch = FetchOpenIdConfiguration();
    co_await fetch;
    if (!_openIdConfig || IsDestroyed()) {
        co_return;
    }
    tasks::Task<WebRequestResponse> send = WebRequestHandler::Get(
        Http(), _openIdConfig->end_session_endpoint.Str() + "?id_token_hint=" + idToken, nullptr);
    // The answer is not examined: the local sign-out is already done, so onUserLogout also follows
    // an unsuccessful response.
    co_await send;
    _logger.Log("User logged out. Local cookies cleared.");
    onUserLogout().Invoke();
}

// ---- PIN pages ------------------------------------------------------------------------

void KavrinManager::AddPinCode() {
    // Also protects the dereference of CurrentCredentials() below, which is null when nobody is
    // signed in.
    if (!IsAuthenticated()) {
        return;
    }
    // Set before the page opens, because a PIN result is accepted only while this flag is set.
    _pinPagePending = true;
    OpenPage(PIN_CODE_URL + "/add?accessToken=" + CurrentCredentials()->access_token.Str() +
             "&platform=android&redirectUrl=" + _redirectUrl);
}

void KavrinManager::OpenPinCode(const std::string& target) {
    if (!IsAuthenticated()) {
        return;
    }
    _pinPagePending = true;
    OpenPage(PIN_CODE_URL + "/?accessToken=" + CurrentCredentials()->access_token.Str() +
             "&target=" + target + "&platform=android&redirectUrl=" + _redirectUrl);
}

bool KavrinManager::CheckIfPinCodeExists() const {
    // User is null until the user info has loaded, so false can also mean that the answer is not
    // known yet.
    return User && User->isPinCodeSetup;
}

void KavrinManager::CALLBACK_SetPinCodeShare(const std::string& share) {
    if (!_pinPagePending) {
        _logger.LogError("A PIN result arrived while no PIN page was open; it was ignored.");
        return;
    }
    // Cleared for either outcome below, so each opened page gives at most one accepted result.
    _pinPagePending = false;
    // The answer "ok", in upper or lower case, confirms an added PIN and carries no share, so the
    // wrapped key already held is kept.
    if (ToLower(share) == "ok") {
        _logger.Log("User has successfully added a pin code");
        return;
    }
    _session._wrappedDek = json::Text(share);
}

// ---- payments and NFT transfer (run by the payments part while the manager lives) -----

tasks::Task<std::string> KavrinManager::GetWrappedDek() {
    tasks::Task<std::string> fetch = _payments.GetWrappedDek();
    co_return co_await fetch;
}

tasks::Task<std::shared_ptr<ChargeResponse>> KavrinManager::CreateCharge(
    ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
    std::shared_ptr<CallSmartContractProps> callSmartContractProps) {
    // The arguments come in by value and are moved on, so the caller's own objects need not
    // outlive the wait.
    tasks::Task<std::shared_ptr<ChargeResponse>> create = _payments.CreateCharge(
        std::move(chargeReq), isTest, isDirectTransfer, std::move(callSmartContractProps));
    co_return co_await create;
}

tasks::Task<std::shared_ptr<PayResponse>> KavrinManager::PayCharge(std::string transactionId) {
    tasks::Task<std::shared_ptr<PayResponse>> pay = _payments.PayCharge(std::move(transactionId));
    co_return co_await pay;
}

tasks::Task<std::shared_ptr<PayRouteEstimate>> KavrinManager::GetRouteEstimation(
    std::string transactionId) {
    tasks::Task<std::shared_ptr<PayRouteEstimate>> estimate =
        _payments.GetRouteEstimation(std::move(transactionId));
    co_return co_await estimate;
}

tasks::Task<std::shared_ptr<TransferNftResponse>> KavrinManager::TransferNft(NftDataParams data) {
    tasks::Task<std::shared_ptr<TransferNftResponse>> transfer =
        _payments.TransferNft(std::move(data));
    co_return co_await transfer;
}

// ---- session -------------------------------------------------------------------

void KavrinManager::ClearUserData() {
    _session.Clear();
    ClearLoaded();
    auto store = prefs::SecureStore::Instance();
    // Without this the next start would restore the session from the store and undo the sign-out.
    store->DeleteKey(LOCAL_STORAGE_CREDENTIALS);
    // With the state gone, the redirect of a sign-in page still open is refused.
    store->DeleteKey(LOCAL_STORAGE_STATE);
}

void KavrinManager::HandleLogoutEvent() {
    // The game's logout event clears local data only; unlike Logout it sends no end-session
    // request and does not invoke onUserLogout.
    ClearUserData();
}

tasks::Task<void> KavrinManager::CheckJwtExpiration() {
    tasks::Task<void> check = _session.CheckJwtExpiration();
    co_await check;
}

// ---- data ---------------------------------------------------------------------

void KavrinManager::FetchAllData() {
    // None of the four waits for another, so their data can arrive in any order.
    FetchUserWallets().Forget();
    FetchUserInfo().Forget();
    FetchUserNfts().Forget();
    FetchUserBalances().Forget();
}

const std::string& KavrinManager::ReadMock(std::string MockApiDataFactory::*text) {
    auto mock = MockApiDataFactory::Instance();
    if (!mock) {
        throw std::runtime_error("No MockApiDataFactory in the scene");
    }
    // The reference points into the factory object, so callers must read it at once, as the
    // fetches here do, and not keep it.
    return (*mock).*text;
}

template <class R>
tasks::Task<R> KavrinManager::FetchAndLoad(std::string path,
                                           R (KavrinAccountData::*load)(std::string_view),
                                           std::string errorPrefix) {
    // The request and the load share one try block, so a failed request and an unreadable answer
    // are both logged with the same prefix and then rethrown to the awaiting caller.
    try {
        tasks::Task<std::string> body = _session.FetchBody(std::move(path));
        const std::string text = co_await body;
        co_return (this->*load)(text);
    } catch (const std::exception& failure) {
        // Written straight to the log, without the logger's prefix.
        log::Error(errorPrefix + failure.what());
        throw;
    }
}

tasks::Task<std::shared_ptr<User>> KavrinManager::FetchUserInfo() {
    if (_environment == Environment::EDITOR) {
        // The mock text goes through the same load function as a real answer. A missing factory
        // makes ReadMock throw, without the log line that FetchAndLoad would write.
        co_return LoadUser(ReadMock(&MockApiDataFactory::UserJsonFile));
    }
    tasks::Task<std::shared_ptr<kavrin::User>> fetch =
        FetchAndLoad("/user", &KavrinManager::LoadUser, "Error fetching user info: ");
    co_return co_await fetch;
}

tasks::Task<json::List<Wallet>> KavrinManager::FetchUserWallets() {
    if (_environment == Environment::EDITOR) {
        co_return LoadWallets(ReadMock(&MockApiDataFactory::WalletsJsonFile));
    }
    tasks::Task<json::List<Wallet>> fetch =
        FetchAndLoad("/user/wallets", &KavrinManager::LoadWallets, "Error fetching user wallets: ");
    co_return co_await fetch;
}

tasks::Task<json::List<Balance>> KavrinManager::FetchUserBalances() {
    if (_environment == Environment::EDITOR) {
        co_return LoadBalances(ReadMock(&MockApiDataFactory::BalancesJsonFile));
    }
    // The flag is read once, when the path is built; when it is set the path ends in
    // "refreshCache=true".
    const std::string path =
        std::string("/getFundsAvailable?refreshCache=") + (ForceRefreshCache() ? "true" : "false");
    tasks::Task<json::List<Balance>> fetch =
        FetchAndLoad(path, &KavrinManager::LoadBalances, "Error fetching balances: ");
    co_return co_await fetch;
}

tasks::Task<std::optional<json::List<Nft>>> KavrinManager::FetchUserNfts() {
    if (_environment == Environment::EDITOR) {
        co_return LoadNfts(ReadMock(&MockApiDataFactory::NftsJsonFile));
    }
    // Callers can tell failure from an empty collection: no value means the fetch failed, while an
    // empty list is a successful answer. The editor branch above lies outside this try, so its
    // exceptions still reach the caller.
    try {
        tasks::Task<json::List<Nft>> fetch =
            FetchAndLoad("/getNftsAvailable", &KavrinManager::LoadNfts, "Error fetching NFTs: ");
        co_return co_await fetch;
    } catch (const std::exception&) {
        // Logged by the fetch; the NFTs give none instead of failing.
    }
    co_return std::nullopt;
}

}  // namespace gorvane::kavrin
