#pragma once
// The analytics sinks, one per outside service: each turns every report of the analytics service
// into events of its service (see IAnalyticsEvent.h).
#include <memory>
#include <string>

#include "Backend/Systems/Analytics/IAnalyticsEvent.h"
#include "Platform/Analytics/Attribution.h"
#include "Platform/Analytics/ProductAnalytics.h"

namespace gorvane {

// The product-analytics sink: each report becomes one custom event (or the service's standard
// transaction event), recorded at once.
std::shared_ptr<IAnalyticsEvent> MakeCloudAnalyticsSink(
    std::shared_ptr<analytics::IProductAnalytics> service);

// The install-attribution sink: each report becomes one event of text parameters sent to the
// attribution service at once; a mission start and a wheel-ticket purchase send nothing.
// Numbers are written in the invariant culture, flags as "True" or "False".
std::shared_ptr<IAnalyticsEvent> MakeAttributionAnalyticsSink(
    std::shared_ptr<analytics::IAttribution> service);

// "IAP - " followed by the product's name: the transaction name of a purchase.
std::string IapTransactionName(const std::string& productName);

}  // namespace gorvane
