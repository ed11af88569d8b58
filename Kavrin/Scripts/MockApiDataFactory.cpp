#include "Kavrin/Scripts/MockApiDataFactory.h"

#include "Platform/Log/Log.h"

namespace gorvane::kavrin {

namespace {
std::weak_ptr<MockApiDataFactory> s_mockInstance;
}  // namespace

std::shared_ptr<MockApiDataFactory> MockApiDataFactory::Instance() {
    auto instance = s_mockInstance.lock();
    return engine::IsNullOrDestroyed(instance) ? nullptr : instance;
}

void MockApiDataFactory::Awake() {
    if (!Instance()) {
        s_mockInstance = std::static_pointer_cast<MockApiDataFactory>(shared_from_this());
        gameObject()->DontDestroyOnLoad();
        return;
    }
    log::Warning("Two MockApiDataFactory instances were found, removing this one.");
    engine::GameObject::Destroy(gameObject());
}

}  // namespace gorvane::kavrin
