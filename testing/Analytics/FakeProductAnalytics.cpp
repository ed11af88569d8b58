/*
 * Runs the local analytics service over a memory sink and notes the starts and the transactions on
 * the way to it. A stored refusal text decides whether the consent check throws.
 */
#include "testing/Analytics/FakeProductAnalytics.h"

#include <utility>

namespace gorvane::analytics {

FakeProductAnalytics::FakeProductAnalytics(std::string userId, Clock clock)
    : FakeProductAnalytics(std::make_shared<MemoryEventSink>(), std::move(userId),
                           std::move(clock)) {}

FakeProductAnalytics::FakeProductAnalytics(std::shared_ptr<MemoryEventSink> memory,
                                           std::string userId, Clock clock)
    : LocalProductAnalytics(memory, std::move(clock), std::move(userId)),
      _memory(std::move(memory)) {}

std::vector<EventLine> FakeProductAnalytics::EventsOfKind(std::string_view kind) const {
    std::vector<EventLine> found;
    for (const EventLine& line : _memory->Lines()) {
        if (line.kind == kind)
            found.push_back(line);
    }
    return found;
}

// Counted before the base runs, so a start that the consent check refuses counts too.
void FakeProductAnalytics::StartDataCollection() {
    ++_startCalls;
    LocalProductAnalytics::StartDataCollection();
}

void FakeProductAnalytics::Transaction(const TransactionEvent& event) {
    // Before collection has started nothing is recorded here, but the base still gets the event
    // and decides for itself.
    if (IsDataCollectionStarted())
        _transactions.push_back(event);
    LocalProductAnalytics::Transaction(event);
}

void FakeProductAnalytics::CheckConsent() {
    if (!_refusal.empty())
        throw ConsentCheckException(_refusal);
}

}  // namespace gorvane::analytics
