/*
 * Turns game reports into product-analytics records. Each method builds a fresh event on the
 * stack, fills it from its arguments and hands it to the shared service before returning, so no
 * report depends on an earlier one. Purchases take one of two routes: the service's own
 * transaction record, or a custom event that also carries the user id. Both routes draw the item
 * kind, item amount and transaction name from the same helpers, which keeps their values alike.
 * The class is private to this source and is reached through the factory function at the end.
 */
#include "Backend/Systems/Analytics/AnalyticsSinks.h"

#include <cmath>
#include <limits>

#include "Backend/Systems/Analytics/CloudAnalyticsEvents.h"
#include "Platform/Purchasing/Product.h"

namespace gorvane {

namespace {

// Gives a view into the caller's string, not a copy, so the result must not outlive the id it was
// made from. An absent id stays absent, while an id that is present but empty stays an empty text.
OptionalText UserId(const AnalyticsUserId& id) {
    return id ? OptionalText(*id) : std::nullopt;
}

// The payout's kind, or "IAP" when the product has none.
std::string ItemTypeOf(const purchasing::Product& product) {
    // Two things can be missing: the payout itself, or the kind inside a payout that exists. Both
    // give the fallback.
    const auto& payout = product.definition.payout;
    return payout && payout->typeString ? *payout->typeString : std::string("IAP");
}

// The payout's quantity truncated to a whole number, or 1 when the product has none.
std::int64_t ItemAmountOf(const purchasing::Product& product) {
    const auto& payout = product.definition.payout;
    if (!payout)
        return 1;
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double quantity = std::trunc(payout->quantity);
    // NaN and the infinities have no whole-number value, so they count as 0. This test comes
    // before the range tests, which would otherwise turn an infinity into a limit value.
    if (!std::isfinite(quantity))
        return 0;
    // The 64-bit limit is about 9.22e18, so 9.2e18 lies just inside it. Converting a double beyond
    // the limit is undefined behaviour in C++, which is why large values are clamped before the
    // cast.
    if (quantity >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (quantity <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(quantity);
}

}  // namespace

std::string IapTransactionName(const std::string& productName) {
    // A product named "Gold" gives "IAP - Gold". Both purchase reports use this, so their
    // transaction names match.
    return "IAP - " + productName;
}

namespace {

class CloudAnalyticsEvent final : public IAnalyticsEvent {
public:
    explicit CloudAnalyticsEvent(std::shared_ptr<analytics::IProductAnalytics> service)
        : _service(std::move(service)) {}

    void RecordAuthenticationUser(const AnalyticsUserId& authenticateUserId,
                                  const std::string& hostName) override {
        AuthenticationUserCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetHostName(hostName);
        _service->RecordEvent(event);
    }

    void RecordMissionStarted(const AnalyticsUserId& authenticateUserId,
                              const std::string& missionName,
                              const std::string& missionStatus) override {
        MissionStartedCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetMissionName(missionName);
        event.SetMissionStatus(missionStatus);
        _service->RecordEvent(event);
    }

    void RecordMissionEnded(const AnalyticsUserId& authenticateUserId, const std::string& name,
                            const std::string& id, const std::string& difficultLevel,
                            bool completed, int reward, int startTime, int timeSpend,
                            const std::string& missionType) override {
        MissionEndedCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetMissionName(name);
        event.SetMissionId(id);
        event.SetMissionDifficultLevel(difficultLevel);
        event.SetMissionCompleted(completed);
        event.SetMissionReward(reward);
        event.SetMissionStartTime(startTime);
        // The event's timeSpend parameter is a float, as in the screen-ended event. Whole numbers
        // up to 16,777,216 survive the conversion exactly; above that some are rounded.
        event.SetTimeSpend(static_cast<float>(timeSpend));
        event.SetMissionType(missionType);
        _service->RecordEvent(event);
    }

    void RecordScreenStarted(const AnalyticsUserId& authenticateUserId,
                             const std::string& screenName, float timeSpentLoading) override {
        ScreenStartedCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetScreenName(screenName);
        event.SetLoadingTimeSpend(timeSpentLoading);
        _service->RecordEvent(event);
    }

    void RecordScreenEnded(const AnalyticsUserId& authenticateUserId, const std::string& nameScreen,
                           const std::string& reasonToClose, float timeSpend,
                           const std::string& detailAction) override {
        ScreenEndedCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetNameScreen(nameScreen);
        event.SetReasonAction(reasonToClose);
        event.SetTimeSpend(timeSpend);
        event.SetDetailAction(detailAction);
        _service->RecordEvent(event);
    }

    void RecordBuyWheelTicketTransaction(const std::string& productName,
                                         const purchasing::Product& iapProduct) override {
        // Uses the service's standard transaction type instead of a custom event. This report
        // receives no user id, so none is filled in.
        analytics::TransactionEvent event;
        event.productId = iapProduct.definition.id;
        event.storeItemId = iapProduct.definition.storeSpecificId;
        event.transactionId = iapProduct.transactionID;
        event.transactionName = IapTransactionName(productName);
        event.transactionType = analytics::TransactionType::Purchase;
        event.transactionReceipt = iapProduct.receipt;
        event.transactionServer = analytics::TransactionServer::Google;
        // The code and the price come from the same metadata and travel together: the conversion
        // to minor units depends on the currency, so a price paired with another code would give a
        // wrong amount.
        const std::string& currency = iapProduct.metadata.isoCurrencyCode;
        event.realCurrencySpent = analytics::RealCurrency{
            currency, _service->ConvertToMinorCurrencyUnits(
                          currency, iapProduct.metadata.localizedPrice.ToDouble())};
        // One purchase lists one received item. A product without a payout is listed as 1 of kind
        // "IAP".
        event.itemsReceived.push_back(analytics::TransactionItem{
            productName, ItemTypeOf(iapProduct), ItemAmountOf(iapProduct)});
        _service->Transaction(event);
    }

    void RecordIapTransaction(const AnalyticsUserId& authenticateUserId,
                              const std::string& productName,
                              const purchasing::Product& iapProduct) override {
        const std::string& currency = iapProduct.metadata.isoCurrencyCode;
        CustomTransactionCloudAnalyticsEvent event;
        event.SetAuthenticateUserId(UserId(authenticateUserId));
        event.SetRealCurrencyType(currency);
        event.SetRealCurrencyAmount(_service->ConvertToMinorCurrencyUnits(
            currency, iapProduct.metadata.localizedPrice.ToDouble()));
        event.SetItemName(productName);
        event.SetItemType(ItemTypeOf(iapProduct));
        event.SetItemAmount(ItemAmountOf(iapProduct));
        event.SetProductID(iapProduct.definition.id);
        event.SetStoreItemID(iapProduct.definition.storeSpecificId);
        event.SetTransactionID(iapProduct.transactionID);
        event.SetTransactionName(IapTransactionName(productName));
        // Type and server are plain texts in this custom event, whereas the standard transaction
        // above uses enum values for them.
        event.SetTransactionType("PURCHASE");
        event.SetTransactionReceipt(iapProduct.receipt);
        event.SetTransactionServer("GOOGLE");
        _service->RecordEvent(event);
    }

private:
    std::shared_ptr<analytics::IProductAnalytics> _service;
};

}  // namespace

// The only way to get this sink from outside the source file; callers see just the interface.
std::shared_ptr<IAnalyticsEvent> MakeCloudAnalyticsSink(
    std::shared_ptr<analytics::IProductAnalytics> service) {
    return std::make_shared<CloudAnalyticsEvent>(std::move(service));
}

}  // namespace gorvane
