/*
 * Turns custom events and transactions into event lines and passes them to a sink, but only
 * between a start and a stop of data collection. RecordEvent and Transaction check the collecting
 * flag themselves and then go through Append, which stamps the time; Append does not check the
 * flag, so a new caller must. Starting and stopping write their own marker lines around the
 * collected events. The currency conversion and the user id work whether or not collection is on.
 */
#include "Platform/Analytics/ProductAnalytics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"

namespace gorvane::analytics {
namespace {

// ISO 4217 currencies whose minor unit is not the hundredth.
struct CurrencyExponent {
    std::string_view code;
    int digits;
};
constexpr std::array<CurrencyExponent, 26> kExponents{{
    {"BIF", 0}, {"CLP", 0}, {"DJF", 0}, {"GNF", 0}, {"ISK", 0}, {"JPY", 0}, {"KMF", 0},
    {"KRW", 0}, {"PYG", 0}, {"RWF", 0}, {"UGX", 0}, {"UYI", 0}, {"VND", 0}, {"VUV", 0},
    {"XAF", 0}, {"XOF", 0}, {"XPF", 0}, {"BHD", 3}, {"IQD", 3}, {"JOD", 3}, {"KWD", 3},
    {"LYD", 3}, {"OMR", 3}, {"TND", 3}, {"CLF", 4}, {"UYW", 4},
}};

// Ignores case, so "jpy" finds "JPY" and gives 0. A code missing from the table gives 2, so a
// currency with another exponent needs an entry there.
int MinorUnitDigits(std::string_view code) {
    std::string upper(code);
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const CurrencyExponent& entry : kExponents) {
        if (entry.code == upper)
            return entry.digits;
    }
    return 2;
}

}  // namespace

std::string_view TransactionTypeName(TransactionType type) {
    switch (type) {
        case TransactionType::Invalid:
            return "INVALID";
        case TransactionType::Purchase:
            return "PURCHASE";
        case TransactionType::Sale:
            return "SALE";
        case TransactionType::Trade:
            return "TRADE";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "INVALID";
}

std::string_view TransactionServerName(TransactionServer server) {
    switch (server) {
        case TransactionServer::Apple:
            return "APPLE";
        case TransactionServer::Amazon:
            return "AMAZON";
        case TransactionServer::Google:
            return "GOOGLE";
    }
    return "GOOGLE";
}

// Scales by a power of ten, checks the range, then rounds. For "USD", 0.125 scales to 12.5 and
// gives 13, and -0.125 gives -13.
std::int64_t ConvertToMinorCurrencyUnits(std::string_view currencyCode, double amount) {
    if (!std::isfinite(amount))
        throw std::invalid_argument("currency amount is not a finite number");
    const double scaled = amount * std::pow(10.0, MinorUnitDigits(currencyCode));
    // 2^63, the first double past the range of a 64-bit integer.
    constexpr double kLimit = 9223372036854775808.0;
    // Must precede llround, whose result is unspecified when out of range. The negated comparison
    // also rejects an infinity produced by the scaling. The absolute value makes the limits
    // symmetric, so exactly -2^63 is refused too.
    if (!(std::fabs(scaled) < kLimit))
        throw std::invalid_argument("currency amount does not fit in 64-bit minor units");
    return static_cast<std::int64_t>(std::llround(scaled));
}

// An empty clock is replaced by the system clock, because calling an empty std::function would
// throw in Append. A null sink is accepted: the collecting flag still changes, but no lines are
// kept.
LocalProductAnalytics::LocalProductAnalytics(std::shared_ptr<IEventSink> sink, Clock clock,
                                             std::string userId)
    : _sink(std::move(sink)),
      _clock(clock ? std::move(clock) : SystemClock()),
      _userId(std::move(userId)) {}

std::shared_ptr<LocalProductAnalytics> LocalProductAnalytics::CreateLocal(
    std::filesystem::path folder) {
    if (folder.empty())
        folder = device::UserDataFolder();
    return std::make_shared<LocalProductAnalytics>(
        std::make_shared<JsonLinesFile>(folder / kAnalyticsEventsFile));
}

// The consent check runs before the flag is set, so a refused first start leaves collection off
// and writes no marker. It also runs on a repeated start, which then adds no second marker.
void LocalProductAnalytics::StartDataCollection() {
    CheckConsent();
    if (_collecting)
        return;
    _collecting = true;
    Append("consent", "dataCollectionStarted", {});
}

void LocalProductAnalytics::StopDataCollection() {
    if (!_collecting)
        return;
    Append("consent", "dataCollectionStopped", {});
    _collecting = false;
}

// The id is cached in a mutable member, so the device is asked again only while the cached text is
// empty.
std::string LocalProductAnalytics::UserId() const {
    if (_userId.empty())
        _userId = device::DeviceUniqueIdentifier();
    return _userId;
}

void LocalProductAnalytics::RecordEvent(const CustomEvent& event) {
    if (!_collecting)
        return;
    if (event.Name().empty()) {
        log::Warning("analytics: a custom event without a name is dropped");
        return;
    }
    Append("custom", event.Name(), event.Parameters());
}

// Builds the parameters in the order they appear in the line. Plain text fields are set even when
// empty, giving an empty text and not null, while an unset server or real currency leaves its
// parameters out altogether.
void LocalProductAnalytics::Transaction(const TransactionEvent& event) {
    if (!_collecting)
        return;
    EventParameters parameters;
    parameters.SetString("productID", event.productId)
        .SetString("storeItemID", event.storeItemId)
        .SetString("transactionID", event.transactionId)
        .SetString("transactionName", event.transactionName)
        .SetString("transactionType", TransactionTypeName(event.transactionType))
        .SetSecret("transactionReceipt", event.transactionReceipt);
    if (event.transactionServer)
        parameters.SetString("transactionServer", TransactionServerName(*event.transactionServer));
    if (event.realCurrencySpent) {
        parameters.SetString("realCurrencyType", event.realCurrencySpent->realCurrencyType)
            .SetLong("realCurrencyAmount", event.realCurrencySpent->realCurrencyAmount);
    }
    std::vector<EventParameters> items;
    for (const TransactionItem& item : event.itemsReceived) {
        EventParameters entry;
        entry.SetString("itemName", item.itemName)
            .SetString("itemType", item.itemType)
            .SetLong("itemAmount", item.itemAmount);
        items.push_back(std::move(entry));
    }
    Append("transaction", "transaction", std::move(parameters), std::move(items));
}

std::int64_t LocalProductAnalytics::ConvertToMinorCurrencyUnits(std::string_view currencyCode,
                                                                double amount) const {
    return analytics::ConvertToMinorCurrencyUnits(currencyCode, amount);
}

void LocalProductAnalytics::Flush() {
    if (_sink)
        _sink->Flush();
}

void LocalProductAnalytics::Append(std::string kind, std::string name, EventParameters parameters,
                                   std::vector<EventParameters> items) {
    if (!_sink)
        return;
    // The time is taken here, when the line is built, not when the caller created the event.
    _sink->Append(EventLine{_clock(), std::move(kind), std::move(name), std::move(parameters),
                            std::move(items)});
}

}  // namespace gorvane::analytics
