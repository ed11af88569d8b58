#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A roulette-ticket offer. Value record: copied when handed on.
struct OfferDbo {
    using Marker = IDbo;

    std::int32_t Id = 0;
    std::int32_t Cost = 0;
    // Offer kind.
    json::Text Type;
    // Tickets in the offer.
    std::int32_t Amount = 0;
    bool OnSale = false;
    json::Text Discount;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&OfferDbo::Id, "id"},         json::Field{&OfferDbo::Cost, "cost"},
            json::Field{&OfferDbo::Type, "type"},     json::Field{&OfferDbo::Amount, "amount"},
            json::Field{&OfferDbo::OnSale, "onSale"}, json::Field{&OfferDbo::Discount, "discount"},
        };
    }
};

}  // namespace gorvane
