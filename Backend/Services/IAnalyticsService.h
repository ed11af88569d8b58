#pragma once
// Product analytics and install attribution of what happens in the client.
#include <string>

#include "core/UI/ScreensRecorded.h"

namespace gorvane {

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    // Records that a screen was left after `timeSpent` seconds, for a reason
    // and with a free-text detail (the pressed button's name, an event).
    virtual void RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason, float timeSpent,
                                   std::string detailAction) = 0;
};

}  // namespace gorvane
