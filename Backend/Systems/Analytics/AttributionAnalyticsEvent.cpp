/*
 * Turns analytics reports into named events with text parameters and sends them to the attribution
 * service. Most reports start from UserParameters, which writes the user id under two names, then
 * add their own fields and call SendEvent. A purchase builds its parameters from scratch and takes
 * them from the store product. The sink keeps no state between reports besides the shared service
 * pointer, so the calls can come in any order.
 */
#include "Backend/Systems/Analytics/AnalyticsSinks.h"

#include "Platform/Purchasing/Product.h"
#include "Platform/Text/Format.h"

namespace gorvane {

namespace {

using analytics::AttributionEventNames;
using analytics::AttributionParameterNames;
using analytics::EventParameters;

// The view points into the caller's id and must not outlive it; here it lasts only for a SetString
// call. A missing id stays none and does not become an empty text.
std::optional<std::string_view> UserId(const AnalyticsUserId& id) {
    return id ? std::optional<std::string_view>(*id) : std::nullopt;
}

// The standard customer-user-id parameter, then "authenticate_user_id".
EventParameters UserParameters(const AnalyticsUserId& authenticateUserId) {
    EventParameters parameters;
    parameters.SetString(std::string(AttributionParameterNames::CustomerUserId),
                         UserId(authenticateUserId));
    parameters.SetString("authenticate_user_id", UserId(authenticateUserId));
    return parameters;
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

class AttributionAnalyticsEvent final : public IAnalyticsEvent {
public:
    // The service must not be null: the methods that send call it without a check. Shared
    // ownership keeps it alive as long as the sink.
    explicit AttributionAnalyticsEvent(std::shared_ptr<analytics::IAttribution> service)
        : _service(std::move(service)) {}

    void RecordAuthenticationUser(const AnalyticsUserId& authenticateUserId,
                                  const std::string& hostName) override {
        // Login, like Purchase below, uses one of the service's standard event names, while the
        // mission and screen events use names of their own.
        EventParameters parameters = UserParameters(authenticateUserId);
        parameters.SetString("host_name", hostName);
        _service->SendEvent(AttributionEventNames::Login, parameters);
    }

    void RecordMissionStarted(const AnalyticsUserId&, const std::string&,
                              const std::string&) override {}

    void RecordMissionEnded(const AnalyticsUserId& authenticateUserId, const std::string& name,
                            const std::string& id, const std::string& difficultLevel,
                            bool completed, int reward, int startTime, int timeSpend,
                            const std::string& missionType) override {
        EventParameters parameters = UserParameters(authenticateUserId);
        parameters.SetString("mission_name", name);
        parameters.SetString("mission_id", id);
        parameters.SetString("mission_difficult_level", difficultLevel);
        // A completed mission with reward 50 is sent as mission_completed "True" and
        // mission_reward "50".
        parameters.SetString("mission_completed", BoolText(completed));
        parameters.SetString("mission_reward", text::ToText(reward));
        parameters.SetString("mission_start_time", text::ToText(startTime));
        parameters.SetString("time_spend", text::ToText(timeSpend));
        parameters.SetString("mission_type", missionType);
        _service->SendEvent("mission_ended", parameters);
    }

    void RecordScreenStarted(const AnalyticsUserId& authenticateUserId,
                             const std::string& screenName, float timeSpentLoading) override {
        EventParameters parameters = UserParameters(authenticateUserId);
        parameters.SetString("screen_name", screenName);
        // The loading time has its own parameter name, apart from the time_spend that screen_ended
        // uses for the time on the screen.
        parameters.SetString("loading_time_spend", text::ToText(timeSpentLoading));
        _service->SendEvent("screen_started", parameters);
    }

    void RecordScreenEnded(const AnalyticsUserId& authenticateUserId, const std::string& nameScreen,
                           const std::string& reasonToClose, float timeSpend,
                           const std::string& detailAction) override {
        EventParameters parameters = UserParameters(authenticateUserId);
        parameters.SetString("screen_name", nameScreen);
        parameters.SetString("reason_action", reasonToClose);
        parameters.SetString("detail_action", detailAction);
        // This time is a float and can have a fraction, such as "12.5"; the time_spend of
        // mission_ended is a whole number.
        parameters.SetString("time_spend", text::ToText(timeSpend));
        _service->SendEvent("screen_ended", parameters);
    }

    void RecordBuyWheelTicketTransaction(const std::string&, const purchasing::Product&) override {}

    void RecordIapTransaction(const AnalyticsUserId& authenticateUserId,
                              const std::string& productName,
                              const purchasing::Product& iapProduct) override {
        // The payout is optional, and so is its type, so each value has its own fallback. Without
        // a payout the result is "IAP" and "1"; a payout of quantity 5 without a type gives "IAP"
        // and "5".
        const auto& payout = iapProduct.definition.payout;
        const std::string itemType =
            payout && payout->typeString ? *payout->typeString : std::string("IAP");
        const std::string quantity = payout ? text::ToText(payout->quantity) : std::string("1");

        // Starts empty and not from UserParameters, so a purchase carries authenticate_user_id but
        // not the standard customer-user-id parameter.
        EventParameters parameters;
        parameters.SetString("authenticate_user_id", UserId(authenticateUserId));
        parameters.SetString(std::string(AttributionParameterNames::Currency),
                             iapProduct.metadata.isoCurrencyCode);
        parameters.SetString(std::string(AttributionParameterNames::ContentId),
                             iapProduct.definition.id);
        // The product id goes out twice, under the standard ContentId name and under product_id;
        // the item type is doubled in the same way further down. Change both places together.
        parameters.SetString("product_id", iapProduct.definition.id);
        // The amount is in the product's local currency, so it has meaning only with the Currency
        // parameter, which comes from the same metadata.
        parameters.SetString(std::string(AttributionParameterNames::Revenue),
                             iapProduct.metadata.localizedPrice.Text());
        parameters.SetString(std::string(AttributionParameterNames::Quantity), quantity);
        parameters.SetString(std::string(AttributionParameterNames::ContentType), itemType);
        // The receipt goes to the service as a secret: no local file or log ever holds it.
        parameters.SetSecret(std::string(AttributionParameterNames::ReceiptId), iapProduct.receipt);
        // For a product named "Gems" this gives "IAP - Gems", while item_name below keeps the
        // plain "Gems".
        parameters.SetString("transaction_name", IapTransactionName(productName));
        parameters.SetString("transaction_id", iapProduct.transactionID);
        parameters.SetString("store_item_id", iapProduct.definition.storeSpecificId);
        parameters.SetString("item_name", productName);
        parameters.SetString("item_type", itemType);
        _service->SendEvent(AttributionEventNames::Purchase, parameters);
    }

private:
    std::shared_ptr<analytics::IAttribution> _service;
};

}  // namespace

std::shared_ptr<IAnalyticsEvent> MakeAttributionAnalyticsSink(
    std::shared_ptr<analytics::IAttribution> service) {
    // The class is local to this file, so callers know the sink only as an IAnalyticsEvent.
    return std::make_shared<AttributionAnalyticsEvent>(std::move(service));
}

}  // namespace gorvane
