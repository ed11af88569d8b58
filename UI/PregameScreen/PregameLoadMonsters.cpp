/*
 * Runs the last step of the pregame work: Setup spawns LoadAsync, which awaits the roster reload
 * and then has the screen finish. A false result and an exception both become one failure text,
 * handed to the shared error path with a retry that runs LoadAsync again.
 */
#include "UI/PregameScreen/PregameLoadMonsters.h"

#include <exception>
#include <string>

#include "Backend/Logging/FixedLogTexts.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/PregameScreen/PregameFailure.h"
#include "UI/PregameScreen/PregameScreen.h"

namespace gorvane {

void PregameLoadMonsters::Setup() {
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!services::EventBus::Current() || !_monsterPersistence)
        return;
    Spawn(LoadAsync());
}

tasks::Task<void> PregameLoadMonsters::LoadAsync() {
    // This copy keeps the roster alive while the coroutine is suspended.
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    if (!roster)
        co_return;
    std::string failure;
    try {
        if (!co_await roster->UpdateMonstersDbo(false))
            failure = "Your Gorvanes could not be loaded.";
    } catch (const std::exception& e) {
        failure = std::string("Your Gorvanes could not be loaded: ") + e.what();
    } catch (...) {
        failure = "Your Gorvanes could not be loaded.";
    }
    if (!failure.empty()) {
        // Weak, so a retry waiting in the popover does not keep this component alive; it does
        // nothing once the component is gone or destroyed.
        std::weak_ptr<PregameLoadMonsters> weak =
            std::static_pointer_cast<PregameLoadMonsters>(shared_from_this());
        ReportPregameFailure(std::move(failure), [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->Spawn(self->LoadAsync());
        }).Forget();
        // The Home button stays hidden until a retry succeeds.
        co_return;
    }
    co_await tasks::NextFrame();
    log::Info(logtexts::PregameRosterLoaded);
    std::shared_ptr<PregameScreen> screen = _pregameScreen.lock();
    if (!screen || screen->IsDestroyed())
        co_return;
    co_await screen->FinishPregame();
}

}  // namespace gorvane
