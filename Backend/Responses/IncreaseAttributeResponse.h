#pragma once
#include <cstdint>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// An RPC answer: success and error message. Value record: copied when handed on.
struct IncreaseAttributeResponse {
    bool Success = false;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IncreaseAttributeResponse::Success, "success"},
            json::Field{&IncreaseAttributeResponse::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
