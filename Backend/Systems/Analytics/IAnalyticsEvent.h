#pragma once
// One analytics sink: turns each report of the analytics service into one event of an outside
// analytics service. Sinks keep no state and check no consent: the analytics service creates
// them only once the player has consented.
#include <optional>
#include <string>

namespace gorvane {

namespace purchasing {
class Product;
}

// A user id that may be absent (a report made before the first login carries none).
using AnalyticsUserId = std::optional<std::string>;

class IAnalyticsEvent {
public:
    virtual ~IAnalyticsEvent() = default;

    virtual void RecordAuthenticationUser(const AnalyticsUserId& authenticateUserId,
                                          const std::string& hostName) = 0;
    virtual void RecordMissionStarted(const AnalyticsUserId& authenticateUserId,
                                      const std::string& missionName,
                                      const std::string& missionStatus) = 0;
    virtual void RecordMissionEnded(const AnalyticsUserId& authenticateUserId,
                                    const std::string& name, const std::string& id,
                                    const std::string& difficultLevel, bool completed, int reward,
                                    int startTime, int timeSpend,
                                    const std::string& missionType) = 0;
    virtual void RecordScreenStarted(const AnalyticsUserId& authenticateUserId,
                                     const std::string& screenName, float timeSpentLoading) = 0;
    virtual void RecordScreenEnded(const AnalyticsUserId& authenticateUserId,
                                   const std::string& nameScreen, const std::string& reasonToClose,
                                   float timeSpend, const std::string& detailAction) = 0;
    virtual void RecordBuyWheelTicketTransaction(const std::string& productName,
                                                 const purchasing::Product& iapProduct) = 0;
    virtual void RecordIapTransaction(const AnalyticsUserId& authenticateUserId,
                                      const std::string& productName,
                                      const purchasing::Product& iapProduct) = 0;
};

}  // namespace gorvane
