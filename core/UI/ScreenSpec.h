#pragma once
// How a screen is asked to open, and one entry of the screen manager's history.
#include <memory>

#include "core/UI/IUIScreen.h"
#include "core/UI/ScreenData.h"
#include "core/Utility/ObjectExtensions.h"

namespace gorvane {

struct ScreenSpec {
    std::shared_ptr<ScreenData> Data;
    // True: the screen that was active stays shown once this one has opened.
    bool IsAdditive = false;
    // True: the entry survives a later screen's close.
    bool IsPersistent = false;
    // True: a second copy opens over the first (stacked popovers). Otherwise an open of the
    // screen that is still opening, or an additive open of the active one, does nothing.
    bool AllowsCopies = false;

    // True when `Data` is a live data asset.
    bool IsValid() const { return !ObjectExtensions::IsNullOrDestroyed(Data); }
    // Same data asset, equal flags.
    bool Equals(const ScreenSpec& other) const {
        return Data == other.Data && IsAdditive == other.IsAdditive &&
               IsPersistent == other.IsPersistent;
    }
    friend bool operator==(const ScreenSpec& a, const ScreenSpec& b) { return a.Equals(b); }
};

struct ScreenActivation {
    std::shared_ptr<IUIScreen> Screen;
    ScreenSpec Spec;

    // True when the screen is neither null nor destroyed.
    bool IsValid() const { return !ObjectExtensions::IsNullOrDestroyed(Screen); }
    // The same screen object (or both none) and equal specs.
    bool Equals(const ScreenActivation& other) const {
        return Screen == other.Screen && Spec.Equals(other.Spec);
    }
    friend bool operator==(const ScreenActivation& a, const ScreenActivation& b) {
        return a.Equals(b);
    }
};

}  // namespace gorvane
