/*
 * Keeps one process-wide list, created on first call with capacity for six roots; every caller
 * gets the same object.
 */
#include "core/Utility/SceneExtensions.h"

namespace gorvane::SceneExtensions {

std::vector<std::shared_ptr<engine::GameObject>>& SharedRootList() {
    static std::vector<std::shared_ptr<engine::GameObject>> roots = [] {
        std::vector<std::shared_ptr<engine::GameObject>> list;
        list.reserve(6);
        return list;
    }();
    return roots;
}

}  // namespace gorvane::SceneExtensions
