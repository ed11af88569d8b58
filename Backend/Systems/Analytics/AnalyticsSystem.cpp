/*
 * Connects client events to the analytics sinks and runs their start-up. Setup subscribes the
 * handlers; AfterCloudServicesEvent then creates the product-analytics sink, the mission tracker
 * and the attribution sink, in that order. The report handlers turn event data into plain names
 * and numbers and pass them to ForEachSink, which skips a sink that does not exist. The user id of
 * the last login is shared state that goes into each report. Mission reports take a detour: the
 * end-of-match handler feeds MissionsAnalytics, whose signal comes back to send them.
 */
#include "Backend/Systems/Analytics/AnalyticsSystem.h"

#include <fmt/format.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/Analytics/AnalyticsSinks.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

namespace {

constexpr const char* kClassName = "AnalyticsSystem";

// "Local", "Staging", "Prod" or "Internal"; the number for a value without a member.
std::string HostName(const ServerSettings& settings) {
    const ServerSettings::HostType type = settings.GetHostType();
    const std::string_view name = json::EnumName(type);
    return name.empty() ? std::to_string(static_cast<std::int32_t>(type)) : std::string(name);
}

std::string MapText(const std::map<std::string, std::string>& data) {
    std::string text;
    for (const auto& [key, value] : data) {
        // The map walks its keys in sorted order, so a=1 and b=2 become "a: 1, b: 2"; an empty map
        // gives an empty text.
        if (!text.empty())
            text += ", ";
        text += key + ": " + value;
    }
    return text;
}

}  // namespace

// Listening begins here, before there is a sink, so that the event that starts the sinks and an
// earlier login are both caught.
void AnalyticsSystem::Setup() {
    // Keeps the object through scene changes, so that the service goes on listening after the
    // first scene is unloaded.
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    RegisterAs<IAnalyticsService>();
    _serverSettings = data::SettingsRegistry::Shared().Get<ServerSettings>();

    // The listeners hold the system weakly: a delivery after its destruction does nothing.
    Listen<AfterLoginEvent>(&AnalyticsSystem::HandleAfterLoginEvent);
    Listen<AfterValidatePurchaseEvent>(&AnalyticsSystem::HandleAfterValidatePurchaseEvent);
    Listen<AfterBuyWheelTicketEvent>(&AnalyticsSystem::HandleAfterBuyWheelTicketEvent);
    Listen<AfterCloudServicesEvent>(&AnalyticsSystem::HandleAfterCloudServicesEvent);
    Listen<EndMatchMessageReceivedEvent>(&AnalyticsSystem::HandleEndMatchMessageReceivedEvent);
    Listen<FinishedLoadingEvent>(&AnalyticsSystem::HandleFinishedLoadingEvent);
}

// ---- the start ----

void AnalyticsSystem::HandleAfterCloudServicesEvent(const AfterCloudServicesEvent&) {
    // A consent failure is caught inside this call, so the mission tracker and the attribution
    // sink are still set up after it.
    InitializeCloudAnalytics();

    _missionAnalytics = std::make_shared<MissionsAnalytics>();
    // The system owns the tracker and the tracker's signal owns the lambda, so a strong pointer in
    // the lambda would form a cycle and keep the system alive.
    std::weak_ptr<AnalyticsSystem> weak =
        std::dynamic_pointer_cast<AnalyticsSystem>(shared_from_this());
    Hold(_missionAnalytics->OnMissionEndedCompleted().Add([weak](const MissionDbo& mission) {
        if (auto self = weak.lock())
            self->SendBattleMissionEndedEndedReport(mission);
    }));

    InitializeAttributionAnalytics();
}

void AnalyticsSystem::InitializeCloudAnalytics() {
    // Has to come first: the log line below and CloudAnalyticsGiveConsent use the pointer without
    // a check.
    if (!_productAnalytics)
        _productAnalytics = analytics::LocalProductAnalytics::CreateLocal();
    log::Info("{}: Started Analytics with user ID: {}", kClassName, _productAnalytics->UserId());
    try {
        // Collection starts before the sink is made. If it throws ConsentCheckException,
        // _cloudAnalytics is not assigned, and on a first start ForEachSink then reports to the
        // attribution sink alone.
        CloudAnalyticsGiveConsent();
        _cloudAnalytics = MakeCloudAnalyticsSink(_productAnalytics);
    } catch (const analytics::ConsentCheckException& e) {
        log::Error("{}: Error to initialize Data Collection. Error: {}", kClassName, e.what());
    }
}

void AnalyticsSystem::CloudAnalyticsGiveConsent() {
    log::Info("{}: Giving consent to data collection", kClassName);
    _productAnalytics->StartDataCollection();
    log::Info("{}: Data collection started", kClassName);
}

void AnalyticsSystem::InitializeAttributionAnalytics() {
    if (!_attribution)
        _attribution = analytics::LocalAttribution::CreateLocal();
    _attributionAnalytics = MakeAttributionAnalyticsSink(_attribution);
    _attribution->SetDebugMode(false);
    // Subscribed before Init and Start so that answers to the first requests are not missed. Both
    // handlers are static and need no pointer to the system.
    Hold(_attribution->InAppResponses().Add(&AnalyticsSystem::AttributionOnInAppResponse));
    Hold(_attribution->RequestResponses().Add(&AnalyticsSystem::AttributionOnRequestResponse));

    std::string devKey = _analyticsData ? _analyticsData->DevKey() : std::string();
    std::string appId = _analyticsData ? _analyticsData->IOSAppId() : std::string();
    // Stays empty unless the settings ask for conversion data. Being weak, it does not make the
    // attribution service an owner of this system.
    std::weak_ptr<analytics::IConversionDataListener> listener;
    if (_analyticsData && _analyticsData->GetConversionData())
        listener = std::dynamic_pointer_cast<AnalyticsSystem>(shared_from_this());
    _attribution->Init(std::move(devKey), std::move(appId), listener);
    _attribution->EnableTcfDataCollection(true);
    // Consent is passed between Init and Start, so the service has it by the time it starts.
    AttributionConsentAccepted();
    _attribution->Start();
    log::Info("{}: Attribution installation id: {}", kClassName, _attribution->InstallationId());
}

void AnalyticsSystem::AttributionConsentAccepted() {
    _attribution->SetConsent(analytics::AttributionConsent::ForGdprUser(true, true));
}

// ---- the reports ----

void AnalyticsSystem::HandleAfterLoginEvent(const AfterLoginEvent& event) {
    log::Info("{}: AuthenticationUserEvent]", kClassName);
    // The id is stored even while no sink exists: the login report is then dropped, but later
    // reports carry the id. An event without a session leaves the previous id in place.
    if (event.Session)
        _authenticateUserId = event.Session->UserId();
    // Setup may have found no settings in the registry, so the lookup is tried again before the
    // host name is needed.
    if (!_serverSettings)
        _serverSettings = data::SettingsRegistry::Shared().Get<ServerSettings>();
    const std::string hostName = _serverSettings ? HostName(*_serverSettings) : std::string();
    // ForEachSink calls the lambda before it returns, so the locals captured by reference are
    // still alive.
    ForEachSink([&](IAnalyticsEvent& sink) {
        sink.RecordAuthenticationUser(_authenticateUserId, hostName);
    });
}

void AnalyticsSystem::HandleFinishedLoadingEvent(const FinishedLoadingEvent& event) {
    // A screen marked none is not one to record, so it leaves before the log line and the sinks.
    if (event.Screen() == ScreensRecorded::none)
        return;
    const std::string screenName = ToString(event.Screen());
    log::Info("{}: FinishedLoadingEvent Screen:[{}] ScreenStartedEvent", kClassName, screenName);
    ForEachSink([&](IAnalyticsEvent& sink) {
        sink.RecordScreenStarted(_authenticateUserId, screenName, event.Time());
    });
}

// Reached through IAnalyticsService and not by an event, so the caller measures timeSpent. The
// enum values become names once, and both sinks get the same texts.
void AnalyticsSystem::RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason,
                                        float timeSpent, std::string detailAction) {
    const std::string screenName = ToString(screen);
    const std::string reasonName = ToString(reason);
    log::Info("{}: [screen: {}] Screen Ended Event [reason: {}] [timeSpent: {}] [detail: {}]",
              kClassName, screenName, reasonName, timeSpent, detailAction);
    ForEachSink([&](IAnalyticsEvent& sink) {
        sink.RecordScreenEnded(_authenticateUserId, screenName, reasonName, timeSpent,
                               detailAction);
    });
}

void AnalyticsSystem::HandleAfterValidatePurchaseEvent(const AfterValidatePurchaseEvent& event) {
    log::Info("{}: Transaction IAP Event [{}]", kClassName, event.ProductName.Str());
    // The sinks take the product by reference, so a null one has to stop here before it is
    // dereferenced below.
    if (!event.IapProduct) {
        log::Warning("{}: the validated purchase carries no product; nothing is recorded",
                     kClassName);
        return;
    }
    ForEachSink([&](IAnalyticsEvent& sink) {
        sink.RecordIapTransaction(_authenticateUserId, event.ProductName.Str(), *event.IapProduct);
    });
}

void AnalyticsSystem::HandleAfterBuyWheelTicketEvent(const AfterBuyWheelTicketEvent&) {
    log::Info("{}: BuyWheelTicketEvent", kClassName);
}

void AnalyticsSystem::HandleEndMatchMessageReceivedEvent(
    const EndMatchMessageReceivedEvent& event) {
    log::Info("{}: EndMatch ReceivedEvent", kClassName);
    const auto& missions = event.Message.MissionDbo;
    // The tracker exists only after the start, so missions of a match that ended earlier are not
    // handed to it later.
    if (missions.IsNullOrEmpty() || !_missionAnalytics)
        return;
    // Passes a copy of the message's list. No report is sent directly from here: that happens when
    // the tracker raises OnMissionEndedCompleted.
    _missionAnalytics->UpdateMission(std::vector<MissionDbo>(missions.begin(), missions.end()));
}

void AnalyticsSystem::SendBattleMissionEndedEndedReport(const MissionDbo& missionDbo) {
    log::Info("{}: SendBattleMission [name: {}] [id:{}] [completed:{}]", kClassName,
              missionDbo.Name.Str(), missionDbo.Id.Str(), missionDbo.Completed);
    // The duration keeps the unit of the mission's own times: a start of 100 and a finish of 160
    // give 60.
    const int timeSpent = missionDbo.FinishTime - missionDbo.StartTime;
    // A level without a member name gives an empty text, and its number is reported instead, so
    // the sinks still get a difficulty.
    const std::string level(json::EnumName(missionDbo.DificultLevel));
    const std::string difficulty =
        level.empty() ? std::to_string(static_cast<std::int32_t>(missionDbo.DificultLevel)) : level;
    // Fixed to battle, because the missions this system gives the tracker come from end-of-match
    // messages.
    const std::string missionType(json::EnumName(MissionEndedType::battle));
    ForEachSink([&](IAnalyticsEvent& sink) {
        sink.RecordMissionEnded(_authenticateUserId, missionDbo.Name.Str(), missionDbo.Id.Str(),
                                difficulty, missionDbo.Completed, missionDbo.Reward,
                                missionDbo.StartTime, timeSpent, missionType);
    });
}

// ---- the attribution service's answers ----

void AnalyticsSystem::AttributionOnRequestResponse(const analytics::AttributionResponse& response) {
    analytics::AttributionLog(
        fmt::format("{}: OnRequest", kClassName),
        fmt::format("status code: {} error: {}", response.statusCode, response.errorDescription));
}

void AnalyticsSystem::AttributionOnInAppResponse(const analytics::AttributionResponse& response) {
    analytics::AttributionLog(
        fmt::format("{}: OnInApp", kClassName),
        fmt::format("status code: {} error: {}", response.statusCode, response.errorDescription));
}

// The attribution service can reach this and the three callbacks below only if
// InitializeAttributionAnalytics passed the system as listener, which needs GetConversionData() to
// be true.
void AnalyticsSystem::OnConversionDataSuccess(const std::map<std::string, std::string>& data) {
    analytics::AttributionLog("onConversionDataSuccess", MapText(data));
}

void AnalyticsSystem::OnConversionDataFail(const std::string& error) {
    analytics::AttributionLog("onConversionDataFail", error);
}

void AnalyticsSystem::OnAppOpenAttribution(const std::map<std::string, std::string>& data) {
    analytics::AttributionLog("onAppOpenAttribution", MapText(data));
}

void AnalyticsSystem::OnAppOpenAttributionFailure(const std::string& error) {
    analytics::AttributionLog("onAppOpenAttributionFailure", error);
}

}  // namespace gorvane
