/*
 * Gives each custom analytics event its own type, so that a caller cannot misspell a parameter key
 * or pass a value of the wrong kind. A caller constructs the event, calls the setters for the
 * values it has and passes the object to the service. The setters do not depend on each other, so
 * their order is free. Text setters take an optional view, which lets a caller tell "no value"
 * from an empty text.
 */
#pragma once
// The custom events the client records in the product-analytics service. Each is built with its
// event name; every parameter is set through a setter of the parameter's type. The event and
// parameter names reach the service's dashboards and never change.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Platform/Analytics/ProductAnalytics.h"

namespace gorvane {

using OptionalText = std::optional<std::string_view>;

class AuthenticationUserCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    // The view is turned into a std::string for the base constructor; keeping the name as a
    // constant lets other code refer to it without building an event.
    static constexpr std::string_view EventName = "authenticationUser";
    AuthenticationUserCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    void SetHostName(OptionalText value) { SetString("hostName", value); }
};

class MissionStartedCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    // This name is written with an underscore while the other events here use camel case. The
    // spelling is part of the recorded name, so aligning it would split the data into two events.
    static constexpr std::string_view EventName = "mission_started";
    MissionStartedCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    void SetMissionName(OptionalText value) { SetString("missionName", value); }
    void SetMissionStatus(OptionalText value) { SetString("missionStatus", value); }
};

class MissionEndedCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    static constexpr std::string_view EventName = "missionEnded";
    MissionEndedCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    void SetMissionName(OptionalText value) { SetString("missionName", value); }
    void SetMissionId(OptionalText value) { SetString("missionId", value); }
    void SetMissionDifficultLevel(OptionalText value) { SetString("missionDifficultLevel", value); }
    void SetMissionCompleted(bool value) { SetBool("missionCompleted", value); }
    // The whole-number setters here are 32-bit, matching the int arguments of the mission-ended
    // report.
    void SetMissionReward(std::int32_t value) { SetInt("missionReward", value); }
    void SetMissionStartTime(std::int32_t value) { SetInt("missionStartTime", value); }
    // Takes a float although the mission report measures in int, so the sink converts before
    // calling. The screen-ended event uses the same key with the same type.
    void SetTimeSpend(float value) { SetFloat("timeSpend", value); }
    void SetMissionType(OptionalText value) { SetString("missionType", value); }
};

class ScreenStartedCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    static constexpr std::string_view EventName = "screenStarted";
    ScreenStartedCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    void SetScreenName(OptionalText value) { SetString("screenName", value); }
    void SetLoadingTimeSpend(float value) { SetFloat("loadingTimeSpend", value); }

    // Back to a screen name and user id without a value and no loading time.
    void Reset() override {
        // The base reset runs first, so the three values written after it are the ones that
        // remain. In the opposite order the base would have the last word.
        CustomEvent::Reset();
        SetScreenName(std::nullopt);
        SetAuthenticateUserId(std::nullopt);
        SetLoadingTimeSpend(0);
    }
};

class ScreenEndedCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    static constexpr std::string_view EventName = "screenEnded";
    ScreenEndedCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    // The method says NameScreen but the key is "screenName", the same key the screen-started
    // event uses, so both events can be matched by screen.
    void SetNameScreen(OptionalText value) { SetString("screenName", value); }
    void SetReasonAction(OptionalText value) { SetString("reasonAction", value); }
    void SetTimeSpend(float value) { SetFloat("timeSpend", value); }
    void SetDetailAction(OptionalText value) { SetString("detailAction", value); }
};

// The custom counterpart of the service's standard transaction record, with the user id as an
// extra parameter. Receipt and receipt signature go through SetSecret, the other texts through
// SetString; a new parameter with sensitive content belongs with the first group.
class CustomTransactionCloudAnalyticsEvent : public analytics::CustomEvent {
public:
    static constexpr std::string_view EventName = "transactionEnded";
    CustomTransactionCloudAnalyticsEvent() : CustomEvent(std::string(EventName)) {}

    void SetAuthenticateUserId(OptionalText value) { SetString("authenticateUserId", value); }
    void SetRealCurrencyType(OptionalText value) { SetString("realCurrencyType", value); }
    // A 64-bit whole number of minor currency units, not a decimal price. The currency it counts
    // in is a separate parameter, so the two have to be set together.
    void SetRealCurrencyAmount(std::int64_t value) { SetLong("realCurrencyAmount", value); }
    void SetItemName(OptionalText value) { SetString("itemName", value); }
    void SetItemType(OptionalText value) { SetString("itemType", value); }
    // 64 bits wide because the sink clamps item amounts to the std::int64_t range; a narrower type
    // could not hold those limits.
    void SetItemAmount(std::int64_t value) { SetLong("itemAmount", value); }
    void SetProductID(OptionalText value) { SetString("productID", value); }
    void SetStoreItemID(OptionalText value) { SetString("storeItemID", value); }
    void SetTransactionID(OptionalText value) { SetString("transactionID", value); }
    void SetTransactionName(OptionalText value) { SetString("transactionName", value); }
    void SetTransactionType(OptionalText value) { SetString("transactionType", value); }
    // The store receipt: handed to the service as a secret, so no local file ever holds it.
    void SetTransactionReceipt(OptionalText value) { SetSecret("transactionReceipt", value); }
    void SetTransactionServer(OptionalText value) { SetString("transactionServer", value); }
    void SetPaymentCountry(OptionalText value) { SetString("paymentCountry", value); }
    void SetStoreItemSkuID(OptionalText value) { SetString("storeItemSkuID", value); }
    void SetStoreID(OptionalText value) { SetString("storeID", value); }
    void SetStoreSourceID(OptionalText value) { SetString("storeSourceID", value); }
    // Treated like the receipt above it: the signature also goes through SetSecret, not SetString.
    void SetTransactionReceiptSignature(OptionalText value) {
        SetSecret("transactionReceiptSignature", value);
    }
    void SetTransactorID(OptionalText value) { SetString("transactorID", value); }
};

}  // namespace gorvane
