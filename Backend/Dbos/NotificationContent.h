/*
 * Gathers the fields of the different notifications into one flat record, with a JSON key for
 * each. Nothing here ties a field to a particular type or Code, so a reader has to decide from
 * those two which of the others to use.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Backend/Struct/PlayerReward.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/NotificationCode.h"
#include "Backend/Types/NotificationType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The JSON content of a server notification. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct NotificationContent {
    using Marker = IDbo;

    gorvane::NotificationType type{};
    // Its JSON key is "Code" with a capital C, unlike the other keys of this record, which start
    // in lower case.
    gorvane::NotificationCode Code{};
    bool persistent = false;
    json::Text monsterId;
    // Optional, so a notification without a level differs from one with level 0.
    std::optional<std::int32_t> level;
    json::Text senderId;
    json::Text matchId;
    json::Text winnerId;
    // Mail that carries the rewards.
    json::Text mailId;
    json::Text playerRewardKey;
    // The elements are shared pointers: copying the list shares the PlayerReward objects, and an
    // element can be null.
    json::List<std::shared_ptr<gorvane::PlayerReward>> rewards;
    json::List<json::Text> monsterIds;
    json::Text description;
    json::Text version;

    static constexpr auto JsonMembers() {
        // A tuple is used because the Field entries differ in type with the member they point to.
        // A new data member needs its own entry here to be part of this mapping.
        return std::tuple{
            json::Field{&NotificationContent::type, "type"},
            json::Field{&NotificationContent::Code, "Code"},
            json::Field{&NotificationContent::persistent, "persistent"},
            json::Field{&NotificationContent::monsterId, "monsterId"},
            json::Field{&NotificationContent::level, "level"},
            json::Field{&NotificationContent::senderId, "senderId"},
            json::Field{&NotificationContent::matchId, "matchId"},
            json::Field{&NotificationContent::winnerId, "winnerId"},
            json::Field{&NotificationContent::mailId, "mailId"},
            json::Field{&NotificationContent::playerRewardKey, "playerRewardKey"},
            json::Field{&NotificationContent::rewards, "rewards"},
            json::Field{&NotificationContent::monsterIds, "monsterIds"},
            json::Field{&NotificationContent::description, "description"},
            json::Field{&NotificationContent::version, "version"},
        };
    }
};

}  // namespace gorvane
