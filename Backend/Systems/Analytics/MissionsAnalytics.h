#pragma once
// Remembers, in the device preferences, which missions of the current mission period were
// already reported as completed, so that each completed mission is reported once per period,
// across restarts too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/MissionDbo.h"
#include "Platform/Json/Enum.h"
#include "Platform/Services/Action.h"

namespace gorvane {

// How a reported mission ended; only battles are reported.
GORVANE_JSON_ENUM(MissionEndedType, battle = 0)

class MissionsAnalytics {
public:
    // Preference key of the stored period start (integer).
    static constexpr std::string_view MissionsStartTime = "MissionsStartTime";
    // Preference key of the reported mission ids of the period: a JSON array of strings.
    static constexpr std::string_view MissionCompletedAnalytics = "MissionCompletedAnalytics";

    // Loads the stored period and reported ids.
    MissionsAnalytics();

    // Raised once for each newly completed mission.
    services::Action<const MissionDbo&>& OnMissionEndedCompleted() {
        return _onMissionEndedCompleted;
    }

    // Takes the player's missions after a match; an empty list changes nothing.
    void UpdateMission(const std::vector<MissionDbo>& missionDbos);

    std::int32_t MissionStartTime() const { return _missionStartTime; }
    // The reported ids of the period, in the order they were first reported.
    const std::vector<std::string>& UserMissionsCompleted() const { return _userMissionsCompleted; }

private:
    void LoadData();
    void SaveAndSendCompletedMissions(const std::vector<MissionDbo>& missionDbos);
    void Save();

    std::int32_t _missionStartTime = 0;
    // Sets kept in insertion order (ids are unique within each).
    std::vector<std::string> _userMissionsCompleted;
    std::vector<std::string> _missionsCompleted;
    services::Action<const MissionDbo&> _onMissionEndedCompleted;
};

}  // namespace gorvane
