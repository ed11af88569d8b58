#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/PlayerReward.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One mail of the player. Value record: copied when handed on.
struct Mail {
    using Marker = IDbo;

    json::Text Key;
    json::Text Message;
    json::Text Sender;
    // Rewards already received.
    bool Received = false;
    json::List<std::shared_ptr<gorvane::PlayerReward>> Rewards;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Mail::Key, "key"},         json::Field{&Mail::Message, "message"},
            json::Field{&Mail::Sender, "sender"},   json::Field{&Mail::Received, "received"},
            json::Field{&Mail::Rewards, "rewards"},
        };
    }
};

}  // namespace gorvane
