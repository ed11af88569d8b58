/*
 * Loads the referenced controller in the background and hands it to the animator on the same
 * object. Awake starts the load and Bind waits for it, holding the animator weakly so that a slow
 * load does not keep it alive.
 */
#include "Platform/Render2D/AnimatorControllerReference.h"

#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/Animator.h"

namespace gorvane::render2d {

namespace {
tasks::Task<void> Bind(std::weak_ptr<Animator> weak, content::Handle<AnimatorController> handle) {
    std::shared_ptr<AnimatorController> controller;
    try {
        tasks::Task<std::shared_ptr<AnimatorController>> load = handle.Task();
        controller = co_await load;
    } catch (const std::exception& e) {
        // Bind is started with Forget, so a failed load is reported here and the animator stays
        // without a controller.
        log::Warning("AnimatorControllerReference: {}", e.what());
        co_return;
    }
    // A controller assigned while the load was running is kept.
    if (auto animator = weak.lock();
        animator && !animator->IsDestroyed() && controller && !animator->runtimeAnimatorController)
        animator->runtimeAnimatorController = std::move(controller);
}
}  // namespace

void AnimatorControllerReference::Awake() {
    auto content = content::ContentSystem::Current();
    auto animator = GetComponent<Animator>();
    if (!content || !animator || !controller.RuntimeKeyIsValid())
        return;
    content::Handle<AnimatorController> handle =
        content->TryLoadAssetAsync<AnimatorController>(controller);
    handle.ReleaseWith(*gameObject());
    Bind(animator, std::move(handle)).Forget();
}

}  // namespace gorvane::render2d
