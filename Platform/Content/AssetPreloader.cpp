/*
 * Waits for a batch of content loads, reports the share that has ended and gives the handles back
 * when they are no longer wanted. PreloadAsync fills the key map and passes the handles to Await.
 * ReleaseAll empties the map, whether called directly, by the destructor or through the owner's
 * cancellation token.
 */
#include "Platform/Content/AssetPreloader.h"

#include <stdexcept>

namespace gorvane::content {

AssetPreloader::AssetPreloader(std::shared_ptr<ContentSystem> content)
    : _content(content ? std::move(content) : ContentSystem::Current()) {}

AssetPreloader::~AssetPreloader() {
    ReleaseAll();
}

tasks::Task<void> AssetPreloader::Fail(std::string message) {
    // The co_return below is never reached, but it makes this a coroutine, so the throw goes to
    // the task's promise instead of straight to the caller of PreloadAsync.
    throw std::logic_error("Cannot preload content: " + message);
    co_return;
}

void AssetPreloader::Report(float progress, const std::function<void(float)>& onProgress) {
    // Stored before the callback runs, so a callback that reads Progress() sees the new value.
    _progress = progress;
    if (onProgress)
        onProgress(progress);
}

tasks::Task<void> AssetPreloader::Await(std::vector<OperationHandle> handles,
                                        std::function<void(float)> onProgress) {
    const std::size_t total = handles.size();
    auto countEnded = [&handles] {
        std::size_t n = 0;
        for (const auto& handle : handles)
            n += handle.IsDone() ? 1 : 0;
        return n;
    };
    std::size_t reported = countEnded();
    if (total == 0 || reported > 0)
        Report(total == 0 ? 1.0f : static_cast<float>(reported) / static_cast<float>(total),
               onProgress);
    for (const auto& handle : handles) {
        if (handle.IsDone())
            continue;
        co_await handle.state()->WhenDone();
        // Several loads can end during one wait, so all are counted again: if 3 of 4 are done when
        // the first wait returns, the report is 0.75 and the loop skips to the fourth.
        if (const std::size_t ended = countEnded(); ended != reported) {
            reported = ended;
            Report(static_cast<float>(ended) / static_cast<float>(total), onProgress);
        }
    }
    for (const auto& handle : handles)
        if (auto error = handle.OperationException())
            std::rethrow_exception(error);
}

void AssetPreloader::ReleaseWith(engine::GameObject& owner) {
    if (owner.IsDestroyed()) {
        ReleaseAll();
        return;
    }
    // A weak pointer, so that the registration on the owner does not keep the preloader alive.
    std::weak_ptr<AssetPreloader> weak = weak_from_this();
    _lifetime = owner.DestroyCancellationToken().Register([weak] {
        if (auto self = weak.lock())
            self->ReleaseAll();
    });
}

void AssetPreloader::ReleaseAll() {
    // The handles leave the map before any is released, so code that a release sets off finds the
    // preloader already empty. The clear is needed because a moved-from map has no specified
    // content.
    auto handles = std::move(_handles);
    _handles.clear();
    for (auto& [key, handle] : handles)
        handle.Release();
}

}  // namespace gorvane::content
