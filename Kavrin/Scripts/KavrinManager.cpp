#include "Kavrin/Scripts/KavrinManager.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Kavrin/Scripts/KavrinUtils.h"
#include "Kavrin/Scripts/Records/CustomAuthCredentials.h"
#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/SecureStore.h"

namespace gorvane::kavrin {

namespace {

std::weak_ptr<KavrinManager> s_instance;
std::weak_ptr<MockApiDataFactory> s_mockInstance;
LogoutSubscriber s_logoutSubscriber;

bool IsDevelopmentEditorRun() {
    engine::Engine* current = engine::Engine::Current();
    return current && current->application().isEditor;
}

// Credentials read from a text; none for a blank text or JSON null. Throws json::JsonError for
// anything else that is not a Credentials object.
std::shared_ptr<Credentials> ReadCredentials(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return nullptr;
    }
    return json::FromJson<std::shared_ptr<Credentials>>(text);
}

std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

[[noreturn]] void InvalidConfiguration(std::string_view reason) {
    throw std::invalid_argument("KavrinSDK: Invalid Configuration. " + std::string(reason));
}

}  // namespace

services::Action<std::shared_ptr<User>> KavrinManager::onUserLoaded;
services::Action<> KavrinManager::onUserLogout;
services::Action<json::List<Wallet>> KavrinManager::onUserWalletsLoaded;
services::Action<json::List<Balance>> KavrinManager::onUserBalancesLoaded;
services::Action<json::List<Nft>> KavrinManager::onUserNftsLoaded;

// ---- MockApiDataFactory ------------------------------------------------------

std::shared_ptr<MockApiDataFactory> MockApiDataFactory::Instance() {
    auto instance = s_mockInstance.lock();
    return engine::IsNullOrDestroyed(instance) ? nullptr : instance;
}

void MockApiDataFactory::Awake() {
    if (!Instance()) {
        s_mockInstance = std::static_pointer_cast<MockApiDataFactory>(shared_from_this());
        gameObject()->DontDestroyOnLoad();
        return;
    }
    log::Warning("Two MockApiDataFactory instances were found, removing this one.");
    engine::GameObject::Destroy(gameObject());
}

// ---- creation and start ------------------------------------------------------

KavrinManager::KavrinManager() : _logger(_enableLogging, _debugText) {}

std::shared_ptr<KavrinManager> KavrinManager::Instance() {
    auto instance = s_instance.lock();
    return engine::IsNullOrDestroyed(instance) ? nullptr : instance;
}

void KavrinManager::SetLogoutSubscriber(LogoutSubscriber subscriber) {
    s_logoutSubscriber = std::move(subscriber);
}

void KavrinManager::OnDestroy() {
    Dispose();
    if (_http) {
        _http->Shutdown();
    }
}

const HttpClientPtr& KavrinManager::Http() {
    if (!_http) {
        _http = std::make_shared<http::HttpClient>();
    }
    return _http;
}

void KavrinManager::Initialize() {
    _logger = KavrinLogger(_enableLogging, _debugText);
    ValidateConfiguration();
    EndWith<services::AppScope>();
    if (services::EventBus* bus = Bus(); bus && s_logoutSubscriber) {
        std::weak_ptr<KavrinManager> weak =
            std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this());
        Keep(s_logoutSubscriber(*bus, [weak] {
            if (auto self = weak.lock(); self && !self->IsDisposed()) {
                self->HandleLogoutEvent();
            }
        }));
    }
    if (!Instance()) {
        s_instance = std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this());
        gameObject()->DontDestroyOnLoad();
        Setup();
        return;
    }
    _logger.LogWarning("Two KavrinManager instances were found, removing this one.");
    Dispose();
    engine::GameObject::Destroy(gameObject());
}

void KavrinManager::Setup() {
    SetupAuthHeader();
    if (_environment == Environment::EDITOR) {
        if (auto mock = MockApiDataFactory::Instance()) {
            LoadCredentials(ReadCredentials(mock->GetMockCredentials()));
        }
        return;
    }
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
        credentials = ReadCredentials(stored);
    } catch (const json::JsonError&) {
        // A damaged stored value reads as none: the player signs in again.
        _logger.LogWarning("Stored credentials could not be read; signing in again.");
        return;
    }
    if (credentials) {
        LoadCredentials(std::move(credentials));
    }
}

void KavrinManager::LoadCredentials(std::shared_ptr<Credentials> credentials) {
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
        prefs::SecureStore::Instance()->SetString(LOCAL_STORAGE_CREDENTIALS,
                                                  WriteJson(*_credentials));
    }
    FetchAllData();
    Raise(KavrinLoginEvent{json::Text(WriteJson(*_credentials))});
}

// ---- sign-in and sign-out --------------------------------------------------------

std::shared_ptr<KavrinManager> KavrinManager::Self() {
    return std::static_pointer_cast<KavrinManager>(engine::Component::shared_from_this());
}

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
    _logger.LogWarning("Trying to login again.");
    Raise(KavrinLoginEvent{json::Text(json::ToJson(CopyTokens<KavrinCredentials>(*_credentials)))});
}

void KavrinManager::LoginCarv() {
    if (!IsAuthenticated()) {
        StartSignIn(&KavrinManager::OpenPopupWindowCarv);
        return;
    }
    _logger.LogWarning("Trying to login again.");
    CustomAuthCredentials custom;
    custom.authType = CustomAuthCredentials::CarvAuthType;
    custom.carvCredentials = CopyTokens<CarvCredentials>(*_credentials);
    Raise(CarvLoginEvent{json::Text(json::ToJson(custom))});
}

void KavrinManager::OpenPopupWindow() {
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
    if (!_openIdConfig || IsDestroyed()) {
        co_return;
    }
    const std::string state = KavrinUtils::SecureRandomString(24, true);
    prefs::SecureStore::Instance()->SetString(LOCAL_STORAGE_STATE, state);
    _redirectUrl = _scheme + "://auth";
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
    if (!result.data || ToLower(result.data->code.Str()) != "dek") {
        return false;
    }
    if (!_pinPagePending) {
        _logger.LogError("A PIN result arrived while no PIN page was open; it was ignored.");
        return true;
    }
    _pinPagePending = false;
    _wrappedDek = result.data->share;
    return true;
}

std::optional<std::pair<std::string, std::string>> KavrinManager::AcceptRedirect(
    const std::string& callbackUrl) {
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
    if (stored.empty()) {
        _logger.LogError("No sign-in is pending (no stored state). Cannot login.");
        return std::nullopt;
    }
    if (state != stored) {
        _logger.LogError("State mismatch: " + state + " != " + stored +
                         ". Cannot login. Possible CSRF attack.");
        return std::nullopt;
    }
    return std::pair{std::move(code), state};
}

void KavrinManager::CALLBACK_PopupLoginSuccess(const std::string& callbackUrl) {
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
    LoadCredentials(std::move(credentials));
}

tasks::Task<void> KavrinManager::ExchangeCarvCode(std::string code) {
    auto self = Self();
    if (_carvClientId.empty() || _carvClientSecret.empty()) {
        _logger.LogError(
            "Error fetching token: the Carv sign-in is not configured (no client id or client "
            "secret in the settings).");
        co_return;
    }
    http::Headers headers;
    headers.Add("Authorization", http::BasicAuthorization(_carvClientId, _carvClientSecret));
    const nlohmann::ordered_json form{
        {"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", _carvRedirectUri}};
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
    if (_loginMode != LoginBehavior::SLIDEOUT || IsAuthenticated()) {
        return;
    }
    _logger.Log("Received token from iframe.");
    std::shared_ptr<Credentials> credentials;
    try {
        credentials = ReadCredentials(credentialsJson);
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
    if (!credentials || IsAuthenticated()) {
        return;
    }
    Raise(CarvLoginLoadCredentialsEvent{});
    if (credentials->access_token.IsNullOrEmpty()) {
        Raise(KavrinErrorEvent{});
        _logger.LogError("Error loading credentials");
        return;
    }
    RefreshUserAuthenticationCarv(credentials);
    _logger.Log("User authenticated.");
    Raise(CarvLoginEvent{json::Text(json::ToJson(*_credentialsCarv))});
}

void KavrinManager::Logout() {
    if (_loginMode == LoginBehavior::SLIDEOUT) {
        _logger.LogError("Logout currently not implemented for SLIDEOUT mode.");
        return;
    }
    const std::string idToken = _credentials ? _credentials->id_token.Str() : std::string();
    ClearUserData();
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
    co_await send;
    _logger.Log("User logged out. Local cookies cleared.");
    onUserLogout.Invoke();
}

// ---- PIN pages ------------------------------------------------------------------------

void KavrinManager::AddPinCode() {
    if (!IsAuthenticated()) {
        return;
    }
    _pinPagePending = true;
    OpenPage(PIN_CODE_URL + "/add?accessToken=" + _credentials->access_token.Str() +
             "&platform=android&redirectUrl=" + _redirectUrl);
}

void KavrinManager::OpenPinCode(const std::string& target) {
    if (!IsAuthenticated()) {
        return;
    }
    _pinPagePending = true;
    OpenPage(PIN_CODE_URL + "/?accessToken=" + _credentials->access_token.Str() +
             "&target=" + target + "&platform=android&redirectUrl=" + _redirectUrl);
}

bool KavrinManager::CheckIfPinCodeExists() const {
    return User && User->isPinCodeSetup;
}

void KavrinManager::CALLBACK_SetPinCodeShare(const std::string& share) {
    if (!_pinPagePending) {
        _logger.LogError("A PIN result arrived while no PIN page was open; it was ignored.");
        return;
    }
    _pinPagePending = false;
    if (ToLower(share) == "ok") {
        _logger.Log("User has successfully added a pin code");
        return;
    }
    _wrappedDek = json::Text(share);
}

// ---- payments and NFT transfer -------------------------------------------------------

namespace {

bool IsInsufficientFunds(const std::string& code) {
    return code == "empty-balances" || code == "insufficient-balances";
}

// The error answer of a refused payment or route request (both have this shape); throws
// `noError` when it holds no error record.
PayResponseOnRampLink ReadRefusal(const WebRequestResponse& response, const char* noError) {
    auto refused = json::FromJson<PayResponseOnRampLink>(response.Data().Str());
    if (!refused.error) {
        throw std::runtime_error(noError);
    }
    return refused;
}

}  // namespace

tasks::Task<WebRequestResponse> KavrinManager::PostAuthorized(std::string path,
                                                              std::string jsonData) {
    const std::string url = _kavrinApiUrl + path;
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::Post(Http(), url, std::move(jsonData), headers);
    co_return co_await send;
}

tasks::Task<std::string> KavrinManager::GetWrappedDek() {
    auto self = Self();
    try {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        if (!_wrappedDek.IsNullOrEmpty() && now < _wrappedDekExpiration) {
            co_return _wrappedDek.Str();
        }
        tasks::Task<WebRequestResponse> send = PostAuthorized("/createOrRecoverAccount", "");
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        const auto answer = json::FromJson<WrappedDekFormatResponse>(response.Data().Str());
        const std::int64_t exp = JwtUtils::GetTokenExpirationTime(answer.data.Str());
        _wrappedDek = answer.data;
        _wrappedDekExpiration = exp * 1000;
        co_return _wrappedDek.Str();
    } catch (const std::exception& failure) {
        log::Error(std::string("Error fetching wrapped DEK: ") + failure.what());
        throw;
    }
}

tasks::Task<std::shared_ptr<ChargeResponse>> KavrinManager::CreateCharge(
    ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
    std::shared_ptr<CallSmartContractProps> callSmartContractProps) {
    auto self = Self();
    if (_environment == Environment::EDITOR) {
        co_return nullptr;
    }
    _wrappedDek = json::Text();
    try {
        CreateChargeReqBodyWrapper body;
        body.isTest = isTest;
        body.isDirectTransfer = isDirectTransfer;
        body.chargeData = std::make_shared<ChargeReqBody>(std::move(chargeReq));
        body.callSmartContractProps = std::move(callSmartContractProps);
        tasks::Task<WebRequestResponse> send =
            PostAuthorized("/createCharge", WriteJson(body, OmitNulls));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        auto charge = json::FromJson<CreateChargeResponseWrapper>(response.Data().Str()).data;
        if (!charge) {
            throw std::runtime_error("The answer holds no charge");
        }
        _logger.Log(fmt::format("Charge Created: {}", charge->ToString()));
        co_return charge;
    } catch (const std::exception& failure) {
        _logger.LogError(std::string("There was an error creating your transaction, error: ") +
                         failure.what());
        throw;
    }
}

tasks::Task<std::shared_ptr<PayResponse>> KavrinManager::PayCharge(std::string transactionId) {
    auto self = Self();
    if (_environment == Environment::EDITOR) {
        co_return nullptr;
    }
    try {
        tasks::Task<void> check = CheckJwtExpiration();
        co_await check;
        if (_wrappedDek.IsNullOrEmpty()) {
            throw std::runtime_error("There was an error getting the wrapped dek");
        }
        const PayChargeReqBody body{_wrappedDek, json::Text(transactionId)};
        tasks::Task<WebRequestResponse> send = PostAuthorized("/pay", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            const auto refused = ReadRefusal(response, "Payment failed: the answer holds no error");
            if (IsInsufficientFunds(refused.error->code.Str()) ||
                refused.error->message.Str().find("Not sufficient funds to bridge") !=
                    std::string::npos) {
                throw PayError("insufficient balances",
                               refused.data ? refused.data->onrampLink.Str() : std::string());
            }
            throw std::runtime_error("Payment failed: " + (refused.error->code.IsNullOrEmpty()
                                                               ? refused.error->message.Str()
                                                               : refused.error->code.Str()));
        }
        auto paid = json::FromJson<std::shared_ptr<PayResponse>>(response.Data().Str());
        _logger.Log("Kavrin.PayResponse");
        _wrappedDek = json::Text();
        co_return paid;
    } catch (const PayError& failure) {
        _logger.LogError(
            std::string("There was an error paying your transaction. User needs to perform "
                        "onramp with OnrampLink in Error Response: ") +
            failure.what());
        throw;
    } catch (const std::exception& failure) {
        _logger.LogError(std::string("There was an error paying your transaction, error: ") +
                         failure.what());
        throw;
    }
}

tasks::Task<std::shared_ptr<PayRouteEstimate>> KavrinManager::GetRouteEstimation(
    std::string transactionId) {
    auto self = Self();
    if (_environment == Environment::EDITOR) {
        co_return nullptr;
    }
    try {
        tasks::Task<void> check = CheckJwtExpiration();
        co_await check;
        const RouteEstimationBodyWrapper body{json::Text(transactionId)};
        tasks::Task<WebRequestResponse> send = PostAuthorized("/pay/route", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            const OnRampErrorFormatResponse refused =
                ReadRefusal(response, "The route answer holds no error");
            if (IsInsufficientFunds(refused.error->code.Str()) && refused.data) {
                throw RouteEstimateError(
                    "There was an error calculating route for transaction because user doesn't "
                    "have enough funds to get a proper estimation. User needs to perform onramp "
                    "with OnrampLink in Error Response.",
                    refused.data->onrampLink.Str());
            }
            throw std::runtime_error(refused.error->message.Str());
        }
        const auto answer = json::FromJson<PayRouteEstimateResponse>(response.Data().Str());
        if (!answer.data || !answer.data->estimation) {
            throw std::runtime_error("The answer holds no route estimate");
        }
        const auto batches =
            json::FromJson<json::List<RouteBatch>>(answer.data->estimation->route.Str());
        auto estimation = std::make_shared<PayRouteTotalEstimation>(*answer.data->estimation);
        estimation->routeParsed = json::List<FormattedBatch>::Empty();
        for (const RouteBatch& batch : batches) {
            estimation->routeParsed.push_back(FormatBatch(batch.description.Str(), batch.actions));
        }
        auto result = std::make_shared<PayRouteEstimate>(*answer.data);
        result->estimation = std::move(estimation);
        _logger.Log("Route Estimation: " + result->ToString());
        co_return result;
    } catch (const RouteEstimateError& failure) {
        _logger.LogError(failure.what());
        throw;
    } catch (const std::exception& failure) {
        _logger.LogError(
            std::string("There was an error calculating route for your transaction, error: ") +
            failure.what());
        throw;
    }
}

namespace {

// An amount of a route action in whole units of its token.
std::string RouteAmount(const std::shared_ptr<BigNumberObj>& amount,
                        const std::shared_ptr<TokenMetadata>& token) {
    if (!amount || !token) {
        throw std::runtime_error("A route action has no amount or no token");
    }
    return KavrinManager::HexToNumber(amount->hex.Str(), token->decimals);
}

}  // namespace

FormattedBatch KavrinManager::FormatBatch(const std::string& title,
                                          const json::List<RouteAction>& actions) {
    FormattedBatch batch;
    batch.type = BatchType::TRANSFER;
    batch.title = json::Text(title);
    batch.operations = json::List<json::Text>::Empty();
    for (const RouteAction& action : actions) {
        if (const auto& transfer = action.transferData) {
            batch.type = BatchType::TRANSFER;
            batch.operations.push_back(json::Text(fmt::format(
                "- Transfer {} {} in {}", RouteAmount(transfer->fromAmount, transfer->fromToken),
                transfer->fromToken->symbol.Str(), json::EnumName(transfer->fromChain))));
        } else if (const auto& swap = action.swapData) {
            batch.type = BatchType::SWAP;
            const std::string from = RouteAmount(swap->fromAmount, swap->fromToken);
            const std::string to = RouteAmount(swap->toAmount, swap->toToken);
            batch.operations.push_back(json::Text(
                fmt::format("- Swap {} {} to {} {} in {}", from, swap->fromToken->symbol.Str(), to,
                            swap->toToken->symbol.Str(), json::EnumName(swap->fromChain))));
        } else if (action.bridgeData) {
            const auto& quote = action.bridgeData->quote;
            if (!quote) {
                throw std::runtime_error("A bridge action has no quote");
            }
            batch.type = BatchType::BRIDGE;
            const std::string from = RouteAmount(quote->fromAmount, quote->fromToken);
            const std::string to = RouteAmount(quote->toAmount, quote->toToken);
            batch.operations.push_back(json::Text(fmt::format(
                "- Bridge {} {} in {} to {} {} in {}", from, quote->fromToken->symbol.Str(),
                json::EnumName(quote->fromToken->chain), to, quote->toToken->symbol.Str(),
                json::EnumName(quote->toToken->chain))));
        }
    }
    return batch;
}

tasks::Task<std::shared_ptr<TransferNftResponse>> KavrinManager::TransferNft(NftDataParams data) {
    auto self = Self();
    try {
        tasks::Task<void> check = CheckJwtExpiration();
        co_await check;
        if (_wrappedDek.IsNullOrEmpty()) {
            throw std::runtime_error("There was an error getting the wrapped dek");
        }
        TransferNftRequest body;
        static_cast<NftDataParams&>(body) = std::move(data);
        body.wrappedDek = _wrappedDek;
        tasks::Task<WebRequestResponse> send = PostAuthorized("/transferNft", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        auto answer = json::FromJson<TransferNftResponseWrapper>(response.Data().Str()).data;
        if (!answer) {
            throw std::runtime_error("The answer holds no transfer");
        }
        _logger.Log("NFT Transferred: " + answer->approveTxHash.Str());
        _wrappedDek = json::Text();
        co_return answer;
    } catch (const std::exception& failure) {
        // The key is single-use: it goes however the transfer ended.
        _wrappedDek = json::Text();
        _logger.LogError(std::string("There was an error transferring your NFT, error: ") +
                         failure.what());
        throw;
    }
}

// ---- configuration, headers, session -------------------------------------------

void KavrinManager::ValidateConfiguration() const {
    if (_environment == Environment::EDITOR && !IsDevelopmentEditorRun()) {
        InvalidConfiguration(
            "Environment EDITOR can only be used in the editor. You must switch to PRODUCTION "
            "before building.");
    }
    if (_kavrinApiUrl.empty()) {
        InvalidConfiguration("Kavrin Api URL is required");
    }
    if (!KavrinUtils::IsUrlValid(_kavrinApiUrl, _allowLoopbackHttp)) {
        InvalidConfiguration("Kavrin Api URL invalid");
    }
    if (_apiKey.empty()) {
        InvalidConfiguration("Api Key is required");
    }
    if (_loginMode == LoginBehavior::POPUP) {
        if (_clientId.empty()) {
            InvalidConfiguration("Client Id is required");
        }
        if (_scheme.empty()) {
            InvalidConfiguration("Scheme is required");
        }
    }
}

void KavrinManager::SetupAuthHeader() {
    _headers.clear();
    _headers.Add("x-api-key", _apiKey);
    _headers.Add("kavrin-source", SourceToken);
    _headers.Add("kavrin-client-id", _clientId);
}

void KavrinManager::ClearUserData() {
    _credentials.reset();
    _wrappedDek = json::Text();
    User.reset();
    _wrappedDekExpiration = 0;
    Wallets.Items().clear();
    Balances.Items().clear();
    Nfts.Items().clear();
    _headers.Remove("Authorization");
    auto store = prefs::SecureStore::Instance();
    store->DeleteKey(LOCAL_STORAGE_CREDENTIALS);
    store->DeleteKey(LOCAL_STORAGE_STATE);
}

void KavrinManager::HandleLogoutEvent() {
    ClearUserData();
}

bool KavrinManager::IsAuthenticated() const {
    return _credentials && JwtUtils::IsTokenValid(_credentials->access_token.Str());
}

HeaderMap KavrinManager::AuthorizedHeaders(const std::string& url) const {
    if (!KavrinUtils::IsUrlValid(url, _allowLoopbackHttp)) {
        throw std::runtime_error("Refusing to send the wallet credentials to " +
                                 http::RedactUrl(url) + ": not an https address");
    }
    return &_headers;
}

// ---- token expiry and refresh ----------------------------------------------------

tasks::Task<void> KavrinManager::CheckJwtExpiration() {
    if (!_credentials || _credentials->access_token.IsNullOrEmpty()) {
        co_return;
    }
    if (JwtUtils::IsTokenExpired(_credentials->access_token.Str())) {
        _logger.Log("JWT Token is expired, attempting to refresh.");
        tasks::Task<void> refresh = RefreshToken();
        co_await refresh;
    }
}

tasks::Task<void> KavrinManager::RefreshToken() {
    const RefreshTokenReqBody body(_credentials ? _credentials->refresh_token : json::Text(""),
                                   json::Text(_clientId));
    const std::string url = DOMAIN + "/oauth2/token";
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::Post(Http(), url, body.ToForm(), headers);
    const WebRequestResponse response = co_await send;
    std::shared_ptr<Credentials> refreshed;
    try {
        refreshed = ReadCredentials(response.Data().Str());
    } catch (const json::JsonError&) {
        // The parser's message may quote a piece of the answer, which can hold a token.
        throw std::runtime_error("The token endpoint's answer is not a credentials document");
    }
    if (!refreshed || refreshed->access_token.IsNullOrEmpty()) {
        _logger.LogError("Error refreshing credentials");
        co_return;
    }
    // An answer without a refresh token keeps the one held, so the session can refresh again.
    if (refreshed->refresh_token.IsNullOrEmpty() && _credentials) {
        refreshed->refresh_token = _credentials->refresh_token;
    }
    RefreshUserAuthentication(std::move(refreshed));
}

void KavrinManager::RefreshUserAuthentication(std::shared_ptr<Credentials> credentials) {
    _credentials = std::move(credentials);
    _headers.Remove("Authorization");
    _headers.Add("Authorization", "Bearer " + _credentials->access_token.Str());
}

void KavrinManager::RefreshUserAuthenticationCarv(std::shared_ptr<CarvCredentials> credentials) {
    _credentialsCarv = std::move(credentials);
}

// ---- data ---------------------------------------------------------------------

void KavrinManager::FetchAllData() {
    FetchUserWallets().Forget();
    FetchUserInfo().Forget();
    FetchUserNfts().Forget();
    FetchUserBalances().Forget();
}

tasks::Task<std::string> KavrinManager::FetchBody(std::string path) {
    tasks::Task<void> check = CheckJwtExpiration();
    co_await check;
    const std::string url = _kavrinApiUrl + path;
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send = WebRequestHandler::Get(Http(), url, headers);
    const WebRequestResponse response = co_await send;
    if (!response.IsSuccess()) {
        throw std::runtime_error(response.Error().Str());
    }
    co_return response.Data().Str();
}

const std::string& KavrinManager::ReadMock(std::string MockApiDataFactory::*text) {
    auto mock = MockApiDataFactory::Instance();
    if (!mock) {
        throw std::runtime_error("No MockApiDataFactory in the scene");
    }
    return (*mock).*text;
}

template <class R>
tasks::Task<R> KavrinManager::FetchAndLoad(std::string path,
                                           R (KavrinManager::*load)(std::string_view),
                                           std::string errorPrefix) {
    try {
        tasks::Task<std::string> body = FetchBody(std::move(path));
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
    const std::string path =
        std::string("/getFundsAvailable?refreshCache=") + (_forceRefreshCache ? "true" : "false");
    tasks::Task<json::List<Balance>> fetch =
        FetchAndLoad(path, &KavrinManager::LoadBalances, "Error fetching balances: ");
    co_return co_await fetch;
}

tasks::Task<std::optional<json::List<Nft>>> KavrinManager::FetchUserNfts() {
    if (_environment == Environment::EDITOR) {
        co_return LoadNfts(ReadMock(&MockApiDataFactory::NftsJsonFile));
    }
    try {
        tasks::Task<json::List<Nft>> fetch =
            FetchAndLoad("/getNftsAvailable", &KavrinManager::LoadNfts, "Error fetching NFTs: ");
        co_return co_await fetch;
    } catch (const std::exception&) {
        // Logged by the fetch; the NFTs give none instead of failing.
    }
    co_return std::nullopt;
}

namespace {
[[noreturn]] void MissingData(std::string_view what) {
    throw std::runtime_error("The " + std::string(what) + " answer has no data");
}
}  // namespace

std::shared_ptr<User> KavrinManager::LoadUser(std::string_view json) {
    const auto wrapper = ReadJson<UserWrapper>(json);
    if (!wrapper.data) {
        MissingData("user");
    }
    User = wrapper.data;
    _logger.Log("User loaded: " + User->name.Str());
    onUserLoaded.Invoke(User);
    return User;
}

json::List<Wallet> KavrinManager::LoadWallets(std::string_view json) {
    const auto wrapper = ReadJson<WalletWrapper>(json);
    if (wrapper.data.IsNull()) {
        MissingData("wallets");
    }
    Wallets = wrapper.data;
    for (const Wallet& wallet : Wallets) {
        _logger.Log("Wallet loaded: " + wallet.address.Str());
    }
    onUserWalletsLoaded.Invoke(Wallets);
    return Wallets;
}

json::List<Balance> KavrinManager::LoadBalances(std::string_view json) {
    const auto wrapper = ReadJson<BalancesWrapper>(json);
    if (!wrapper.data) {
        MissingData("balances");
    }
    Balances = wrapper.data->balances;
    auto total = json::BigInteger::ParseDecimal(wrapper.data->total.Str());
    if (wrapper.data->total.IsNull() || !total) {
        throw std::runtime_error("The balances total is not a whole number");
    }
    TotalBalance = std::move(*total);
    _forceRefreshCache = false;
    onUserBalancesLoaded.Invoke(Balances);
    return Balances;
}

json::List<Nft> KavrinManager::LoadNfts(std::string_view json) {
    const auto wrapper = ReadJson<NftWrapper>(json);
    if (wrapper.data.IsNull()) {
        MissingData("NFTs");
    }
    Nfts = wrapper.data;
    for (const Nft& nft : Nfts) {
        _logger.Log("NFT loaded: " + nft.name.Str());
    }
    onUserNftsLoaded.Invoke(Nfts);
    return Nfts;
}

// ---- amounts ------------------------------------------------------------------

int KavrinManager::HexCharToInt(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::invalid_argument(std::string("Invalid hex character: ") + c);
}

json::BigInteger KavrinManager::ParseHexToBigInteger(std::string_view hex) {
    if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) {
        hex.remove_prefix(2);
    }
    json::BigInteger value;
    for (const char c : hex) {
        value.Value() = value.Value() * 16 + HexCharToInt(c);
    }
    return value;
}

std::string KavrinManager::HexToNumber(std::string_view hex, int decimals) {
    if (decimals < 0) {
        throw std::invalid_argument("decimals must not be negative");
    }
    std::string digits = ParseHexToBigInteger(hex).ToString();
    if (decimals == 0) {
        return digits;
    }
    const auto scale = static_cast<std::size_t>(decimals);
    if (digits.size() <= scale) {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? whole : whole + "." + fraction;
}

}  // namespace gorvane::kavrin
