/*
 * Renders wallet records as labelled lines and turns a refresh request into form fields. Rendering
 * goes down the nested records: a route estimate asks its estimation and destination for their
 * texts, and the estimation asks its batches. Nested texts are inserted with their own line breaks
 * and without indentation.
 */
#include "Kavrin/Scripts/Records/KavrinRecords.h"

#include <fmt/format.h>

namespace gorvane::kavrin {

namespace {

// A null record gives an empty text, so its label still appears with nothing behind it.
template <class T>
std::string TextOf(const std::shared_ptr<T>& record) {
    return record ? record->ToString() : std::string();
}

std::string Join(const json::List<json::Text>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator stands between entries only, so one entry comes out unchanged.
        if (i > 0) {
            out += separator;
        }
        out += items[i].Str();
    }
    return out;
}

}  // namespace

std::string TokenMetadata::ToString() const {
    return fmt::format("symbol: {}\nname: {}\ndecimals: {}\naddress: {}\nlogoURI: {}\nchain: {}",
                       symbol.Str(), name.Str(), decimals, address.Str(), logoURI.Str(),
                       json::EnumName(chain));
}

std::string Credentials::ToString() const {
    return "scope: " + scope.Str() + "\nexpires_in: " + expires_in.Str() +
           "\ntoken_type: " + token_type.Str();
}

std::string ChargeResponse::ToString() const {
    return "Charge Response: \nPayment Url: " + paymentUrl.Str() + "\nCharge Id: " + chargeId.Str();
}

std::string FormattedBatch::ToString() const {
    return fmt::format("type: {}\ntitle: {}\noperations: {}", json::EnumName(type), title.Str(),
                       Join(operations, "\n- "));
}

// The route line is built from routeParsed; the member named route is not printed.
std::string PayRouteTotalEstimation::ToString() const {
    std::string route;
    for (std::size_t i = 0; i < routeParsed.size(); ++i) {
        if (i > 0) {
            route += "\n";
        }
        route += routeParsed[i].ToString();
    }
    return fmt::format("costUsd: {}\ntimeEstimate: {}\ngas: {}\nroute: {}", costUsd.ToString(),
                       timeEstimate, gas.Str(), route);
}

std::string PayRouteDestinationEstimate::ToString() const {
    return "toAmount: " + toAmount.Str() + "\ntoAddress: " + toAddress.Str() +
           "\ntoChain: " + toChain.Str() + "\ntoToken: " + TextOf(toToken);
}

// Prints total but not totalUsd.
std::string PayRouteEstimate::ToString() const {
    return fmt::format(
        "txId: {}\nstatus: {}\ntotal: {}\nestimation: {}\nto: {}\nstartTimestamp: {}\n"
        "limitTimestamp: {}",
        txId.Str(), json::EnumName(status), total.ToString(), TextOf(estimation), TextOf(to),
        startTimestamp, limitTimestamp);
}

std::string TransferNftResponse::ToString() const {
    return "approveTxHash: " + approveTxHash.Str() +
           ",\nuserOperationHash: " + userOperationHash.Str();
}

// The values go in as they are; no url-encoding happens here.
std::vector<http::FormField> RefreshTokenReqBody::ToForm() const {
    return {{"grant_type", grant_type.Str()},
            {"refresh_token", refresh_token.Str()},
            {"client_id", client_id.Str()}};
}

}  // namespace gorvane::kavrin
