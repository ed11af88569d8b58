/*
 * Runs the local attribution service over a memory sink, counts the calls to Init and Start before
 * passing them on, and picks the sent events out of the kept lines.
 */
#include "testing/Analytics/FakeAttribution.h"

#include <utility>

namespace gorvane::analytics {

FakeAttribution::FakeAttribution(std::string installationId, Clock clock)
    : FakeAttribution(std::make_shared<MemoryEventSink>(), std::move(installationId),
                      std::move(clock)) {}

// The base gets a copy of the pointer and _memory takes the original. Bases are initialised before
// members, so the move comes last and both hold the same sink.
FakeAttribution::FakeAttribution(std::shared_ptr<MemoryEventSink> memory,
                                 std::string installationId, Clock clock)
    : LocalAttribution(memory, std::move(clock), std::move(installationId)),
      _memory(std::move(memory)) {}

std::vector<EventLine> FakeAttribution::SentEvents() const {
    std::vector<EventLine> found;
    for (const EventLine& line : _memory->Lines()) {
        if (line.kind == "event")
            found.push_back(line);
    }
    return found;
}

void FakeAttribution::Init(std::string devKey, std::string appId,
                           std::weak_ptr<IConversionDataListener> conversionDataListener) {
    ++_initCalls;
    LocalAttribution::Init(std::move(devKey), std::move(appId), std::move(conversionDataListener));
}

void FakeAttribution::Start() {
    ++_startCalls;
    LocalAttribution::Start();
}

}  // namespace gorvane::analytics
