#pragma once
// The body of "reportUserAfterMatchRpc": the reported opponent, the match and the reason (the
// index of ReportPlayerScreen::ReportReason). Value record: copied when handed on.
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct ReportUserPayload {
    using Marker = IPayload;

    json::Text MatchId{};
    json::Text UserId{};
    // Absent: no reason given.
    std::optional<std::int64_t> Reason{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ReportUserPayload::MatchId, "matchId"},
            json::Field{&ReportUserPayload::UserId, "userId"},
            json::Field{&ReportUserPayload::Reason, "reason"},
        };
    }
};

}  // namespace gorvane
