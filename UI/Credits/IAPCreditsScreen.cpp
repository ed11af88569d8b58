/*
 * Sells credit packs: it lists the store's products as cards, starts a purchase for the selected
 * one and can follow a wallet charge through its payment page. Setup connects buttons and events,
 * then SetupProducts fills the card list asynchronously. Selecting a card enables the buy button,
 * and a validated purchase closes the screen. The wallet path runs from CreateCharge to
 * CheckPaymentStatus and, on success, to VerifyCharge. These coroutines hold the screen weakly and
 * lock it again after waiting, while Dispose cancels the token that their requests and delays
 * share.
 */
#include "UI/Credits/IAPCreditsScreen.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include <nlohmann/json.hpp>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/IAP/IIAPService.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Http/Http.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Http/OpenUrl.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Core/WeakCall.h"
#include "UI/Credits/OfferCard.h"
#include "UI/Credits/Selection.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

namespace {

using Json = nlohmann::json;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// ---- data ---------------------------------------------------------------------------------

std::shared_ptr<CreditsScreenData> CreditsScreenData::Load(const std::string& name) {
    const data::DataAssets assets;
    const auto text = assets.ReadText(AssetType, name);
    if (!text)
        throw data::DataError(std::string(AssetType) + " '" + name + "' is missing");
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below and is reported as a DataError like a wrong layout.
    const Json document = Json::parse(*text, nullptr, false);
    if (!document.is_object() || !document.contains("creditPacks") ||
        !document["creditPacks"].is_array())
        throw data::DataError(std::string(AssetType) + " '" + name + "' does not read");
    auto loaded = std::make_shared<CreditsScreenData>();
    loaded->walletBackendUrl = document.value("walletBackendUrl", std::string());
    for (const Json& pack : document["creditPacks"]) {
        // One bad pack fails the whole load. The exception is wrapped so that the message names
        // the asset as well as the cause.
        try {
            loaded->creditPacks.push_back(
                ItemData::FromJson(pack.value("StoreID", std::string()), pack.dump()));
        } catch (const std::exception& e) {
            throw data::DataError(std::string(AssetType) + " '" + name + "': " + e.what());
        }
    }
    return loaded;
}

// ---- addresses ----------------------------------------------------------------------------

bool IAPCreditsScreen::IsPaymentAddress(const std::string& url) {
    // Accepts https with at least one character after the eight of its prefix, and plain http only
    // for the local machine. Lowering the text first makes scheme and host comparisons ignore
    // case.
    const std::string lower = Lower(url);
    if (lower.rfind("https://", 0) == 0)
        return lower.size() > 8;
    if (lower.rfind("http://", 0) != 0)
        return false;
    const std::string rest = lower.substr(7);
    // No user part: "http://localhost:1@host/" goes to "host".
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string::npos)
        return false;
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string h(host);
        // The character after the host must end it or start a port or path: "localhost:80" and
        // "localhost/pay" pass, while "localhostx" does not.
        if (rest.rfind(h, 0) == 0 &&
            (rest.size() == h.size() || rest[h.size()] == ':' || rest[h.size()] == '/'))
            return true;
    }
    return false;
}

std::string IAPCreditsScreen::PaymentStatusUrl(const std::string& baseUrl,
                                               const std::string& chargeId) {
    std::string base = baseUrl;
    // All trailing slashes go, so a base ending in "/" or "//" still gives a single slash before
    // "transactions". An empty base leaves a path without a host.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/transactions/" + http::PercentEncode(chargeId);
}

// ---- set-up -------------------------------------------------------------------------------

void IAPCreditsScreen::Setup() {
    UIScreen::Setup();
    // Together with the new token source this lets the screen be set up again after Dispose, which
    // sets the flag and cancels the old source for good.
    _disposed = false;
    _lifetime = std::make_shared<tasks::CancellationTokenSource>();
    _iapService = services::GetService<IIAPService>();
    _audioService = services::GetService<IAudioService>();
    InitializeAnalyticsOnScreen(ScreensRecorded::iap_credits);
    // WeakCall keeps the button from owning the screen: a click after the screen is gone does
    // nothing.
    AddButtonSounds::SetupButtonAudio(
        _closeButton, UIAudioNames::CommonButtonClick,
        WeakCall<IAPCreditsScreen>(*this, &IAPCreditsScreen::HandleBackButtonClick));
    if (services::EventBus::Current()) {
        _eventHandles.Listen<AfterValidatePurchaseEvent>(
            *this, &IAPCreditsScreen::HandleAfterValidatePurchaseEvent);
        _eventHandles.Listen<CardSelectedEvent>(*this, &IAPCreditsScreen::HandleCardSelectedEvent);
    }
    if (_buyButton) {
        _buyButton->Setup(WeakCall<IAPCreditsScreen>(*this, &IAPCreditsScreen::BuySelectedOption),
                          UIAudioNames::ConfirmButtonClick);
        // Nothing is selected yet, so buying stays off until HandleCardSelectedEvent.
        _buyButton->DisableButton();
    }
    if (_waitingText) {
        // Without a purchase service no payment counts as waiting, and the label is emptied and
        // hidden.
        const bool waiting = _iapService && _iapService->HasWaitingPayment();
        _waitingText->SetText(waiting ? std::string(WaitingText) : std::string());
        _waitingText->gameObject()->SetActive(waiting);
    }
    // Setup does not wait for the cards: the coroutine runs on by itself and raises the
    // finished-loading event when it reaches its end.
    SetupProducts().Forget();
}

tasks::Task<void> IAPCreditsScreen::SetupProducts() {
    // Taken before the first suspension. Once a card's Setup has been awaited the screen may be
    // gone, so members are then reached only through a fresh lock.
    std::weak_ptr<IAPCreditsScreen> weak =
        std::static_pointer_cast<IAPCreditsScreen>(shared_from_this());
    if (_selectionManager) {
        _selectionManager->ClearCards();
        _selectionManager->SetupAudio(_audioService);
    }
    _creditsItemData = _creditsItemDataRef ? _creditsItemDataRef->creditPacks
                                           : std::vector<std::shared_ptr<ItemData>>{};
    if (!_iapService) {
        log::Error("IAPCreditsScreen: no purchase service is registered");
        co_return;
    }
    std::vector<std::shared_ptr<purchasing::Product>> products;
    try {
        products = _iapService->FetchProductCollection();
    } catch (const std::exception& e) {
        log::Error("IAPCreditsScreen: the store's products are not available: {}", e.what());
        co_return;
    }
    for (const auto& product : products) {
        // Checked for each product, because the screen can close while the previous card is being
        // set up.
        auto self = weak.lock();
        if (!self || self->Closed())
            co_return;
        auto item = self->ItemFor(product->definition.id);
        if (!item) {
            log::Error("IAPCreditsScreen: no presentation for the product {}",
                       product->definition.id);
            co_return;
        }
        auto object = engine::Instantiate(self->_offerCardTemplate, self->_offerCardsHolder.get());
        object->SetName(product->definition.id);
        if (auto handler = object->GetComponent<SelectionHandler>();
            handler && self->_selectionManager)
            self->_selectionManager->AddCard(handler);
        auto card = object->GetComponent<OfferCard>();
        // Releases the screen before the co_await, so that a slow card does not keep a closed
        // screen alive. What follows uses only locals of the coroutine.
        self.reset();
        if (card) {
            tasks::Task<void> shown = card->Setup(*product, item);
            co_await shown;
        }
    }
    if (auto self = weak.lock(); self && !self->Closed())
        self->FinishLoadingEvent();
}

// Matches the store's product id against the packs' StoreID, skipping null entries; null means
// that no pack describes the product.
std::shared_ptr<ItemData> IAPCreditsScreen::ItemFor(const std::string& productId) const {
    for (const auto& item : _creditsItemData)
        if (item && item->StoreID == productId)
            return item;
    return nullptr;
}

std::vector<std::shared_ptr<engine::GameObject>> IAPCreditsScreen::Cards() const {
    std::vector<std::shared_ptr<engine::GameObject>> cards;
    if (_selectionManager)
        for (const auto& card : _selectionManager->AllCards())
            cards.push_back(card->gameObjectPtr());
    return cards;
}

void IAPCreditsScreen::FinishLoadingEvent() {
    // GetTimeSpent also restarts the timer, so the event carries the loading time and later
    // measurements count from here.
    services::Raise(
        gorvane::FinishedLoadingEvent(true, ScreensRecorded::iap_credits, GetTimeSpent()));
}

// ---- buying -------------------------------------------------------------------------------

void IAPCreditsScreen::BuySelectedOption() {
    // Without a selection manager or a selected card the click is ignored.
    const auto selected = _selectionManager ? _selectionManager->SelectedCard() : nullptr;
    if (!selected)
        return;
    auto card = selected->gameObject()->GetComponent<OfferCard>();
    // The product id comes from the offer held by the card. A selected object without an OfferCard
    // gives an empty id, which is then looked up like any other.
    const std::string productId = card ? card->OfferObj.Type.Str() : std::string();
    auto item = ItemFor(productId);
    if (!item) {
        log::Error("IAPCreditsScreen: no presentation for the product {}", productId);
        return;
    }
    log::Info("Running on a mobile device.");
    try {
        _iapService->OnPurchaseClicked(item->Name, productId);
    } catch (const std::exception& e) {
        log::Error("IAPCreditsScreen: the purchase could not start: {}", e.what());
        // Returning here leaves the button enabled, so the player can try again after a purchase
        // that did not start. It is disabled only once the purchase call has gone through.
        return;
    }
    if (_buyButton)
        _buyButton->DisableButton();
}

void IAPCreditsScreen::HandleCardSelectedEvent() {
    if (_buyButton)
        _buyButton->EnableButton();
}

void IAPCreditsScreen::HandleAfterValidatePurchaseEvent() {
    // The screen's end is recorded before CloseSelf, which can lead to the screen's disposal.
    SendScreenEndedToAnalytics(ReasonsToEnded::finish_action, "event:AfterValidatePurchaseEvent");
    if (_buyButton)
        _buyButton->EnableButton();
    CloseSelf();
}

void IAPCreditsScreen::HandleBackButtonClick() {
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button,
                               _closeButton ? _closeButton->gameObject()->name() : std::string());
    CloseSelf();
}

// ---- the wallet charge --------------------------------------------------------------------

void IAPCreditsScreen::handleKavrinCreateCharge(std::string productId) {
    log::Info("IAPCreditsScreen: charge for {}", productId);
    // CreateCharge takes a weak_ptr, so the temporary shared pointer made here does not prolong
    // the screen's life.
    CreateCharge(std::static_pointer_cast<IAPCreditsScreen>(shared_from_this()),
                 std::move(productId))
        .Forget();
}

tasks::Task<void> IAPCreditsScreen::CreateCharge(std::weak_ptr<IAPCreditsScreen> weak,
                                                 std::string productId) {
    // Only the service is held across the request; the screen is locked just long enough to read
    // it. If either is missing, no charge is made.
    std::shared_ptr<IIAPService> service;
    if (auto self = weak.lock())
        service = self->_iapService;
    if (!service)
        co_return;
    KavrinPayload payload;
    payload.ProductId = json::Text(productId);
    tasks::Task<KavrinCharge> create = service->CreateChargeKavrinRpc(payload);
    const KavrinCharge charge = co_await create;
    const std::string url = charge.PaymentUrl.Str();
    log::Info("file: IAPCreditScreen:145  URL: {}", http::RedactUrl(url));
    // A charge counts as created only if it has an id, since the status polling needs one.
    if (charge.ChargeId.Str().empty()) {
        log::Error("Failed to create charge");
        co_return;
    }
    // The answer may arrive after the player has left; then no payment page is opened and no
    // polling starts.
    auto self = weak.lock();
    if (!self || self->Closed())
        co_return;
    if (!IsPaymentAddress(url)) {
        log::Error("IAPCreditsScreen: the payment page {} is not an https address; not opened",
                   http::RedactUrl(url));
        co_return;
    }
    log::Info("Output from handleKavrinCreateCharge: {}", http::RedactUrl(url));
    http::OpenUrl(url);
    // Polling starts right after the page is opened and runs on by itself until the charge is
    // settled, a request fails or the screen closes.
    CheckPaymentStatus(self, charge.ChargeId.Str()).Forget();
}

tasks::Task<void> IAPCreditsScreen::CheckPaymentStatus(std::weak_ptr<IAPCreditsScreen> weak,
                                                       std::string chargeId) {
    log::Info("Payment Status Checking Started with Charge: {}", chargeId);
    // Each pass sends one status request. SUCCESS, FAILURE, an error or a closed screen ends the
    // loop; other statuses wait for PaymentStatusInterval and ask again.
    while (true) {
        std::shared_ptr<http::HttpClient> client;
        tasks::CancellationToken token;
        std::string url;
        {
            // This inner scope copies out what the request needs and then drops the lock, so the
            // screen is not kept alive while the request is under way.
            auto self = weak.lock();
            if (!self || self->Closed())
                co_return;
            // Created on the first poll and reused by later ones; OnDestroy shuts it down.
            if (!self->_http)
                self->_http = std::make_shared<http::HttpClient>();
            client = self->_http;
            // Dispose cancels this token, which is passed to both the request and the delay.
            token = self->_lifetime->Token();
            url = PaymentStatusUrl(self->_creditsItemDataRef
                                       ? self->_creditsItemDataRef->walletBackendUrl
                                       : std::string(),
                                   chargeId);
        }
        http::HttpRequest request = http::HttpRequest::Get(url);
        request.cancellation = token;
        http::HttpResponse response;
        try {
            tasks::Task<http::HttpResponse> sent = client->SendAsync(std::move(request));
            response = co_await sent;
            response.EnsureSuccess();
        } catch (const tasks::OperationCanceledException&) {
            // Cancellation is handled ahead of the general catch, so leaving the screen ends the
            // polling quietly and is not logged as an error.
            co_return;
        } catch (const std::exception& e) {
            log::Error("Error: {}", e.what());
            co_return;
        }
        const Json body = Json::parse(response.body, nullptr, false);
        if (body.is_discarded()) {
            log::Error("IAPCreditsScreen: the payment status does not read");
            co_return;
        }
        if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) {
            log::Error("Invalid response format.");
            co_return;
        }
        const Json& data = body["data"];
        // A missing or non-text status becomes an empty string, which matches neither final state
        // and so leads to another poll.
        const std::string status = data.contains("status") && data["status"].is_string()
                                       ? data["status"].get<std::string>()
                                       : std::string();
        auto self = weak.lock();
        if (!self || self->Closed())
            co_return;
        if (status == "SUCCESS") {
            log::Info("Status: SUCCESS");
            self->handleKavrinPaymentSuccess(chargeId);
            co_return;
        }
        if (status == "FAILURE") {
            log::Info("Status: FAILED");
            self->handleKavrinPaymentFail();
            co_return;
        }
        log::Info("Status: {}", status);
        // Lets go of the screen before the delay for the same reason as before the request; the
        // next pass locks it again.
        self.reset();
        try {
            co_await tasks::DelaySeconds(PaymentStatusInterval, token);
        } catch (const tasks::OperationCanceledException&) {
            co_return;
        }
    }
}

void IAPCreditsScreen::handleKavrinPaymentSuccess(std::string transactionId) {
    // VerifyCharge is given the service itself rather than the screen, so the verification can
    // finish even if the screen closes meanwhile.
    if (_iapService)
        VerifyCharge(_iapService, std::move(transactionId)).Forget();
}

tasks::Task<void> IAPCreditsScreen::VerifyCharge(std::shared_ptr<IIAPService> service,
                                                 std::string transactionId) {
    KavrinCheckStatusPayload payload;
    payload.TransactionId = json::Text(transactionId);
    tasks::Task<KavrinChargeVerification> verify = service->VerifyChargeKavrinRpc(payload);
    const KavrinChargeVerification answer = co_await verify;
    // The answer is only logged; nothing on the screen changes with it.
    log::Info("Outut IAPCreditScreen - L 160 : {}", answer.success ? "True" : "False");
}

void IAPCreditsScreen::handleKavrinPaymentFail() {
    log::Info("Payment Failed");
}

// ---- tear-down ----------------------------------------------------------------------------

void IAPCreditsScreen::Dispose() {
    // Can run twice, as OnDestroy calls it again, and also before Setup, when _lifetime is still
    // null.
    _disposed = true;
    if (_buyButton)
        _buyButton->Dispose();
    _eventHandles.RemoveAll();
    if (_lifetime)
        _lifetime->Cancel();
}

void IAPCreditsScreen::OnDestroy() {
    // Disposing first cancels a running poll before its HTTP client is shut down. The client stays
    // up through a plain Dispose.
    Dispose();
    if (_http)
        _http->Shutdown();
}

}  // namespace gorvane
