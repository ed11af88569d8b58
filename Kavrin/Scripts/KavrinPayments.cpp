/*
 * Creates, prices and pays charges and transfers NFTs through the shared session, which holds the
 * request headers and the wrapped key. The order of calls matters: CreateCharge drops the held
 * key, GetWrappedDek or another writer of the session's field supplies a new one, and PayCharge
 * sends it and drops it once paid. PayCharge and TransferNft do not fetch a key themselves and
 * fail when none is held. Refusals and unusable answers become exceptions, which are logged and
 * rethrown to the awaiting caller.
 */
#include "Kavrin/Scripts/KavrinPayments.h"

#include <chrono>
#include <stdexcept>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinAmounts.h"
#include "Platform/Log/Log.h"

namespace gorvane::kavrin {

namespace {

// Both codes lead to the on-ramp errors. PayCharge also recognises a third case by its message
// text, which is not covered here.
bool IsInsufficientFunds(const std::string& code) {
    return code == "empty-balances" || code == "insufficient-balances";
}

// The error answer of a refused payment or route request (both have this shape); throws
// `noError` when it holds no error record.
PayResponseOnRampLink ReadRefusal(const WebRequestResponse& response, const char* noError) {
    // A body that is not valid JSON throws from the parser here and ends in the caller's general
    // handler.
    auto refused = json::FromJson<PayResponseOnRampLink>(response.Data().Str());
    // Callers dereference `error` without a check of their own, so a refusal without one must not
    // get past this point.
    if (!refused.error) {
        throw std::runtime_error(noError);
    }
    return refused;
}

}  // namespace

// Answers from the session while the held key is unexpired, otherwise asks the backend and stores
// the new key with its expiry. Unlike the payment calls it has no EDITOR shortcut.
tasks::Task<std::string> KavrinPayments::GetWrappedDek() {
    try {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // Both times are in milliseconds. The emptiness test matters because CreateCharge,
        // PayCharge and TransferNft clear the key but leave the old expiry behind. A key stored
        // with an expiry of 0 counts as expired and is fetched again.
        if (!_session._wrappedDek.IsNullOrEmpty() && now < _session._wrappedDekExpiration) {
            co_return _session._wrappedDek.Str();
        }
        tasks::Task<WebRequestResponse> send =
            _session.PostAuthorized("/createOrRecoverAccount", "");
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        const auto answer = json::FromJson<WrappedDekFormatResponse>(response.Data().Str());
        // The key is itself a token that carries its expiry. Reading it before either field is
        // assigned means that a throw here leaves the session's key and expiry as they were.
        const std::int64_t exp = JwtUtils::GetTokenExpirationTime(answer.data.Str());
        _session._wrappedDek = answer.data;
        // Token expiry is counted in seconds and the clock above in milliseconds, so an `exp` of
        // 2000 is stored as 2000000.
        _session._wrappedDekExpiration = exp * 1000;
        co_return _session._wrappedDek.Str();
    } catch (const std::exception& failure) {
        log::Error(std::string("Error fetching wrapped DEK: ") + failure.what());
        throw;
    }
}

tasks::Task<std::shared_ptr<ChargeResponse>> KavrinPayments::CreateCharge(
    ChargeReqBody chargeReq, bool isTest, bool isDirectTransfer,
    std::shared_ptr<CallSmartContractProps> callSmartContractProps) {
    // This return comes before the key is dropped, so in EDITOR the session stays untouched.
    if (_settings._environment == Environment::EDITOR) {
        co_return nullptr;
    }
    // A key obtained before this charge must not pay for it: the next PayCharge fails until a new
    // key is in the session. It is dropped before the request, so a failed creation loses it too.
    _session._wrappedDek = json::Text();
    try {
        CreateChargeReqBodyWrapper body;
        body.isTest = isTest;
        body.isDirectTransfer = isDirectTransfer;
        body.chargeData = std::make_shared<ChargeReqBody>(std::move(chargeReq));
        body.callSmartContractProps = std::move(callSmartContractProps);
        // OmitNulls keeps an absent `callSmartContractProps` out of the body instead of sending it
        // as null.
        tasks::Task<WebRequestResponse> send =
            _session.PostAuthorized("/createCharge", WriteJson(body, OmitNulls));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        auto charge = json::FromJson<CreateChargeResponseWrapper>(response.Data().Str()).data;
        // A successful status does not guarantee a charge in the answer, and the log line below
        // dereferences it.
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

// Sends the held key with the transaction id. Missing funds surface as PayError so that the caller
// can offer the on-ramp link; other failures stay general exceptions.
tasks::Task<std::shared_ptr<PayResponse>> KavrinPayments::PayCharge(std::string transactionId) {
    if (_settings._environment == Environment::EDITOR) {
        co_return nullptr;
    }
    try {
        // The refresh has to finish before the request is sent, because it replaces the bearer
        // token in the shared headers.
        tasks::Task<void> check = _session.CheckJwtExpiration();
        co_await check;
        // Tested after the await above, since the session can change while this coroutine is
        // suspended.
        if (_session._wrappedDek.IsNullOrEmpty()) {
            throw std::runtime_error("There was an error getting the wrapped dek");
        }
        const PayChargeReqBody body{_session._wrappedDek, json::Text(transactionId)};
        tasks::Task<WebRequestResponse> send = _session.PostAuthorized("/pay", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            const auto refused = ReadRefusal(response, "Payment failed: the answer holds no error");
            // Missing funds are recognised by code or, for the bridge case, by a phrase anywhere
            // in the message. The phrase is matched exactly, including case, so a rewording by the
            // backend would turn this into a general failure.
            if (IsInsufficientFunds(refused.error->code.Str()) ||
                refused.error->message.Str().find("Not sufficient funds to bridge") !=
                    std::string::npos) {
                // The link is optional: without `data` the error still says that funds are
                // missing, with an empty link.
                throw PayError("insufficient balances",
                               refused.data ? refused.data->onrampLink.Str() : std::string());
            }
            // The code is preferred and the message stands in only when the code is null or empty.
            throw std::runtime_error("Payment failed: " + (refused.error->code.IsNullOrEmpty()
                                                               ? refused.error->message.Str()
                                                               : refused.error->code.Str()));
        }
        auto paid = json::FromJson<std::shared_ptr<PayResponse>>(response.Data().Str());
        _logger.Log("Kavrin.PayResponse");
        // Reached only after the answer has been parsed. A payment that throws earlier leaves the
        // key in the session.
        _session._wrappedDek = json::Text();
        co_return paid;
    } catch (const PayError& failure) {
        // This handler must stay ahead of the general one, which would otherwise take the error
        // and log it without the on-ramp hint.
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

// Needs a current access token but no wrapped key, so an estimate can be asked for before the key
// is fetched and does not use it up.
tasks::Task<std::shared_ptr<PayRouteEstimate>> KavrinPayments::GetRouteEstimation(
    std::string transactionId) {
    if (_settings._environment == Environment::EDITOR) {
        co_return nullptr;
    }
    try {
        tasks::Task<void> check = _session.CheckJwtExpiration();
        co_await check;
        const RouteEstimationBodyWrapper body{json::Text(transactionId)};
        tasks::Task<WebRequestResponse> send =
            _session.PostAuthorized("/pay/route", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            const OnRampErrorFormatResponse refused =
                ReadRefusal(response, "The route answer holds no error");
            // Stricter than PayCharge: the on-ramp error is raised only when `data` is there to
            // supply the link. Without it the refusal falls through to the general error with the
            // backend's message.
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
        // The route arrives as a string that itself holds JSON, so it needs a second parse.
        // Malformed route text fails the whole estimate.
        const auto batches =
            json::FromJson<json::List<RouteBatch>>(answer.data->estimation->route.Str());
        // The parsed route goes into a copy of the estimation, and the copied outer record is then
        // pointed at it. The decoded answer stays unchanged.
        auto estimation = std::make_shared<PayRouteTotalEstimation>(*answer.data->estimation);
        // Starting from an empty list means that a route with no batches gives an empty
        // `routeParsed`. Batches keep the backend's order.
        estimation->routeParsed = json::List<FormattedBatch>::Empty();
        for (const RouteBatch& batch : batches) {
            estimation->routeParsed.push_back(
                KavrinAmounts::FormatBatch(batch.description.Str(), batch.actions));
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

// Runs in EDITOR as well, unlike the charge calls. It needs a held key, which is gone afterwards,
// so every further transfer needs a new one.
tasks::Task<std::shared_ptr<TransferNftResponse>> KavrinPayments::TransferNft(NftDataParams data) {
    try {
        tasks::Task<void> check = _session.CheckJwtExpiration();
        co_await check;
        if (_session._wrappedDek.IsNullOrEmpty()) {
            throw std::runtime_error("There was an error getting the wrapped dek");
        }
        TransferNftRequest body;
        // The request extends NftDataParams, so the caller's fields are moved into its base part
        // in one step and only the key is added.
        static_cast<NftDataParams&>(body) = std::move(data);
        body.wrappedDek = _session._wrappedDek;
        tasks::Task<WebRequestResponse> send =
            _session.PostAuthorized("/transferNft", WriteJson(body));
        const WebRequestResponse response = co_await send;
        if (!response.IsSuccess()) {
            throw std::runtime_error(response.Error().Str());
        }
        auto answer = json::FromJson<TransferNftResponseWrapper>(response.Data().Str()).data;
        if (!answer) {
            throw std::runtime_error("The answer holds no transfer");
        }
        _logger.Log("NFT Transferred: " + answer->approveTxHash.Str());
        _session._wrappedDek = json::Text();
        co_return answer;
    } catch (const std::exception& failure) {
        // The key is single-use: it goes however the transfer ended.
        _session._wrappedDek = json::Text();
        _logger.LogError(std::string("There was an error transferring your NFT, error: ") +
                         failure.what());
        throw;
    }
}

}  // namespace gorvane::kavrin
