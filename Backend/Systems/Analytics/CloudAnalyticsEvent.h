/*
 * Declares a sink that hands analytics reports to a product-analytics service, along with the
 * helper that names purchases. Callers work through IAnalyticsEvent, and the sink declares no
 * state besides its shared service handle, so no report has to come before another. The two
 * purchase reports differ in their inputs: one carries a user id and the other does not.
 */
#pragma once
// The product-analytics sink: each report becomes one custom event (or the service's standard
// transaction event), recorded at once.
#include <memory>

#include "Backend/Systems/Analytics/IAnalyticsEvent.h"
#include "Platform/Analytics/ProductAnalytics.h"

namespace gorvane {

class CloudAnalyticsEvent : public IAnalyticsEvent {
public:
    explicit CloudAnalyticsEvent(std::shared_ptr<analytics::IProductAnalytics> service);

    void RecordAuthenticationUser(const AnalyticsUserId& authenticateUserId,
                                  const std::string& hostName) override;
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
    // There is no user id parameter here; a purchase that must be tied to a user id belongs in
    // RecordIapTransaction.
    void RecordBuyWheelTicketTransaction(const std::string& productName,
                                         const purchasing::Product& iapProduct) override;
    void RecordIapTransaction(const AnalyticsUserId& authenticateUserId,
                              const std::string& productName,
                              const purchasing::Product& iapProduct) override;

private:
    // Shared with whoever else holds it, so the service stays alive at least as long as this sink.
    std::shared_ptr<analytics::IProductAnalytics> _service;
};

// "IAP - " followed by the product's name: the transaction name of a purchase.
std::string IapTransactionName(const std::string& productName);

}  // namespace gorvane
