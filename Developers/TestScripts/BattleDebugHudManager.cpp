#include "Developers/TestScripts/BattleDebugHudManager.h"

#include <nlohmann/json.hpp>

#include "Backend/Services/IMatchService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {
namespace {

void ToggleActive(const std::shared_ptr<engine::GameObject>& object) {
    if (object)
        object->SetActive(!object->activeSelf());
}

}  // namespace

void BattleDebugHudManager::Start() {
    if (_destroyOnStart) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    if (_debugUiRoot)
        _debugUiRoot->AddWindow(CreateElement());
}

debugpanel::DebugWindow BattleDebugHudManager::CreateElement() {
    std::weak_ptr<engine::Object> weak = weak_from_this();
    auto guarded = [weak, this](void (BattleDebugHudManager::*handler)()) {
        return [weak, this, handler] {
            auto alive = weak.lock();
            if (alive && !alive->IsDestroyed())
                (this->*handler)();
        };
    };
    debugpanel::DebugPage page;
    page.buttons.push_back(
        {"Open/Close Match Debug Menu", guarded(&BattleDebugHudManager::HandleDebugButtonClick)});
    page.buttons.push_back(
        {FpsGraphLabel, guarded(&BattleDebugHudManager::HandleFpsGraphButtonClick)});
    page.buttons.push_back({"Send Input", [] {
                                auto match = services::GetService<IMatchService>();
                                if (!match) {
                                    log::Error("BattleDebugHudManager: there is no match service");
                                    return;
                                }
                                match->SendInputAsync(ActionInputPayload{}).Forget();
                            }});
    page.buttons.push_back({"Send Input Player Is Done", [] {
                                auto match = services::GetService<IMatchService>();
                                if (!match) {
                                    log::Error("BattleDebugHudManager: there is no match service");
                                    return;
                                }
                                match->SendInputPlayerIsDone("Debug Is Done").Forget();
                            }});
    return {WindowTitle, {page}};
}

void BattleDebugHudManager::HandleDebugButtonClick() {
    ToggleActive(_debugCanvas);
}

void BattleDebugHudManager::HandleFpsGraphButtonClick() {
    ToggleActive(_fpsGraphCanvas);
}

void BattleDebugHudManager::HandleDebugMessageReceived(const DebugMessageReceivedEvent& event) {
    nlohmann::ordered_json message = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.Message)
        message[key] = nlohmann::ordered_json::parse(value.dump());
    if (_debugText)
        _debugText->SetText(message.dump(2));
}

void BattleDebugHudManager::Dispose() {
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
