#pragma once
// The loading overlay while it exists.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/LoadingType.h"

namespace gorvane {

class ILoadingService {
public:
    virtual ~ILoadingService() = default;
    // True from the moment the style is showing until the overlay has closed.
    virtual bool IsLoading() const = 0;
    // Shows a style.
    virtual void SetLoading(LoadingType type) = 0;
    // The load of the screen behind the overlay.
    virtual void SetLoadingOperation(std::shared_ptr<engine::AsyncOperation> operation) = 0;
};

}  // namespace gorvane
