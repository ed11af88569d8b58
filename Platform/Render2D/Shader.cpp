/*
 * Keeps one process-wide table of shaders by name, with lookup and registration both under its
 * mutex.
 */
#include "Platform/Render2D/Shader.h"

#include <map>
#include <mutex>

namespace gorvane::render2d {

namespace {
struct Registry {
    std::mutex mutex;
    // The transparent comparator lets Find search by string_view without building a string.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    Registry() {
        for (const char* name : {"Sprites/Default", "MonsterColor", "SclerasMask"})
            shaders.emplace(name, std::make_shared<Shader>(name));
    }
};
Registry& Shaders() {
    // Built on first use; C++ makes this initialisation thread-safe.
    static Registry registry;
    return registry;
}
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& registry = Shaders();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.shaders.find(name);
    return it == registry.shaders.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(std::string name) {
    auto& registry = Shaders();
    std::lock_guard lock(registry.mutex);
    // Registering a known name returns the existing shader, so all holders share one object.
    auto& slot = registry.shaders[name];
    if (!slot)
        slot = std::make_shared<Shader>(name);
    return slot;
}

}  // namespace gorvane::render2d
