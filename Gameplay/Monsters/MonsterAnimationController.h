#pragma once
// Fetches a monster's animation table (which animator state plays each action) from the game
// server over the session's socket, and plays a state by action.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "Backend/Struct/AnimationReference.h"
#include "Backend/Types/AnimActionType.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAuthenticationService;
class MonsterAnimationStateMachine;

class MonsterAnimationController : public engine::Component {
public:
    static constexpr const char* AnimationText = "Animation";
    using AnimationTable = std::map<AnimActionType, std::string>;

    // Editor-set (held weakly: the state machine holds this controller).
    std::weak_ptr<MonsterAnimationStateMachine> _stateBhv;
    bool _fakeData = false;
    PayloadAnimationReference _fakePayloadAnimation;

    // Nothing when the state machine names no monster; else fetches its table.
    tasks::Task<void> Setup();
    tasks::Task<void> SetupBasicAnimations(std::string id);
    tasks::Task<AnimationTable> GetAnimationsReferenceRpc(std::string monsterId);
    // Plays the table's state of the action on `animator` (nothing without one).
    void ChangeLayersAnimation(AnimActionType currentAnimationType,
                               const std::shared_ptr<render2d::Animator>& animator);
    // The state of the action; none when there is no table or it lacks the action.
    std::optional<std::string> AnimationConverter(AnimActionType currentAnimationType) const;
    // Later fetches use this table (parsed from JSON) and send nothing.
    void SetupFakeData(const std::string& fakePayloadString);

    bool isSetted = false;
    const std::optional<AnimationTable>& AllAnimationsReferences() const {
        return _allAnimationsReferences;
    }

protected:
    void OnEnable() override;

private:
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::optional<AnimationTable> _allAnimationsReferences;
};

}  // namespace gorvane
