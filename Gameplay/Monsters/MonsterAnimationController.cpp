/*
 * Turns a monster's id into a table from action to animator state name and uses that table to play
 * states. `Setup` takes the id from the state machine, the RPC method builds the table from the
 * server's answer or the fake one, and `SetupBasicAnimations` stores it. A failed request is
 * logged and not thrown, and `isSetted` is still raised, which lets the state machine start
 * serving its queue. `OnEnable` has to run before a fetch, since it looks up the authentication
 * service.
 */
#include "Gameplay/Monsters/MonsterAnimationController.h"

#include <exception>
#include <stdexcept>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void MonsterAnimationController::OnEnable() {
    _authenticationService = services::GetService<IAuthenticationService>();
}

tasks::Task<void> MonsterAnimationController::Setup() {
    std::shared_ptr<MonsterAnimationStateMachine> machine = _stateBhv.lock();
    // With no id the method ends early, leaving the table and `isSetted` as they were.
    if (!machine || machine->monsterId.empty())
        co_return;
    std::string id = machine->monsterId;
    co_await SetupBasicAnimations(std::move(id));
}

tasks::Task<void> MonsterAnimationController::SetupBasicAnimations(std::string id) {
    tasks::Task<AnimationTable> fetch = GetAnimationsReferenceRpc(std::move(id));
    AnimationTable table = co_await fetch;
    // Replaces the whole table, so actions known only from an earlier fetch are gone.
    _allAnimationsReferences = std::move(table);
}

tasks::Task<MonsterAnimationController::AnimationTable>
MonsterAnimationController::GetAnimationsReferenceRpc(std::string monsterId) {
    std::shared_ptr<IAuthenticationService> auth = _authenticationService;
    // Thrown outside the `try`, so a missing service reaches the caller instead of being logged as
    // an RPC failure.
    if (!auth)
        throw std::logic_error("No authentication service is registered");
    std::shared_ptr<gameserver::ISocket> socket = auth->FetchUserSocket();
    AnimationTable table;
    std::string failure;
    try {
        PayloadAnimationReference answer;
        if (_fakeData) {
            answer = _fakePayloadAnimation;
        } else {
            // The socket is tested only on this branch, so fake data works without a session.
            if (!socket)
                throw std::runtime_error("there is no session socket");
            AnimReferenceRequestPayload request;
            request.monsterId = json::Text(monsterId);
            tasks::Task<gameserver::ApiRpc> call =
                gameserver::rpc::Send(*socket, rpcs::GetAnimationsRef, request);
            gameserver::ApiRpc rpc = co_await call;
            if (!rpc.Payload)
                throw std::runtime_error("the answer has no payload");
            answer = gameserver::rpc::Read(rpcs::GetAnimationsRef, rpc);
        }
        if (answer.animations.IsNull())
            throw std::runtime_error("the answer has no animations");
        for (const AnimationSlot& slot : answer.animations) {
            // `emplace` would silently keep the first of two entries for one action; the explicit
            // test turns a repeat into a failure.
            if (table.contains(slot.ActionType))
                throw std::runtime_error("an action repeats");
            table.emplace(slot.ActionType, slot.AnimationId.Str());
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty())
        log::Error("MonsterAnimationController: {} ({}) RPC ERROR - RPC getAnimationsRefRpc",
                   failure, monsterId);
    isSetted = true;
    co_return table;
}

void MonsterAnimationController::ChangeLayersAnimation(
    AnimActionType currentAnimationType, const std::shared_ptr<render2d::Animator>& animator) {
    if (!animator)
        return;
    // An action mapped to an empty state name is treated like an unmapped one: nothing is played
    // and the animator keeps its present state.
    const auto state = AnimationConverter(currentAnimationType);
    if (state && !state->empty())
        animator->Play(*state);
}

std::optional<std::string> MonsterAnimationController::AnimationConverter(
    AnimActionType currentAnimationType) const {
    if (!_allAnimationsReferences)
        return std::nullopt;
    const auto it = _allAnimationsReferences->find(currentAnimationType);
    if (it == _allAnimationsReferences->end())
        return std::nullopt;
    return it->second;
}

void MonsterAnimationController::SetupFakeData(const std::string& fakePayloadString) {
    _fakeData = true;
    _fakePayloadAnimation = json::FromJson<PayloadAnimationReference>(fakePayloadString);
}

}  // namespace gorvane
