#pragma once
// The animator: named states, each playing a clip of a known length; the current state's
// normalized time on layer 0 advances with the engine clock (1 = one cycle played), clip events
// at set normalized times call a function on the object's animation-event receivers, and bool
// parameters are kept for whoever reads them. A disabled animator stands still.
//
// An `AnimatorController` asset is remote content of type "AnimatorController":
//   {"defaultState": "Idle",
//    "states": [{"name": "Idle", "length": 1.5, "loop": true,
//                "events": [{"time": 0.4, "function": "StartVfx"}]}]}
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"

namespace gorvane::content {
class ContentSystem;
}

namespace gorvane::render2d {

struct AnimationEvent {
    float time = 0;  // normalized, 0..1
    std::string function;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one cycle
    bool loop = true;
    std::vector<AnimationEvent> events;
};

class AnimatorController : public engine::Object {
public:
    std::string defaultState;
    std::vector<AnimatorState> states;
    const AnimatorState* FindState(std::string_view name) const;
};

// Decodes an "AnimatorController" description (throws std::runtime_error when malformed).
std::shared_ptr<AnimatorController> DecodeAnimatorController(std::string name,
                                                             std::string_view bytes);
// Registers the decoder of "AnimatorController" with the content system.
void RegisterAnimatorDecoder(content::ContentSystem& content);

// Components that take clip events implement this; an event calls `function` on every such
// component of the animator's object.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    // True when the receiver knows the function.
    virtual bool OnAnimationEvent(std::string_view function) = 0;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(std::string_view state) const { return !name.empty() && name == state; }
};

class Animator : public engine::Component {
public:
    Animator() { EnableUpdate(); }

    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1;

    // Starts the state from `normalizedTime`; false (nothing changes) for an unknown state.
    // Without a controller yet, the state starts on the first frame that has one.
    bool Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    bool HasState(std::string_view stateName) const;
    // Poses the object at `normalizedTime` of a state without playing it: no clip event fires
    // and the play history is left alone (a look sampled from a position, such as a list cell's
    // place along its list). False for an unknown state or while there is no controller.
    bool Sample(std::string_view stateName, float normalizedTime);
    // The current state of layer 0 (empty name before the first play).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    void SetBool(std::string name, bool value) { _bools[std::move(name)] = value; }
    bool GetBool(std::string_view name) const;

    // The states started most recently (at most `kPlayHistoryLength`), oldest first (a
    // diagnostic for tests and the front end; an animator that plays for hours stays small).
    static constexpr std::size_t kPlayHistoryLength = 16;
    const std::vector<std::string>& playHistory() const { return _history; }

    // Advances the clock by `deltaTime` seconds now (what every frame does while enabled).
    void Advance(float deltaTime);

protected:
    void Update(float deltaTime) override { Advance(deltaTime); }

private:
    void FireEvents(float from, float to, bool includeFrom);

    const AnimatorState* _state = nullptr;
    std::shared_ptr<AnimatorController> _stateOwner;
    float _normalizedTime = 0;
    bool _fromStart = false;
    std::string _pendingState;
    std::map<std::string, bool, std::less<>> _bools;
    std::vector<std::string> _history;
};

}  // namespace gorvane::render2d
