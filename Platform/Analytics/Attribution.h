#pragma once
// The install-attribution service: initialised with the developer key and the application id,
// told the user's consent, started, then sent events (standard ones such as the login and the
// purchase, and custom ones) with their parameters.
//
// Events are sent only after Start and only while the consent allows data usage (a GDPR user who
// did not consent to data usage gets nothing sent); others are dropped, not queued. The answers of
// the service (to its start request and to each event) and the conversion data arrive on the main
// thread, at the next frame (at once when no scheduler runs).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Analytics/EventLog.h"
#include "Platform/Analytics/EventParameters.h"
#include "Platform/Services/Action.h"

namespace gorvane::analytics {

// The local attribution file in the user data folder.
inline constexpr std::string_view kAttributionEventsFile = "attribution-events.jsonl";

// The service's standard event names.
struct AttributionEventNames {
    static constexpr std::string_view Login = "login";
    static constexpr std::string_view Purchase = "purchase";
};

// The service's standard parameter names.
struct AttributionParameterNames {
    static constexpr std::string_view CustomerUserId = "customer_user_id";
    static constexpr std::string_view Currency = "currency";
    static constexpr std::string_view Revenue = "revenue";
    static constexpr std::string_view Quantity = "quantity";
    static constexpr std::string_view ContentId = "content_id";
    static constexpr std::string_view ContentType = "content_type";
    // Holds the purchase receipt: never written to a local file.
    static constexpr std::string_view ReceiptId = "receipt_id";
};

// The service's answer to one of its requests.
struct AttributionResponse {
    int statusCode = 0;
    std::string errorDescription;
};

// Receives the attribution of the installation (data as name -> text).
class IConversionDataListener {
public:
    virtual ~IConversionDataListener() = default;
    virtual void OnConversionDataSuccess(const std::map<std::string, std::string>& data) = 0;
    virtual void OnConversionDataFail(const std::string& error) = 0;
    virtual void OnAppOpenAttribution(const std::map<std::string, std::string>& data) = 0;
    virtual void OnAppOpenAttributionFailure(const std::string& error) = 0;
};

// GDPR-like consent to data usage and to ads personalisation.
struct AttributionConsent {
    bool isGdprUser = false;
    bool hasConsentForDataUsage = false;
    bool hasConsentForAdsPersonalization = false;

    static AttributionConsent ForGdprUser(bool dataUsage, bool adsPersonalization) {
        return {true, dataUsage, adsPersonalization};
    }
    static AttributionConsent ForNonGdprUser() { return {false, false, false}; }
    bool AllowsDataUsage() const { return !isGdprUser || hasConsentForDataUsage; }
    friend bool operator==(const AttributionConsent&, const AttributionConsent&) = default;
};

class IAttribution {
public:
    virtual ~IAttribution() = default;

    virtual void SetDebugMode(bool enabled) = 0;
    // `devKey` is a setting (from designer data) and a secret: it is never logged or recorded.
    // `conversionDataListener` receives the conversion data; empty: none is asked for.
    virtual void Init(std::string devKey, std::string appId,
                      std::weak_ptr<IConversionDataListener> conversionDataListener) = 0;
    // Data collection under the IAB Transparency and Consent Framework.
    virtual void EnableTcfDataCollection(bool enabled) = 0;
    virtual void SetConsent(const AttributionConsent& consent) = 0;
    virtual void Start() = 0;
    virtual bool IsStarted() const = 0;

    // Sends an event; `parameters` are usually texts. Dropped before Start or without consent.
    virtual void SendEvent(std::string_view name, const EventParameters& parameters) = 0;

    // The service's id of this installation.
    virtual std::string InstallationId() const = 0;

    // Answers to the service's start request and to each event sent.
    virtual services::Action<const AttributionResponse&>& RequestResponses() = 0;
    virtual services::Action<const AttributionResponse&>& InAppResponses() = 0;
};

// The attribution service's own log line: "attribution <label>: <message>" at information level.
void AttributionLog(std::string_view label, std::string_view message);

// The local service: records to a sink, normally the file kAttributionEventsFile in the user
// data folder. Lines:
//   kind "state", name "started", once, when Start succeeds: "appId" (string), "conversionData"
//     (bool), "tcfDataCollection" (bool) and, when a consent was given, "isGdprUser",
//     "hasConsentForDataUsage", "hasConsentForAdsPersonalization" (bool); never the developer key;
//   kind "event", the event's name and parameters (a receipt redacted).
// Start without a developer key (or before Init) starts nothing and logs a warning; a second
// Start, or Init after Start, changes nothing. A started service answers its start request and
// each event with status 200, and a listener gets the conversion data {"status": "Organic"} (no
// attribution network is involved locally). An event with an empty name is dropped with a
// warning. With the debug mode on, the name of each event sent is logged. Main thread only.
class LocalAttribution : public IAttribution,
                         public std::enable_shared_from_this<LocalAttribution> {
public:
    // `installationId` empty: the device's unique id, read when first asked for.
    LocalAttribution(std::shared_ptr<IEventSink> sink, Clock clock = SystemClock(),
                     std::string installationId = {});

    // The local service writing kAttributionEventsFile in `folder` (the user data folder when
    // empty).
    static std::shared_ptr<LocalAttribution> CreateLocal(std::filesystem::path folder = {});

    void SetDebugMode(bool enabled) override { _debugMode = enabled; }
    void Init(std::string devKey, std::string appId,
              std::weak_ptr<IConversionDataListener> conversionDataListener) override;
    void EnableTcfDataCollection(bool enabled) override { _tcfDataCollection = enabled; }
    void SetConsent(const AttributionConsent& consent) override { _consent = consent; }
    void Start() override;
    bool IsStarted() const override { return _started; }
    void SendEvent(std::string_view name, const EventParameters& parameters) override;
    std::string InstallationId() const override;
    services::Action<const AttributionResponse&>& RequestResponses() override {
        return _requestResponses;
    }
    services::Action<const AttributionResponse&>& InAppResponses() override {
        return _inAppResponses;
    }

    bool IsDebugMode() const { return _debugMode; }
    bool IsInitialized() const { return _initialized; }
    const std::string& AppId() const { return _appId; }
    bool WantsConversionData() const { return _wantsConversionData; }
    bool IsTcfDataCollectionEnabled() const { return _tcfDataCollection; }
    const std::optional<AttributionConsent>& Consent() const { return _consent; }

protected:
    const std::string& DevKey() const { return _devKey; }
    std::shared_ptr<IConversionDataListener> ConversionListener() const {
        return _conversionListener.lock();
    }

private:
    // Runs `call` on the main thread at the next frame (now when no scheduler runs).
    void Deliver(void (*call)(LocalAttribution&));
    static void AnswerRequest(LocalAttribution& self);
    static void AnswerInApp(LocalAttribution& self);
    static void SendConversionData(LocalAttribution& self);

    std::shared_ptr<IEventSink> _sink;
    Clock _clock;
    mutable std::string _installationId;
    std::string _devKey;
    std::string _appId;
    std::weak_ptr<IConversionDataListener> _conversionListener;
    bool _wantsConversionData = false;
    bool _initialized = false;
    bool _debugMode = false;
    bool _tcfDataCollection = false;
    std::optional<AttributionConsent> _consent;
    bool _started = false;
    services::Action<const AttributionResponse&> _requestResponses;
    services::Action<const AttributionResponse&> _inAppResponses;
};

}  // namespace gorvane::analytics
