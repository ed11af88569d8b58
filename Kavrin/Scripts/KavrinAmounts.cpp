/*
 * Turns hexadecimal token amounts into decimal text and builds from them the readable lines of a
 * batch of route actions. FormatBatch sends each amount through RouteAmount to HexToNumber, which
 * parses it into a big integer and then places the decimal point in its digits as text. No step
 * uses floating point, so large amounts keep every digit.
 */
#include "Kavrin/Scripts/KavrinAmounts.h"
#include "Platform/Text/Hex.h"

#include <fmt/format.h>

#include <stdexcept>

namespace gorvane::kavrin {

namespace {

// An amount of a route action in whole units of its token.
std::string RouteAmount(const std::shared_ptr<BigNumberObj>& amount,
                        const std::shared_ptr<TokenMetadata>& token) {
    if (!amount || !token) {
        throw std::runtime_error("A route action has no amount or no token");
    }
    return KavrinAmounts::HexToNumber(amount->hex.Str(), token->decimals);
}

}  // namespace

FormattedBatch KavrinAmounts::FormatBatch(const std::string& title,
                                          const json::List<RouteAction>& actions) {
    FormattedBatch batch;
    // This type stands for an empty list. Each recognised action overwrites it, so the last one
    // decides: a swap followed by a bridge gives BRIDGE, with both lines listed.
    batch.type = BatchType::TRANSFER;
    batch.title = json::Text(title);
    batch.operations = json::List<json::Text>::Empty();
    // An action with several kinds of data uses the first found in the order transfer, swap,
    // bridge; one with none adds no line.
    for (const RouteAction& action : actions) {
        if (const auto& transfer = action.transferData) {
            batch.type = BatchType::TRANSFER;
            batch.operations.push_back(json::Text(fmt::format(
                "- Transfer {} {} in {}", RouteAmount(transfer->fromAmount, transfer->fromToken),
                transfer->fromToken->symbol.Str(), json::EnumName(transfer->fromChain))));
        } else if (const auto& swap = action.swapData) {
            batch.type = BatchType::SWAP;
            // Both amounts are worked out before the line is formatted, because RouteAmount throws
            // when a token is missing and the symbols read below need both tokens.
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
            // A bridge line names two chains, each taken from its token, where a transfer or swap
            // line names only the action's source chain.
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

int KavrinAmounts::HexCharToInt(char c) {
    if (const int value = text::HexValue(c); value >= 0)
        return value;
    throw std::invalid_argument(std::string("Invalid hex character: ") + c);
}

json::BigInteger KavrinAmounts::ParseHexToBigInteger(std::string_view hex) {
    if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) {
        hex.remove_prefix(2);
    }
    json::BigInteger value;
    for (const char c : hex) {
        // Each digit shifts the value by one hex place: "0x1F" gives 1, then 1 * 16 + 15 = 31.
        // Empty text or a bare "0x" leaves zero.
        value.Value() = value.Value() * 16 + HexCharToInt(c);
    }
    return value;
}

std::string KavrinAmounts::HexToNumber(std::string_view hex, int decimals) {
    // A negative count would turn into a huge size in the cast below.
    if (decimals < 0) {
        throw std::invalid_argument("decimals must not be negative");
    }
    std::string digits = ParseHexToBigInteger(hex).ToString();
    if (decimals == 0) {
        return digits;
    }
    const auto scale = static_cast<std::size_t>(decimals);
    // Padding guarantees at least one whole digit. "0x32" with 3 decimals is "50", gets 3 + 1 - 2
    // = 2 zeros to become "0050", and splits into "0" and "050", which ends as "0.05".
    if (digits.size() <= scale) {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    // Only zeros at the end of the fraction go; if nothing is left the point goes too, so "1000"
    // with 3 decimals gives "1".
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? whole : whole + "." + fraction;
}

}  // namespace gorvane::kavrin
