#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// Price of a store entry. Shared record: held through std::shared_ptr, one instance for every
// holder.
struct PriceOptions {
    // A flag the client does not read.
    bool CoinType = false;
    // Price before discount.
    std::int32_t Price = 0;
    bool HasLimit = false;
    std::int32_t QuantityLeft = 0;
    // Fraction taken off.
    std::optional<float> Discount;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PriceOptions::CoinType, "coinType"},
            json::Field{&PriceOptions::Price, "price"},
            json::Field{&PriceOptions::HasLimit, "hasLimit"},
            json::Field{&PriceOptions::QuantityLeft, "quantityLeft"},
            json::Field{&PriceOptions::Discount, "discount"},
        };
    }
};

}  // namespace gorvane
