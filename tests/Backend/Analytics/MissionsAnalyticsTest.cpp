/*
 * Tests the tracker that reports each completed mission once per period and remembers the reported
 * ids in the preferences. A period is identified by the missions' start time. The tests feed
 * mission lists to UpdateMission, then compare three things: the ids reported to the listener, the
 * stored JSON text and the number of saves found in the log. A restart is played by making a
 * second tracker over the same preferences.
 */
#include <gtest/gtest.h>

#include "Backend/Systems/Analytics/MissionsAnalytics.h"
#include "Platform/Engine/World.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

// Missions made with the same start belong to the same period; passing another start, such as
// 5000, begins a new one.
MissionDbo Mission(const char* id, bool completed, std::int32_t start = 1000) {
    MissionDbo mission;
    mission.Id = id;
    mission.Name = std::string("Mission ") + id;
    mission.Completed = completed;
    mission.StartTime = start;
    mission.FinishTime = start + 600;
    return mission;
}

// The list of reported ids belongs to the fixture, not to a tracker, so it runs on across
// simulated restarts.
class MissionsAnalyticsTest : public ::testing::Test {
protected:
    // A tracker as a new run makes it, counting its reports.
    std::unique_ptr<MissionsAnalytics> NewTracker() {
        // Construction reads the stored period and ids, so the preferences must be prepared before
        // this call.
        auto tracker = std::make_unique<MissionsAnalytics>();
        gorvane::testing::KeepForTest(tracker->OnMissionEndedCompleted().Add(
            [this](const MissionDbo& mission) { reported.push_back(mission.Id.Str()); }));
        return tracker;
    }
    std::shared_ptr<prefs::Preferences> Prefs() { return prefs::Preferences::Instance(); }
    std::string StoredIds() {
        return Prefs()->GetString(MissionsAnalytics::MissionCompletedAnalytics);
    }
    // Counts writes by the message logged with each save, so it depends on that wording and on the
    // log not having been cleared.
    std::size_t Saves() const {
        std::size_t count = 0;
        for (const auto& entry : logs.Entries())
            if (entry.message.find("MissionsAnalytics Changed") != std::string::npos)
                ++count;
        return count;
    }

    // Members are built in this order and destroyed in reverse, so the temporary user data is in
    // place before the world starts and outlasts it.
    prefs::TemporaryUserData userData;
    engine::World world;
    log::Capture logs;
    std::vector<std::string> reported;
};

TEST_F(MissionsAnalyticsTest, EachCompletedMissionIsReportedOncePerPeriodAcrossRestarts) {
    auto tracker = NewTracker();
    tracker->UpdateMission({Mission("A", true), Mission("B", false)});
    // B is not completed, so it is neither reported nor stored, and stays free to be reported
    // later.
    EXPECT_EQ(reported, std::vector<std::string>{"A"});
    EXPECT_EQ(Prefs()->GetInt(MissionsAnalytics::MissionsStartTime), 1000);
    EXPECT_EQ(StoredIds(), "[\"A\"]");
    EXPECT_EQ(Saves(), 1u);

    // The same list again: no report and no write.
    tracker->UpdateMission({Mission("A", true), Mission("B", false)});
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(Saves(), 1u);

    // A restart reads the period back: A stays reported, B is new.
    auto restarted = NewTracker();
    EXPECT_EQ(restarted->MissionStartTime(), 1000);
    restarted->UpdateMission({Mission("A", true), Mission("B", true)});
    EXPECT_EQ(reported, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(StoredIds(), "[\"A\",\"B\"]");

    // A new period (another first start time) reports A again.
    restarted->UpdateMission({Mission("A", true, 5000), Mission("B", false, 5000)});
    EXPECT_EQ(reported, (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(Prefs()->GetInt(MissionsAnalytics::MissionsStartTime), 5000);
    EXPECT_EQ(StoredIds(), "[\"A\"]");
}

TEST_F(MissionsAnalyticsTest, AnIdNoLongerCompletedIsDroppedFromTheStoredSet) {
    auto tracker = NewTracker();
    tracker->UpdateMission({Mission("A", true), Mission("B", true)});
    // A going back to uncompleted removes it from the set within the same period; B is already
    // stored, so it is not reported a second time.
    tracker->UpdateMission({Mission("A", false), Mission("B", true)});
    EXPECT_EQ(tracker->UserMissionsCompleted(), std::vector<std::string>{"B"});
    EXPECT_EQ(StoredIds(), "[\"B\"]");
    EXPECT_TRUE(logs.Contains("MissionsAnalytics 2=Count 1 mission current 1"));
    EXPECT_EQ(reported, (std::vector<std::string>{"A", "B"}));
}

TEST_F(MissionsAnalyticsTest, AnIdThatIsNotUtf8IsStillReportedAndSaved) {
    auto tracker = NewTracker();
    // The byte 0xFF cannot occur in UTF-8. The stored text has the three bytes EF BF BD in its
    // place, the replacement character U+FFFD, so the saved JSON is valid and the save does not
    // throw.
    EXPECT_NO_THROW(tracker->UpdateMission({Mission("A\xff", true)}));
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(StoredIds(), "[\"A\xEF\xBF\xBD\"]");
}

TEST_F(MissionsAnalyticsTest, AnEmptyListChangesNothing) {
    auto tracker = NewTracker();
    tracker->UpdateMission({});
    // Without a mission there is no start time to take, so neither key is written.
    EXPECT_FALSE(Prefs()->HasKey(MissionsAnalytics::MissionsStartTime));
    EXPECT_FALSE(Prefs()->HasKey(MissionsAnalytics::MissionCompletedAnalytics));
}

TEST_F(MissionsAnalyticsTest, AStoredValueThatIsNotAnArrayOfTextsIsDeletedAndForgotten) {
    // The cases are an object, text that is not JSON, an array of numbers and a lone string: three
    // of them parse as JSON but still have the wrong shape.
    for (const char* stored : {"{\"A\":1}", "not json", "[1,2]", "\"A\""}) {
        SCOPED_TRACE(stored);
        Prefs()->SetInt(MissionsAnalytics::MissionsStartTime, 1000);
        Prefs()->SetString(MissionsAnalytics::MissionCompletedAnalytics, stored);
        // Clearing the log makes sure the error found below comes from this round and not from an
        // earlier one.
        logs.Clear();
        auto tracker = NewTracker();
        EXPECT_TRUE(tracker->UserMissionsCompleted().empty());
        EXPECT_FALSE(Prefs()->HasKey(MissionsAnalytics::MissionCompletedAnalytics));
        EXPECT_TRUE(logs.Contains(log::Level::Error,
                                  std::string("MissionsAnalytics LoadData value: ") + stored));
    }
    // "null" and empty text read as an empty set and are kept.
    for (const char* stored : {"null", "[]"}) {
        Prefs()->SetString(MissionsAnalytics::MissionCompletedAnalytics, stored);
        EXPECT_TRUE(NewTracker()->UserMissionsCompleted().empty());
        // The key surviving is what separates these values from the rejected ones above, since the
        // set is empty in both cases.
        EXPECT_TRUE(Prefs()->HasKey(MissionsAnalytics::MissionCompletedAnalytics));
    }
}

}  // namespace
}  // namespace gorvane
