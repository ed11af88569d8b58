/*
 * Turns a potion's stat text into a fraction: "25" gives 0.25.
 */
#include "Backend/Events/CatalogueEvents.h"

#include "Backend/Events/DeviceNumberFormat.h"

namespace gorvane {

StaminaPotionEvent::StaminaPotionEvent(std::string_view statValue)
    : Magnitude(DeviceNumberFormat::Parse(statValue) / 100.0f) {}

}  // namespace gorvane
