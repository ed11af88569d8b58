/*
 * Keeps one component as the recorded instance and destroys the game object of another that wakes
 * later.
 */
#include "Kavrin/Scripts/MockApiDataFactory.h"

#include "Platform/Context/WorldContext.h"
#include "Platform/Log/Log.h"

namespace gorvane::kavrin {

std::shared_ptr<MockApiDataFactory> MockApiDataFactory::Instance() {
    auto instance = context::RecordedInstance<MockApiDataFactory>();
    // A recorded instance that the engine has destroyed counts as none, so the next Awake can
    // record itself.
    return engine::IsNullOrDestroyed(instance) ? nullptr : instance;
}

void MockApiDataFactory::Awake() {
    if (!Instance()) {
        context::RecordInstance(std::static_pointer_cast<MockApiDataFactory>(shared_from_this()));
        gameObject()->DontDestroyOnLoad();
        return;
    }
    log::Warning("Two MockApiDataFactory instances were found, removing this one.");
    engine::GameObject::Destroy(gameObject());
}

}  // namespace gorvane::kavrin
