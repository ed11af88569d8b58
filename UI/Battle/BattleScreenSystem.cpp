/*
 * Turns match events into changes of the HUD or a change of screen, from Setup to the screen's
 * close. Setup resolves the services, registers the event handlers, then starts the managers and
 * the figure layout; Dispose takes the handlers and managers down again. There are two ways out,
 * the result screen and the lobby, and each has a flag that stops a second attempt while the first
 * is under way. The lobby path also gives way once the result path has begun.
 */
#include "UI/Battle/BattleScreenSystem.h"

#include <cmath>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Rendering/MainCamera.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

// Wraps each '<' in its own noparse pair and copies the other characters unchanged. That is enough
// because a tag can only begin with '<', so a lone '>' stays plain text.
std::string EscapeRichText(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out += c;
    }
    return out;
}

void BattleScreenSystem::Setup() {
    _eventService = services::EventBus::Current();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // Without the event bus or the persistence service the screen stays inert: no base setup, no
    // handlers and no managers.
    if (!_eventService || !_monsterPersistence)
        return;
    UIScreen::Setup();

    // The handlers hold a weak pointer, since a strong one would let the screen's own listeners
    // keep it alive. The IsDestroyed check covers the time when the object is destroyed but
    // something still holds a share of it.
    std::weak_ptr<BattleScreenSystem> weak =
        std::static_pointer_cast<BattleScreenSystem>(shared_from_this());
    auto alive = [weak]() -> std::shared_ptr<BattleScreenSystem> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    _eventHandles.Add<EndMatchMessageReceivedEvent>([alive](const EndMatchMessageReceivedEvent&) {
        if (auto self = alive())
            self->HandleEndMatch();
    });
    // Only the hiding matters here, so the name is empty: the text made from it sits in the
    // container that is switched off.
    _eventHandles.Add<PresenceEnterMatchMessageReceivedEvent>(
        [alive](const PresenceEnterMatchMessageReceivedEvent&) {
            if (auto self = alive())
                self->ShowWaitOtherPlayer("", false);
        });
    _eventHandles.Add<PresenceLeaveMatchMessageReceivedEvent>(
        [alive](const PresenceLeaveMatchMessageReceivedEvent& event) {
            if (auto self = alive())
                self->ShowWaitOtherPlayer(event.Username.Str(), true);
        });
    // Shares HandleEndMatch with the normal end of the match. If both events arrive, the flag in
    // OpenBattleResultScreenAsync lets only the first open a screen.
    _eventHandles.Add<ForceEndMatchEvent>([alive](const ForceEndMatchEvent&) {
        if (auto self = alive())
            self->HandleEndMatch();
    });
    _eventHandles.Add<MatchRejoinNeededEvent>([alive](const MatchRejoinNeededEvent&) {
        if (auto self = alive())
            self->Spawn(self->OpenBattleLobbyForRejoinAsync());
    });
    _eventHandles.Add<UserDisconnectMessageReceivedEvent>(
        [alive](const UserDisconnectMessageReceivedEvent& event) {
            auto self = alive();
            if (!self || !self->_waitOtherPlayerTimerText)
                return;
            // The fraction is dropped, not rounded: 90 to wait with 30.4 passed leaves 59.6, shown
            // as "59s remaining...".
            const auto remaining = static_cast<long long>(
                std::trunc(event.Message.timeToWait - event.Message.timePassed));
            self->_waitOtherPlayerTimerText->SetText(std::to_string(remaining) + "s remaining...");
        });

    for (const auto& manager : _managers)
        if (manager)
            manager->Setup();
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    if (auto* object = gameObject())
        if (auto canvas = object->GetComponent<ui::Canvas>())
            canvas->SetSortingLayerName(BattleSortingLayerName);
    _noMonsters.clear();
    _monsterPersistence
        ->SpawnTheMonsters(_noMonsters, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints)
        .Forget();
    log::Info("Setup of battle screen system ended");
}

// The listeners go first, so no match event can start a screen change while the managers are being
// disposed.
void BattleScreenSystem::Dispose() {
    _eventHandles.RemoveAll();
    for (const auto& manager : _managers)
        if (manager)
            manager->Dispose();
    log::Info("BattleScreenSystem disposed");
}

// The loading event is raised on each call, even a repeated one; only the opening of the result
// screen is limited to once.
void BattleScreenSystem::HandleEndMatch() {
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::none, 0));
    Spawn(OpenBattleResultScreenAsync());
}

tasks::Task<void> BattleScreenSystem::OpenBattleResultScreenAsync() {
    if (_isBattleResultScreenCalled)
        co_return;
    // Set before the delay, so an end event or a rejoin request that comes during the wait already
    // finds it set.
    _isBattleResultScreenCalled = true;
    std::weak_ptr<BattleScreenSystem> weak =
        std::static_pointer_cast<BattleScreenSystem>(shared_from_this());
    co_await tasks::Delay(ShowResultDelay);
    auto self = weak.lock();
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    if (!self->_battleResultScreenData) {
        // No result screen in this build: say that the battle is over.
        services::Raise(SimplePopoverEvent{json::Text(std::string(MatchEndedMessage))});
        co_return;
    }
    ScreenSpec screenSpec{self->_battleResultScreenData, true, false};
    auto open = ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false);
    auto opened = co_await open;
    self->CloseSelf();
}

tasks::Task<void> BattleScreenSystem::OpenBattleLobbyForRejoinAsync() {
    // The result screen has the match's end; nothing is left to rejoin.
    if (_isBattleResultScreenCalled || _leavingForRejoin)
        co_return;
    // Set before the first wait, so a repeated rejoin event does not open the lobby twice. It also
    // stays set after the popover below, which is therefore not raised again by later events.
    _leavingForRejoin = true;
    auto ui = services::GetService<IUIService>();
    if (!ui || !_battleLobbyScreenData) {
        services::Raise(SimplePopoverEvent{json::Text(std::string(RejoinFromLobbyMessage))});
        co_return;
    }
    auto open = ui->OpenScreenAsync(ScreenSpec{_battleLobbyScreenData, true, false}, true,
                                    LoadingType::Splash, false);
    // Try turns a failed opening into a value, so the code below can log it and keep this screen
    // open.
    auto opened = co_await tasks::Try(open);
    if (!opened) {
        log::Error("BattleScreenSystem: the lobby did not open for the rejoin: {}",
                   opened.Message());
        // Cleared so that the next rejoin event can try the lobby again.
        _leavingForRejoin = false;
        co_return;
    }
    CloseSelf();
}

// Writes the text before switching the container, so the popup does not appear with an earlier
// name. The 90 seconds are fixed text, while the countdown label follows the times sent with the
// disconnect event.
void BattleScreenSystem::ShowWaitOtherPlayer(const std::string& username, bool show) {
    log::Info("received message from leaver");
    if (_waitOtherPlayerText) {
        const std::string name = EscapeRichText(username);
        _waitOtherPlayerText->SetText("The " + name + " lost connection to this battle.\nIf " +
                                      name +
                                      " does not reconect in 90 seconds you win this battle.");
    }
    if (_waitOtherPlayerContainer)
        _waitOtherPlayerContainer->SetActive(show);
}

// Switches the popup alone and leaves its text as it was last set.
void BattleScreenSystem::SetWaitOtherPlayer(bool value) {
    if (_waitOtherPlayerContainer)
        _waitOtherPlayerContainer->SetActive(value);
}

}  // namespace gorvane
