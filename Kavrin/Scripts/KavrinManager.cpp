#include "Kavrin/Scripts/KavrinManager.h"

#include <stdexcept>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Kavrin/Scripts/KavrinUtils.h"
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
