/*
 * Turns a JSON description into a controller and runs an animator's clock over its states. Play
 * and Sample choose the current state, Advance moves its normalized time, and FireEvents calls the
 * receivers for the stretch just passed. The current state is a raw pointer into the controller's
 * state list, so `_stateOwner` is set with it: it keeps that controller alive and shows when
 * another has been assigned. After such a swap the animator reports no state and stands still
 * until the next Play or Sample.
 */
#include "Platform/Render2D/Animator.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Platform/Content/ContentSystem.h"

namespace gorvane::render2d {

// The pointer leads into `states` and is valid only while that vector is unchanged and the
// controller lives.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const auto& state : states)
        if (state.name == name)
            return &state;
    return nullptr;
}

std::shared_ptr<AnimatorController> DecodeAnimatorController(std::string name,
                                                             std::string_view bytes) {
    // With exceptions off, unparsable text gives a discarded value, which the object check below
    // rejects.
    const auto document = nlohmann::json::parse(bytes, nullptr, false);
    auto fail = [&](const char* why) {
        throw std::runtime_error("The animator controller " + name + " is malformed: " + why);
    };
    if (!document.is_object())
        fail("it is not a JSON object");
    const auto states = document.find("states");
    if (states == document.end() || !states->is_array())
        fail("it has no state list");
    auto controller = std::make_shared<AnimatorController>();
    controller->SetName(name);
    for (const auto& item : *states) {
        if (!item.is_object())
            fail("a state is not an object");
        AnimatorState state;
        const auto stateName = item.find("name");
        const auto length = item.find("length");
        if (stateName == item.end() || !stateName->is_string() ||
            stateName->get_ref<const std::string&>().empty())
            fail("a state has no name");
        // Advance divides by the length, so zero must not get through.
        if (length == item.end() || !length->is_number() || !(length->get<double>() > 0))
            fail("a state has no positive length");
        state.name = stateName->get<std::string>();
        state.length = length->get<float>();
        if (const auto loop = item.find("loop"); loop != item.end() && loop->is_boolean())
            state.loop = loop->get<bool>();
        if (const auto events = item.find("events"); events != item.end()) {
            if (!events->is_array())
                fail("a state's events are not a list");
            for (const auto& event : *events) {
                const auto time = event.find("time");
                const auto function = event.find("function");
                if (!event.is_object() || time == event.end() || !time->is_number() ||
                    function == event.end() || !function->is_string())
                    fail("an event has no time or function");
                state.events.push_back({time->get<float>(), function->get<std::string>()});
            }
        }
        if (controller->FindState(state.name))
            fail("a state name repeats");
        controller->states.push_back(std::move(state));
    }
    // Checked after the loop because the default may name any state in the list.
    if (const auto initial = document.find("defaultState"); initial != document.end()) {
        if (!initial->is_string() || !controller->FindState(initial->get<std::string>()))
            fail("the default state is not one of its states");
        controller->defaultState = initial->get<std::string>();
    }
    return controller;
}

void RegisterAnimatorDecoder(content::ContentSystem& content) {
    content.RegisterDecoder<AnimatorController>(
        "AnimatorController", [](const content::DecodeContext& context) {
            return DecodeAnimatorController(context.entry.key, context.bytes);
        });
}

bool Animator::HasState(std::string_view stateName) const {
    return runtimeAnimatorController && runtimeAnimatorController->FindState(stateName);
}

bool Animator::Play(std::string_view stateName, int, float normalizedTime) {
    if (!runtimeAnimatorController) {
        // Played once the controller arrives (it may still be loading).
        _pendingState = std::string(stateName);
        return false;
    }
    // A direct play replaces a name still waiting for a controller.
    _pendingState.clear();
    const AnimatorState* state = runtimeAnimatorController->FindState(stateName);
    if (!state)
        return false;
    _state = state;
    _stateOwner = runtimeAnimatorController;
    _normalizedTime = normalizedTime;
    // Lets the next Advance also fire an event lying exactly at the starting time, such as one at
    // 0.
    _fromStart = true;
    if (_history.size() == kPlayHistoryLength)
        _history.erase(_history.begin());
    _history.push_back(state->name);
    return true;
}

bool Animator::Sample(std::string_view stateName, float normalizedTime) {
    if (!runtimeAnimatorController)
        return false;
    const AnimatorState* state = runtimeAnimatorController->FindState(stateName);
    if (!state)
        return false;
    // Otherwise a waiting Play would replace the sampled pose on the next Advance.
    _pendingState.clear();
    _state = state;
    _stateOwner = runtimeAnimatorController;
    _normalizedTime = normalizedTime;
    _fromStart = false;
    return true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    if (!_state || _stateOwner != runtimeAnimatorController)
        return {};
    return {_state->name, _normalizedTime, _state->length, _state->loop};
}

// A parameter that was never set reads as false and is not added to the map.
bool Animator::GetBool(std::string_view name) const {
    const auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

void Animator::Advance(float deltaTime) {
    if (!_pendingState.empty() && runtimeAnimatorController) {
        // Moved to a local because Play clears `_pendingState` before it looks up the name it was
        // given.
        const std::string pending = std::move(_pendingState);
        Play(pending);
    }
    // Returning before `_fromStart` is reset keeps a starting event due until time really moves.
    if (!_state || _stateOwner != runtimeAnimatorController || deltaTime <= 0)
        return;
    const float from = _normalizedTime;
    // Time is counted in cycles and is not wrapped: 0.3 s at speed 1 in a 1.5 s state adds 0.2,
    // and a looping state goes on past 1.
    _normalizedTime += deltaTime * speed / _state->length;
    const bool includeFrom = _fromStart;
    _fromStart = false;
    // The receivers may play another state; `_state` is read again by the next frame only.
    FireEvents(from, _normalizedTime, includeFrom);
}

void Animator::FireEvents(float from, float to, bool includeFrom) {
    const AnimatorState* state = _state;
    if (state->events.empty() || !gameObject())
        return;
    // Names are copied out first, as a receiver may play another state or swap the controller
    // while they are being called.
    std::vector<std::string> due;
    const float firstCycle = std::floor(from);
    // A state that does not loop has only cycle 0, so once its time reaches 1 the loop below no
    // longer runs.
    const float lastCycle = state->loop ? std::floor(to) : 0.0f;
    for (float cycle = firstCycle; cycle <= lastCycle; cycle += 1) {
        for (const auto& event : state->events) {
            const float at = cycle + event.time;
            const bool after = includeFrom ? at >= from : at > from;
            if (after && at <= to)
                due.push_back(event.function);
        }
    }
    if (due.empty())
        return;
    auto self = shared_from_this();  // a receiver may destroy the object
    for (const auto& function : due) {
        engine::GameObject* object = gameObject();
        if (!object || IsDestroyed())
            return;
        for (const auto& receiver : object->GetComponents<IAnimationEventReceiver>())
            receiver->OnAnimationEvent(function);
    }
}

}  // namespace gorvane::render2d
