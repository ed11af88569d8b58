#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A roulette-ticket product as the ticket-purchase event carries it. Shared record: held through
// std::shared_ptr, one instance for every holder.
struct ProductWheelOfFortune {
    std::int32_t Id = 0;
    json::Text Type;
    std::int32_t Amount = 0;
    bool OnSale = false;
    json::Text Discount;
    std::int32_t Cost = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ProductWheelOfFortune::Id, "id"},
            json::Field{&ProductWheelOfFortune::Type, "type"},
            json::Field{&ProductWheelOfFortune::Amount, "amount"},
            json::Field{&ProductWheelOfFortune::OnSale, "onSale"},
            json::Field{&ProductWheelOfFortune::Discount, "discount"},
            json::Field{&ProductWheelOfFortune::Cost, "cost"},
        };
    }
};

}  // namespace gorvane
