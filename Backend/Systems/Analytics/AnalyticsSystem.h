#pragma once
// The analytics service: turns what happens in the client (a login, a screen that finished
// loading, a screen left, a validated purchase, a mission a match completed for the first time)
// into reports for two sinks, the product-analytics one and the install-attribution one, always
// in that order.
//
// Nothing is recorded before the player has consented to data collection: the sinks come into
// being only when AfterCloudServicesEvent arrives (a stored consent at start-up, or consent given
// on the login screen). Reports before it are dropped, not queued.
//
// A scene system of the first scene: registers as IAnalyticsService and listens when its object
// is created; removes its listeners and its locator entry when the object is destroyed.
#include <memory>
#include <optional>
#include <string>

#include "Backend/Services/IAnalyticsService.h"
#include "Backend/Systems/Analytics/IAnalyticsEvent.h"
#include "Backend/Systems/Analytics/MissionsAnalytics.h"
#include "Platform/Analytics/Attribution.h"
#include "Platform/Analytics/ProductAnalytics.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/Analytics/AnalyticsData.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class ServerSettings;
struct AfterLoginEvent;
struct AfterValidatePurchaseEvent;
struct AfterBuyWheelTicketEvent;
struct AfterCloudServicesEvent;
struct EndMatchMessageReceivedEvent;
class FinishedLoadingEvent;

class AnalyticsSystem : public SceneSystem,
                        public IAnalyticsService,
                        public analytics::IConversionDataListener,
                        public services::ScopedService<AnalyticsSystem> {
public:
    // Editor-set: the attribution settings (developer key, app id, conversion-data flag).
    std::shared_ptr<AnalyticsData> _analyticsData;
    // Editor flag; the attribution debug mode is always switched off.
    bool _isAttributionDebug = false;
    // The vendor services the sinks report to. When not set, the start uses the local services,
    // which write their event files in the user data folder.
    std::shared_ptr<analytics::IProductAnalytics> _productAnalytics;
    std::shared_ptr<analytics::IAttribution> _attribution;

    void Setup() override;
    // The object's destruction ends the service: its listeners and its locator slot go.
    void Dispose() override { ScopedService::Dispose(); }

    // IAnalyticsService
    void RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason, float timeSpent,
                           std::string detailAction) override;

    // Conversion data of the attribution service: only logged.
    void OnConversionDataSuccess(const std::map<std::string, std::string>& data) override;
    void OnConversionDataFail(const std::string& error) override;
    void OnAppOpenAttribution(const std::map<std::string, std::string>& data) override;
    void OnAppOpenAttributionFailure(const std::string& error) override;

    // The locator that holds this service, while it is installed.
    services::ServiceLocator* OwningLocator() const { return Locator(); }
    // True once AfterCloudServicesEvent started the sinks.
    bool IsStarted() const { return _attributionAnalytics != nullptr; }
    const std::shared_ptr<IAnalyticsEvent>& CloudAnalytics() const { return _cloudAnalytics; }
    const std::shared_ptr<IAnalyticsEvent>& AttributionAnalytics() const {
        return _attributionAnalytics;
    }
    const std::shared_ptr<MissionsAnalytics>& MissionAnalytics() const { return _missionAnalytics; }
    // The user id of the last login (none before the first).
    const AnalyticsUserId& AuthenticateUserId() const { return _authenticateUserId; }

private:
    void HandleAfterLoginEvent(const AfterLoginEvent& event);
    void HandleAfterValidatePurchaseEvent(const AfterValidatePurchaseEvent& event);
    void HandleAfterBuyWheelTicketEvent(const AfterBuyWheelTicketEvent& event);
    void HandleAfterCloudServicesEvent(const AfterCloudServicesEvent& event);
    void HandleEndMatchMessageReceivedEvent(const EndMatchMessageReceivedEvent& event);
    void HandleFinishedLoadingEvent(const FinishedLoadingEvent& event);

    void InitializeCloudAnalytics();
    void CloudAnalyticsGiveConsent();
    void InitializeAttributionAnalytics();
    void AttributionConsentAccepted();
    void SendBattleMissionEndedEndedReport(const MissionDbo& missionDbo);
    static void AttributionOnRequestResponse(const analytics::AttributionResponse& response);
    static void AttributionOnInAppResponse(const analytics::AttributionResponse& response);

    // Each present sink, product analytics first.
    template <class F>
    void ForEachSink(F&& record) {
        if (_cloudAnalytics)
            record(*_cloudAnalytics);
        if (_attributionAnalytics)
            record(*_attributionAnalytics);
    }

    std::shared_ptr<IAnalyticsEvent> _attributionAnalytics;
    std::shared_ptr<IAnalyticsEvent> _cloudAnalytics;
    std::shared_ptr<ServerSettings> _serverSettings;
    AnalyticsUserId _authenticateUserId;
    std::shared_ptr<MissionsAnalytics> _missionAnalytics;
};

}  // namespace gorvane
