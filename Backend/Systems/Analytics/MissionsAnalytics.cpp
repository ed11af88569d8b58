/*
 * Compares each mission list from the server with the ids already reported, raises an event for
 * the new completions and stores the result in the device preferences. The constructor loads the
 * stored state, and each update then changes the members first and saves afterwards. The start
 * time of the list's first mission decides whether the remembered ids still apply.
 */
#include "Backend/Systems/Analytics/MissionsAnalytics.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Platform/Json/Document.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"

namespace gorvane {

namespace {

constexpr const char* kClassName = "MissionsAnalytics";

// A linear search, which keeps the vectors in the order of insertion.
bool Contains(const std::vector<std::string>& set, const std::string& id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

// The ids of a stored JSON array of strings; empty for empty text or null. Throws for any other
// document.
std::vector<std::string> ParseIds(const std::string& text) {
    std::vector<std::string> ids;
    if (text.empty())
        return ids;
    const json::Document document = json::Document::Parse(text);
    if (document.IsNull())
        return ids;
    for (const json::Document& element : document.Elements()) {
        std::string id = element.AsString();
        // Repeated ids are dropped on loading, so ["a","b","a"] becomes a, b. The size comparison
        // in SaveAndSendCompletedMissions relies on unique ids.
        if (!Contains(ids, id))
            ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace

MissionsAnalytics::MissionsAnalytics() {
    LoadData();
}

void MissionsAnalytics::LoadData() {
    auto preferences = prefs::Preferences::Instance();
    _missionStartTime = preferences->GetInt(MissionsStartTime, 0);
    const std::string text = preferences->GetString(MissionCompletedAnalytics, "");
    log::Info("{} LoadData Last startTime {} missionCompleted {}", kClassName, _missionStartTime,
              text);
    try {
        _userMissionsCompleted = ParseIds(text);
    } catch (const std::exception& e) {
        log::Error("{} LoadData value: {} Exception {}", kClassName, text, e.what());
        // Unreadable text is deleted so that it does not fail again at the next start. The period
        // start is kept, and completions start from an empty list.
        preferences->DeleteKey(MissionCompletedAnalytics);
        _userMissionsCompleted.clear();
    }
}

void MissionsAnalytics::UpdateMission(const std::vector<MissionDbo>& missionDbos) {
    // The next step reads front(), which needs at least one mission.
    if (missionDbos.empty())
        return;
    SaveAndSendCompletedMissions(missionDbos);
}

void MissionsAnalytics::SaveAndSendCompletedMissions(const std::vector<MissionDbo>& missionDbos) {
    bool changed = false;
    const std::int32_t periodStart = missionDbos.front().StartTime;
    // 0 stands for "no period stored". A different start time means a new period, whose missions
    // are reported afresh.
    if (_missionStartTime == 0 || _missionStartTime != periodStart) {
        _missionStartTime = periodStart;
        prefs::Preferences::Instance()->SetInt(MissionsStartTime, _missionStartTime);
        _userMissionsCompleted.clear();
        // Forces a save even if nothing is completed yet, so the old period's ids are overwritten
        // with an empty array.
        changed = true;
    }

    _missionsCompleted.clear();
    for (const MissionDbo& mission : missionDbos) {
        if (!mission.Completed)
            continue;
        const std::string& id = mission.Id.Str();
        if (!Contains(_missionsCompleted, id))
            _missionsCompleted.push_back(id);
        if (!Contains(_userMissionsCompleted, id)) {
            // Entered before the event is raised, so a listener that reads UserMissionsCompleted
            // already finds this id.
            _userMissionsCompleted.push_back(id);
            _onMissionEndedCompleted.Invoke(mission);
            changed = true;
        }
    }

    log::Info("{} Count {} mission current {}", kClassName, _userMissionsCompleted.size(),
              _missionsCompleted.size());
    // After the loop every currently completed id is also in the remembered list, so a size
    // difference can only mean surplus ids. With a, b remembered and b, c completed, the loop
    // makes a, b, c (3 against 2), and a is then removed.
    if (_userMissionsCompleted.size() != _missionsCompleted.size()) {
        // Ids reported earlier that this list no longer counts as completed are forgotten.
        std::erase_if(_userMissionsCompleted,
                      [this](const std::string& id) { return !Contains(_missionsCompleted, id); });
        log::Info("{} 2=Count {} mission current {}", kClassName, _userMissionsCompleted.size(),
                  _missionsCompleted.size());
        Save();
    } else if (changed) {
        Save();
    }
}

void MissionsAnalytics::Save() {
    // Ids come from the server: bytes that are not UTF-8 are replaced rather than fail the save.
    const std::string text = nlohmann::json(_userMissionsCompleted)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    log::Info("{} Changed {}", kClassName, text);
    prefs::Preferences::Instance()->SetString(MissionCompletedAnalytics, text);
}

}  // namespace gorvane
