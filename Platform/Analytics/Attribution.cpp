/*
 * Records attribution activity to an event sink and produces the service's answers locally. Init
 * stores the settings, Start writes one state line from them and opens the way for SendEvent, and
 * answers go out through Deliver. Init, the consent and the TCF setting must come before Start to
 * appear in the state line. The consent is still read again for each event.
 */
#include "Platform/Analytics/Attribution.h"

#include <utility>

#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::analytics {

void AttributionLog(std::string_view label, std::string_view message) {
    log::Info("attribution {}: {}", label, message);
}

// A null clock is replaced by the system clock. A null sink is accepted: nothing is recorded, but
// starting and answering work as usual.
LocalAttribution::LocalAttribution(std::shared_ptr<IEventSink> sink, Clock clock,
                                   std::string installationId)
    : _sink(std::move(sink)),
      _clock(clock ? std::move(clock) : SystemClock()),
      _installationId(std::move(installationId)) {}

std::shared_ptr<LocalAttribution> LocalAttribution::CreateLocal(std::filesystem::path folder) {
    if (folder.empty())
        folder = device::UserDataFolder();
    return std::make_shared<LocalAttribution>(
        std::make_shared<JsonLinesFile>(folder / kAttributionEventsFile));
}

// May be repeated until Start, and the last call wins: a later call with an empty key makes the
// service uninitialized again.
void LocalAttribution::Init(std::string devKey, std::string appId,
                            std::weak_ptr<IConversionDataListener> conversionDataListener) {
    if (_started) {
        log::Warning("attribution: Init after Start changes nothing");
        return;
    }
    _devKey = std::move(devKey);
    _appId = std::move(appId);
    // Must be read before the move below, which leaves the parameter empty and so always expired.
    // The flag keeps this moment's answer even if the listener is destroyed later.
    _wantsConversionData = !conversionDataListener.expired();
    _conversionListener = std::move(conversionDataListener);
    _initialized = !_devKey.empty();
    if (!_initialized)
        log::Warning("attribution: no developer key is set; the service will not start");
}

void LocalAttribution::Start() {
    if (_started)
        return;
    if (!_initialized) {
        log::Warning("attribution: Start without a developer key; nothing will be sent");
        return;
    }
    // Set before anything is delivered: without a scheduler the answers run inside this call, and
    // a handler that calls Start or SendEvent must already find the service started.
    _started = true;
    EventParameters parameters;
    parameters.SetString("appId", _appId)
        .SetBool("conversionData", _wantsConversionData)
        .SetBool("tcfDataCollection", _tcfDataCollection);
    // A consent set after Start is not added to this line; it only affects which later events
    // pass.
    if (_consent) {
        parameters.SetBool("isGdprUser", _consent->isGdprUser)
            .SetBool("hasConsentForDataUsage", _consent->hasConsentForDataUsage)
            .SetBool("hasConsentForAdsPersonalization", _consent->hasConsentForAdsPersonalization);
    }
    if (_sink)
        _sink->Append(EventLine{_clock(), "state", "started", std::move(parameters), {}});
    log::Info("attribution: started for application id {}", _appId);

    Deliver(&LocalAttribution::AnswerRequest);
    if (_wantsConversionData)
        Deliver(&LocalAttribution::SendConversionData);
}

void LocalAttribution::SendEvent(std::string_view name, const EventParameters& parameters) {
    if (!_started)
        return;
    // With no consent set, events pass. ForGdprUser(false, true) blocks them, while
    // ForNonGdprUser() lets them pass although its data usage flag is false.
    if (_consent && !_consent->AllowsDataUsage())
        return;
    if (name.empty()) {
        log::Warning("attribution: an event without a name is dropped");
        return;
    }
    if (_sink)
        _sink->Append(EventLine{_clock(), "event", std::string(name), parameters, {}});
    if (_debugMode)
        log::Info("attribution: event {} sent", name);
    Deliver(&LocalAttribution::AnswerInApp);
}

// The device id is kept after the first read, which is why the field is mutable; if the device
// gives an empty id, it is asked again next time.
std::string LocalAttribution::InstallationId() const {
    if (_installationId.empty())
        _installationId = device::DeviceUniqueIdentifier();
    return _installationId;
}

// The posted call holds only a weak reference, so a pending answer neither keeps the service alive
// nor runs after its destruction. An object not owned by a shared_ptr has no such reference and is
// called at once.
void LocalAttribution::Deliver(void (*call)(LocalAttribution&)) {
    std::weak_ptr<LocalAttribution> weak = weak_from_this();
    tasks::Scheduler* scheduler = tasks::Scheduler::Current();
    if (!scheduler || weak.expired()) {
        call(*this);
        return;
    }
    scheduler->Post([weak, call] {
        // The locked pointer keeps the service alive for the whole call, even if a handler
        // releases the last other reference.
        if (auto self = weak.lock())
            call(*self);
    });
}

void LocalAttribution::AnswerRequest(LocalAttribution& self) {
    self._requestResponses.Invoke(AttributionResponse{200, {}});
}

void LocalAttribution::AnswerInApp(LocalAttribution& self) {
    self._inAppResponses.Invoke(AttributionResponse{200, {}});
}

void LocalAttribution::SendConversionData(LocalAttribution& self) {
    if (auto listener = self._conversionListener.lock())
        listener->OnConversionDataSuccess({{"status", "Organic"}});
}

}  // namespace gorvane::analytics
