#pragma once
// A component of which one instance should exist in a world: found in the loaded scenes or created
// on demand and, while CanDestroyOnLoad is true, kept across scene loads. T derives from
// PersistentSceneSingleton<T>.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Context/WorldContext.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/TypeName.h"

namespace gorvane {

template <class T>
class PersistentSceneSingleton : public engine::Component {
public:
    static constexpr bool CanDestroyOnLoad = true;

    static std::shared_ptr<T> Instance() {
        if (auto recorded = context::RecordedInstance<T>(); recorded && !recorded->IsDestroyed())
            return recorded;
        std::vector<std::shared_ptr<T>> found;
        if (engine::Engine* engine = engine::Engine::Current()) {
            auto collect = [&found](const engine::Scene& scene) {
                for (const auto& root : scene.GetRootGameObjects())
                    for (auto& component : root->template GetComponentsInChildren<T>())
                        if (component->isActiveAndEnabled())
                            found.push_back(component);
            };
            for (const auto& scene : engine->scenes().loadedScenes())
                collect(*scene);
            collect(*engine->scenes().dontDestroyOnLoadScene());
        }
        if (found.size() > 1)
            log::Error("There is more than one " + services::TypeNameOf<T>() + " in the scene.");
        if (!found.empty()) {
            context::RecordInstance(found.front());
            return found.front();
        }
        if (!engine::Engine::Current())
            return nullptr;
        // Made on demand: an object of its own that no scene saves.
        auto object = engine::GameObject::Create("T");
        auto made = object->template AddComponent<T>();
        context::RecordInstance(made);
        if (CanDestroyOnLoad)
            object->DontDestroyOnLoad();
        return made;
    }

protected:
    void Awake() override {
        if (auto recorded = context::RecordedInstance<T>();
            recorded && !recorded->IsDestroyed() && recorded.get() != static_cast<T*>(this)) {
            engine::GameObject::Destroy(gameObject());
            return;
        }
        context::RecordInstance(std::static_pointer_cast<T>(shared_from_this()));
        if (CanDestroyOnLoad && gameObject() && !gameObject()->parent())
            gameObject()->DontDestroyOnLoad();
    }
};

}  // namespace gorvane
