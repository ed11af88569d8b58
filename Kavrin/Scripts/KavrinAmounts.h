#pragma once
// Token amounts of the wallet service: hex amounts in whole units, and the lines a payment
// route's batch shows.
#include <string>
#include <string_view>

#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Platform/Json/BigInteger.h"

namespace gorvane::kavrin {

class KavrinAmounts {
public:
    // The amount in whole units with `decimals` implied decimals, exactly, trailing zeros of
    // the fraction removed. Throws std::invalid_argument for a bad hex text or negative decimals.
    static std::string HexToNumber(std::string_view hex, int decimals);
    static json::BigInteger ParseHexToBigInteger(std::string_view hex);
    static int HexCharToInt(char c);
    // The lines a route batch shows, one per transfer, swap or bridge; its type is that of the
    // last action that added a line (TRANSFER when none did). Throws std::runtime_error for an
    // action without its amounts or tokens.
    static FormattedBatch FormatBatch(const std::string& title,
                                      const json::List<RouteAction>& actions);
};

}  // namespace gorvane::kavrin
