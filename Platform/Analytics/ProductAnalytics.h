#pragma once
// The product-analytics service: custom events with typed parameters and a standard transaction
// event, collected only while data collection is started (the player's consent).
//
// While data collection is not started every event is dropped, not queued: an event recorded
// before StartDataCollection, or after StopDataCollection, is never sent.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Analytics/EventLog.h"
#include "Platform/Analytics/EventParameters.h"

namespace gorvane::analytics {

// The local product-analytics file in the user data folder.
inline constexpr std::string_view kAnalyticsEventsFile = "analytics-events.jsonl";

// Thrown by StartDataCollection when the service's consent check refuses to collect.
class ConsentCheckException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of the custom events: a name and typed parameters. A subclass sets its parameters through
// the setters (one write-only property per parameter).
class CustomEvent {
public:
    explicit CustomEvent(std::string name) : _name(std::move(name)) {}
    virtual ~CustomEvent() = default;

    const std::string& Name() const { return _name; }
    const EventParameters& Parameters() const { return _parameters; }

    // Removes every parameter.
    virtual void Reset() { _parameters.Clear(); }

    void SetString(std::string name, std::optional<std::string_view> value) {
        _parameters.SetString(std::move(name), value);
    }
    void SetInt(std::string name, std::int32_t value) {
        _parameters.SetInt(std::move(name), value);
    }
    void SetLong(std::string name, std::int64_t value) {
        _parameters.SetLong(std::move(name), value);
    }
    void SetFloat(std::string name, float value) { _parameters.SetFloat(std::move(name), value); }
    void SetDouble(std::string name, double value) {
        _parameters.SetDouble(std::move(name), value);
    }
    void SetBool(std::string name, bool value) { _parameters.SetBool(std::move(name), value); }
    void SetSecret(std::string name, std::optional<std::string_view> value) {
        _parameters.SetSecret(std::move(name), value);
    }

private:
    std::string _name;
    EventParameters _parameters;
};

enum class TransactionType { Invalid = 0, Purchase = 1, Sale = 2, Trade = 3 };
enum class TransactionServer { Apple = 0, Amazon = 1, Google = 2 };

// "INVALID", "PURCHASE", "SALE", "TRADE"; "APPLE", "AMAZON", "GOOGLE".
std::string_view TransactionTypeName(TransactionType type);
std::string_view TransactionServerName(TransactionServer server);

// Real money spent: an ISO 4217 code and an amount in the currency's minor units.
struct RealCurrency {
    std::string realCurrencyType;
    std::int64_t realCurrencyAmount = 0;
};

struct TransactionItem {
    std::string itemName;
    std::string itemType;
    std::int64_t itemAmount = 0;
};

// The service's standard transaction event.
struct TransactionEvent {
    std::string productId;
    std::string storeItemId;
    std::string transactionId;
    std::string transactionName;
    TransactionType transactionType = TransactionType::Purchase;
    // Handed to the service; never written to a local file.
    std::string transactionReceipt;
    std::optional<TransactionServer> transactionServer;
    std::optional<RealCurrency> realCurrencySpent;
    std::vector<TransactionItem> itemsReceived;
};

// `amount` in the minor units of the ISO 4217 currency `currencyCode` (4.99 "USD" -> 499,
// 500 "JPY" -> 500, 1.234 "KWD" -> 1234), rounded half away from zero. A code without a known
// exponent (or empty) counts two decimals. Throws std::invalid_argument for an amount that is
// not finite or does not fit.
std::int64_t ConvertToMinorCurrencyUnits(std::string_view currencyCode, double amount);

class IProductAnalytics {
public:
    virtual ~IProductAnalytics() = default;

    // Starts collecting (the player consented). Throws ConsentCheckException when the service's
    // consent check refuses; collection then stays off.
    virtual void StartDataCollection() = 0;
    // Stops collecting; later events are dropped.
    virtual void StopDataCollection() = 0;
    virtual bool IsDataCollectionStarted() const = 0;

    // The service's own id of this user (installation).
    virtual std::string UserId() const = 0;

    // Records a custom event (dropped while not collecting).
    virtual void RecordEvent(const CustomEvent& event) = 0;
    // Records the standard transaction event (dropped while not collecting).
    virtual void Transaction(const TransactionEvent& event) = 0;
    // ConvertToMinorCurrencyUnits, as the service answers it.
    virtual std::int64_t ConvertToMinorCurrencyUnits(std::string_view currencyCode,
                                                     double amount) const = 0;
    // Hands over what was recorded so far.
    virtual void Flush() = 0;
};

// The local service: records to a sink, normally the file kAnalyticsEventsFile in the user data
// folder. Lines:
//   kind "consent", name "dataCollectionStarted" / "dataCollectionStopped" (no parameters), when
//     collection starts or stops (not for a repeated start or stop);
//   kind "custom", the event's name and parameters;
//   kind "transaction", name "transaction": "productID", "storeItemID", "transactionID",
//     "transactionName", "transactionType", "transactionReceipt" (always redacted),
//     "transactionServer" (when set), "realCurrencyType" and "realCurrencyAmount" (long, when
//     set); "items" holds "itemName", "itemType", "itemAmount" (long) per received item.
// An event with an empty name is dropped with a warning. Main thread only.
class LocalProductAnalytics : public IProductAnalytics {
public:
    // `userId` empty: the device's unique id, read when first asked for.
    LocalProductAnalytics(std::shared_ptr<IEventSink> sink, Clock clock = SystemClock(),
                          std::string userId = {});

    // The local service writing kAnalyticsEventsFile in `folder` (the user data folder when
    // empty).
    static std::shared_ptr<LocalProductAnalytics> CreateLocal(std::filesystem::path folder = {});

    void StartDataCollection() override;
    void StopDataCollection() override;
    bool IsDataCollectionStarted() const override { return _collecting; }
    std::string UserId() const override;
    void RecordEvent(const CustomEvent& event) override;
    void Transaction(const TransactionEvent& event) override;
    std::int64_t ConvertToMinorCurrencyUnits(std::string_view currencyCode,
                                             double amount) const override;
    void Flush() override;

protected:
    // Runs the consent check; throws ConsentCheckException to refuse.
    virtual void CheckConsent() {}

private:
    void Append(std::string kind, std::string name, EventParameters parameters,
                std::vector<EventParameters> items = {});

    std::shared_ptr<IEventSink> _sink;
    Clock _clock;
    mutable std::string _userId;
    bool _collecting = false;
};

}  // namespace gorvane::analytics
