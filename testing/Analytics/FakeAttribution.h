#pragma once
// An attribution service for tests: the local service's behaviour (start, consent, dropping,
// answers on the main thread) with the lines kept in memory, secrets included.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Analytics/Attribution.h"

namespace gorvane::analytics {

class FakeAttribution : public LocalAttribution {
public:
    explicit FakeAttribution(std::string installationId = "fake-installation",
                             Clock clock = SystemClock());

    // Every line the service kept, in order (the "started" line, then the "event" lines).
    const std::vector<EventLine>& Events() const { return _memory->Lines(); }
    // The "event" lines only, in order.
    std::vector<EventLine> SentEvents() const;

    int StartCalls() const { return _startCalls; }
    int InitCalls() const { return _initCalls; }
    // The developer key given to Init (tests check it was handed over).
    using LocalAttribution::DevKey;
    // The listener given to Init, while it lives (tests drive its callbacks).
    using LocalAttribution::ConversionListener;

    void Init(std::string devKey, std::string appId,
              std::weak_ptr<IConversionDataListener> conversionDataListener) override;
    void Start() override;

private:
    FakeAttribution(std::shared_ptr<MemoryEventSink> memory, std::string installationId,
                    Clock clock);

    std::shared_ptr<MemoryEventSink> _memory;
    int _startCalls = 0;
    int _initCalls = 0;
};

}  // namespace gorvane::analytics
