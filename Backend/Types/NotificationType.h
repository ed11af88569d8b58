#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// What a notification is about.
GORVANE_JSON_ENUM(NotificationType, FriendRequest = 11, FriendRequestAccepted = 12, LevelUp = 21,
                  LevelUpMonsterReward = 22, RankedUp = 31, NewMessage = 41, MatchResult = 51,
                  DailyRewards = 61, NewSeason = 71, NewSeasonRewards = 72, StakingStarted = 81,
                  StakingEnded = 82, WithdrawCard = 91, WithdrawGVT = 92, ItemReward = 101,
                  AirDrop = 102, UserGift = 103, Maintenance = 1001, ChangeLog = 1002)

}  // namespace gorvane
