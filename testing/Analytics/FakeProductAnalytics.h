#pragma once
// A product-analytics service for tests: the local service's behaviour (consent, dropping) with
// the lines kept in memory, secrets included, plus a switch to make the consent check refuse.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Analytics/ProductAnalytics.h"

namespace gorvane::analytics {

class FakeProductAnalytics : public LocalProductAnalytics {
public:
    explicit FakeProductAnalytics(std::string userId = "fake-analytics-user",
                                  Clock clock = SystemClock());

    // Every line the service kept, in order ("consent", "custom" and "transaction" lines).
    const std::vector<EventLine>& Events() const { return _memory->Lines(); }
    // The kept lines of one kind, in order.
    std::vector<EventLine> EventsOfKind(std::string_view kind) const;
    // The transactions kept, as they were handed over.
    const std::vector<TransactionEvent>& Transactions() const { return _transactions; }

    int StartDataCollectionCalls() const { return _startCalls; }
    int FlushCount() const { return _memory->FlushCount(); }

    // From now on StartDataCollection throws ConsentCheckException with `message`; an empty
    // message accepts again.
    void RefuseDataCollection(std::string message) { _refusal = std::move(message); }

    void StartDataCollection() override;
    void Transaction(const TransactionEvent& event) override;

protected:
    void CheckConsent() override;

private:
    FakeProductAnalytics(std::shared_ptr<MemoryEventSink> memory, std::string userId, Clock clock);

    std::shared_ptr<MemoryEventSink> _memory;
    std::vector<TransactionEvent> _transactions;
    std::string _refusal;
    int _startCalls = 0;
};

}  // namespace gorvane::analytics
