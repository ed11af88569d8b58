/*
 * Runs wallet operations from button clicks and reports their results in the log. Each public
 * operation starts a task and detaches it, and the wallet client is looked up anew for each one.
 * The operations share the stored charge id: a charge must have been created before its PIN page,
 * route estimate or payment does anything, and until then those three return silently. Payment,
 * estimate and NFT transfer log their own failures, while charge creation and the PIN pages let
 * theirs leave the task.
 */
#include "Developers/Wallet/TestKavrinManager.h"

#include <exception>
#include <stdexcept>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Try.h"
#include "Platform/UI/Canvas.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Core/WeakCall.h"

namespace gorvane::developers {

namespace {

using kavrin::KavrinManager;

// Throws instead of returning null, so callers can use the result unchecked. Called inside a
// coroutine, the throw becomes that task's failure.
std::shared_ptr<KavrinManager> WalletClient() {
    auto client = KavrinManager::Instance();
    if (!client) {
        throw std::runtime_error("There is no wallet client (KavrinManager) in the scene");
    }
    return client;
}

// The on-ramp page in the device's browser. Only a web page opens: the address comes from the
// wallet service's answer.
void OpenOnrampLink(const std::string& link) {
    if (link.rfind("https://", 0) != 0) {
        log::Warning("The on-ramp link is not an https address; it is not opened");
        return;
    }
    if (engine::Engine* engine = engine::Engine::Current()) {
        engine->application().OpenURL(link);
    }
}

// The failure of a payment or route estimate; `OnrampError` is the not-enough-funds error.
template <class OnrampError>
void LogPaymentFailure(const std::string& prefix, std::exception_ptr failure) {
    // Rethrowing is how the stored failure gets sorted by type. The specific handler has to stay
    // first: if its error type derives from std::exception, the general handler would catch it and
    // the link would be lost. Anything that is not a std::exception passes both handlers and fails
    // the calling task.
    try {
        std::rethrow_exception(failure);
    } catch (const OnrampError& error) {
        log::Error(prefix + error.what());
        log::Error("onRampLink: " + error.onrampLink);
        OpenOnrampLink(error.onrampLink);
    } catch (const std::exception& error) {
        log::Error(prefix + error.what());
    }
}

// Paying and estimating share one shape: the wallet client's operation on the stored charge, the
// answer logged as text, and the operation's not-enough-funds error logged with its link, which
// opens. `bench` keeps the bench alive until the operation ends.
template <class Answer, class OnrampError>
tasks::Task<void> RunOnCharge(
    std::shared_ptr<TestKavrinManager> bench, std::string chargeId, std::string prefix,
    tasks::Task<std::shared_ptr<Answer>> (KavrinManager::*operation)(std::string),
    std::string (*text)(const Answer&)) {
    // The client is looked up inside the lambda, so a missing one throws within Try and is
    // reported with the same prefix as a failed operation. Capturing by reference works because
    // the parameters were taken by value and live in the coroutine's frame until the await ends.
    const tasks::Outcome<std::shared_ptr<Answer>> answer =
        co_await tasks::Try([&] { return ((*WalletClient()).*operation)(chargeId); });
    // Three endings, tested in this order: the operation failed, it succeeded with a null answer,
    // or it has an answer to print. The outcome must be tested before it is dereferenced.
    if (!answer) {
        LogPaymentFailure<OnrampError>(prefix, answer.Error());
    } else if (!*answer) {
        log::Error(prefix + "The answer is empty");
    } else {
        log::Info(text(**answer));
    }
}

}  // namespace

// Works only while a shared_ptr owns the bench, because shared_from_this needs one. The coroutines
// hold the result so that the bench outlives their awaits.
std::shared_ptr<TestKavrinManager> TestKavrinManager::Self() {
    return std::static_pointer_cast<TestKavrinManager>(shared_from_this());
}

void TestKavrinManager::CreateCharge() {
    CreateChargeAsync().Forget();
}

void TestKavrinManager::PayCharge() {
    PayChargeAsync().Forget();
}

void TestKavrinManager::GetRouteEstimation() {
    GetRouteEstimationAsync().Forget();
}

void TestKavrinManager::TransferNft() {
    TransferNftAsync().Forget();
}

void TestKavrinManager::OpenPinCode() {
    if (_chargeId) {
        // The id is copied into the task, so a charge created later does not change the page this
        // call opens.
        OpenPinPageAsync(*_chargeId).Forget();
    }
}

void TestKavrinManager::OpenPinCodeForNftTransfer() {
    OpenPinPageAsync(kavrin::PincodeTargets::SendNft).Forget();
}

// A task only so that a failure (no wallet client) goes to the log of unobserved failures, as
// the other operations' do, instead of out of the button's click.
tasks::Task<void> TestKavrinManager::OpenPinPageAsync(std::string target) {
    WalletClient()->OpenPinCode(target);
    co_return;
}

tasks::Task<void> TestKavrinManager::CreateChargeAsync() {
    // Never read again, but needed: the charge id is written to the bench after the await, when
    // nobody else may be holding it.
    auto self = Self();
    kavrin::ChargeItem item;
    item.name = json::Text("Your Item");
    item.image = json::Text(std::string(SampleSite) + "/images/your-item.png");
    item.amount = 2;
    item.quantity = 1;
    kavrin::ChargeReqBody charge;
    charge.chain = kavrin::SupportedChains::POLYGON;
    charge.symbol = json::Text("MATIC");
    // Equal to the single item's amount times its quantity, 2 x 1; change them together.
    charge.amount = 2;
    charge.tokenAddress = json::Text("0x0000000000000000000000000000000000000000");
    charge.items = json::List<kavrin::ChargeItem>{item};
    charge.successUrl = json::Text(std::string(SampleSite) + "/success");
    charge.cancelUrl = json::Text(std::string(SampleSite) + "/cancel");
    // Failures are not caught here: the wallet client has logged them.
    tasks::Task<std::shared_ptr<kavrin::ChargeResponse>> creating =
        WalletClient()->CreateCharge(std::move(charge), false, false, nullptr);
    const std::shared_ptr<kavrin::ChargeResponse> created = co_await creating;
    if (!created) {
        throw std::runtime_error("The charge answer is empty: no charge id");
    }
    // Reached only on success, so a failed creation leaves the previous charge in use. When two
    // creations overlap, the one that finishes last sets the id.
    _chargeId = created->chargeId.Str();
}

tasks::Task<void> TestKavrinManager::PayChargeAsync() {
    // A plain function, not a coroutine: it returns the task of RunOnCharge, which owns copies of
    // the bench pointer and the id. A new charge arriving meanwhile does not alter the one being
    // paid.
    if (!_chargeId) {
        return tasks::CompletedTask();
    }
    return RunOnCharge<kavrin::PayResponse, kavrin::PayError>(
        Self(), *_chargeId,
        "An error occurred while paying the charge: ", &KavrinManager::PayCharge,
        // The answer has no text form of its own: its type name stands for it.
        [](const kavrin::PayResponse&) { return std::string("Kavrin.PayResponse"); });
}

tasks::Task<void> TestKavrinManager::GetRouteEstimationAsync() {
    if (!_chargeId) {
        return tasks::CompletedTask();
    }
    // The error type appears in no argument, so it cannot be deduced and must be named. The lambda
    // must stay without captures to convert to the function pointer that RunOnCharge takes.
    return RunOnCharge<kavrin::PayRouteEstimate, kavrin::RouteEstimateError>(
        Self(), *_chargeId, "An error occurred while getting the route estimation: ",
        &KavrinManager::GetRouteEstimation,
        [](const kavrin::PayRouteEstimate& route) { return route.ToString(); });
}

tasks::Task<void> TestKavrinManager::TransferNftAsync() {
    auto self = Self();
    // Covers the checks as well as the transfer, so the exceptions thrown below for an empty list,
    // no match or an empty answer end as one log line and the task completes normally.
    try {
        auto client = WalletClient();
        if (client->Nfts.empty()) {
            throw std::runtime_error("No NFTs found");
        }
        // Points into the client's own list. The fields needed are copied into the parameters
        // before the await and the pointer is not used after it, since the list could change while
        // this coroutine is suspended.
        const kavrin::Nft* chosen = nullptr;
        for (const kavrin::Nft& nft : client->Nfts) {
            // Both conditions must hold, and the first match wins. Given an ERC721 on another
            // chain, a Polygon token of another type and then a Polygon ERC721, the third is
            // chosen.
            if (nft.chain == kavrin::SupportedChains::POLYGON && nft.tokenType.Str() == "ERC721") {
                chosen = &nft;
                break;
            }
        }
        if (!chosen) {
            throw std::runtime_error("No NFTs found for the selected chain and token type");
        }
        kavrin::NftDataParams params;
        params.fromAddress = chosen->walletAddress;
        params.toAddress = json::Text("");
        params.chain = chosen->chain;
        params.nftTokenAddress = chosen->address;
        params.tokenId = chosen->tokenId;
        params.reason = json::Text("Testing NFT transfer");
        tasks::Task<std::shared_ptr<kavrin::TransferNftResponse>> sending =
            client->TransferNft(std::move(params));
        const std::shared_ptr<kavrin::TransferNftResponse> sent = co_await sending;
        if (!sent) {
            throw std::runtime_error("The transfer answer is empty");
        }
        log::Info("NFT transferred successfully: " + sent->ToString());
    } catch (const std::exception& error) {
        log::Error(std::string("An error occurred while transferring the NFT: ") + error.what());
    }
}

std::shared_ptr<TestKavrinManager> CreateWalletTestBench() {
    auto root = engine::GameObject::Create("WalletTestBench");
    root->AddComponent<ui::Canvas>();
    root->AddComponent<ui::GraphicRaycaster>();
    auto bench = root->AddComponent<TestKavrinManager>();
    using Operation = void (TestKavrinManager::*)();
    // One row per button: the name gives both the object name, such as "PayChargeButton", and the
    // text passed along with it. A new operation needs only a row here, provided it takes no
    // arguments and returns void.
    const std::pair<const char*, Operation> buttons[] = {
        {"CreateCharge", &TestKavrinManager::CreateCharge},
        {"OpenPinCode", &TestKavrinManager::OpenPinCode},
        {"GetRouteEstimation", &TestKavrinManager::GetRouteEstimation},
        {"PayCharge", &TestKavrinManager::PayCharge},
        {"OpenPinCodeForNftTransfer", &TestKavrinManager::OpenPinCodeForNftTransfer},
        {"TransferNft", &TestKavrinManager::TransferNft},
    };
    for (const auto& [name, operation] : buttons) {
        auto button = scene_parts::AddButton(*root, std::string(name) + "Button", name);
        button->Hold(button->onClick.AddListener(WeakCall(*bench, operation)));
    }
    return bench;
}

void BuildWalletTestScene(engine::Scene&) {
    CreateWalletTestBench();
}

}  // namespace gorvane::developers
