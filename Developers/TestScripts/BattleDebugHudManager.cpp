/*
 * Fills a debug panel window with four buttons and shows debug messages as text. Start either
 * destroys the object or hands the panel the window made by CreateElement. Two buttons toggle
 * overlays of this component and are guarded against its destruction; the other two send input to
 * whichever match service is registered when they are clicked.
 */
#include "Developers/TestScripts/BattleDebugHudManager.h"

#include <nlohmann/json.hpp>

#include "Backend/Services/IMatchService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {
namespace {

// It flips the object's own active flag, and an object that was not set is ignored.
void ToggleActive(const std::shared_ptr<engine::GameObject>& object) {
    if (object)
        object->SetActive(!object->activeSelf());
}

// The debug inputs go to the match service of the running match, when there is one.
std::function<void()> ToMatch(std::function<void(IMatchService&)> send) {
    // The service is looked up at each click, so a window built before a match starts still
    // reaches that match.
    return [send = std::move(send)] {
        auto match = services::GetService<IMatchService>();
        if (!match) {
            log::Error("BattleDebugHudManager: there is no match service");
            return;
        }
        send(*match);
    };
}

}  // namespace

void BattleDebugHudManager::Start() {
    if (_destroyOnStart) {
        // The whole game object goes, not just this component, and the return keeps its window off
        // the panel.
        engine::GameObject::Destroy(gameObject());
        return;
    }
    if (_debugUiRoot)
        _debugUiRoot->AddWindow(CreateElement());
}

debugpanel::DebugWindow BattleDebugHudManager::CreateElement() {
    // The panel may hold the buttons longer than this component lives. The raw this is therefore
    // used only after the weak reference locks and the component is not marked destroyed.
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
    page.buttons.push_back({"Send Input", ToMatch([](IMatchService& match) {
                                match.SendInputAsync(ActionInputPayload{}).Forget();
                            })});
    page.buttons.push_back({"Send Input Player Is Done", ToMatch([](IMatchService& match) {
                                match.SendInputPlayerIsDone("Debug Is Done").Forget();
                            })});
    return {WindowTitle, {page}};
}

void BattleDebugHudManager::HandleDebugButtonClick() {
    ToggleActive(_debugCanvas);
}

void BattleDebugHudManager::HandleFpsGraphButtonClick() {
    ToggleActive(_fpsGraphCanvas);
}

void BattleDebugHudManager::HandleDebugMessageReceived(const DebugMessageReceivedEvent& event) {
    // ordered_json keeps the keys in the order the message gives them, where the default nlohmann
    // type would sort them. Each value is turned to text and parsed again to convert it to this
    // type.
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
