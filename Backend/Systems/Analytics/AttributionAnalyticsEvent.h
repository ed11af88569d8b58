/*
 * Declares the sink that passes analytics reports on to an attribution service. Callers reach it
 * through IAnalyticsEvent, so it can stand beside another sink, or in its place, without a change
 * at the call site. Its one field is the shared service handle, and the class has no place to
 * carry anything over from one report to the next.
 */
#pragma once
// The install-attribution sink: each report becomes one event of text parameters sent to the
// attribution service at once. Numbers are written in the invariant culture, flags as "True" or
// "False".
#include <memory>

#include "Backend/Systems/Analytics/IAnalyticsEvent.h"
#include "Platform/Analytics/Attribution.h"

namespace gorvane {

class AttributionAnalyticsEvent : public IAnalyticsEvent {
public:
    explicit AttributionAnalyticsEvent(std::shared_ptr<analytics::IAttribution> service);

    void RecordAuthenticationUser(const AnalyticsUserId& authenticateUserId,
                                  const std::string& hostName) override;
    // Sends nothing.
    void RecordMissionStarted(const AnalyticsUserId& authenticateUserId,
                              const std::string& missionName,
                              const std::string& missionStatus) override;
    void RecordMissionEnded(const AnalyticsUserId& authenticateUserId, const std::string& name,
                            const std::string& id, const std::string& difficultLevel,
                            bool completed, int reward, int startTime, int timeSpend,
                            const std::string& missionType) override;
    void RecordScreenStarted(const AnalyticsUserId& authenticateUserId,
                             const std::string& screenName, float timeSpentLoading) override;
    void RecordScreenEnded(const AnalyticsUserId& authenticateUserId, const std::string& nameScreen,
                           const std::string& reasonToClose, float timeSpend,
                           const std::string& detailAction) override;
    // Sends nothing.
    void RecordBuyWheelTicketTransaction(const std::string& productName,
                                         const purchasing::Product& iapProduct) override;
    // Unlike the wheel-ticket report, this one takes a user id, and the id may be absent when
    // nobody has logged in yet.
    void RecordIapTransaction(const AnalyticsUserId& authenticateUserId,
                              const std::string& productName,
                              const purchasing::Product& iapProduct) override;

private:
    // Shared ownership keeps the service alive for as long as this sink exists, whoever else lets
    // go of it.
    std::shared_ptr<analytics::IAttribution> _service;
};

}  // namespace gorvane
