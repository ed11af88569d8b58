/*
 * Runs the battle HUD's clocks on background coroutines that sleep one rate step, change a stored
 * time and pass it to listeners. TimerManager turns battle events into timer calls: spawns record
 * which side a monster is on, the HUD setup supplies the turn length, a round start begins a
 * countdown on the acting side's bar, and an action's output stops it. The match clock restarts
 * from zero on loading finished or on reconnect. A count ends early only through its cancellation
 * token, so a timer is paused before it is replaced or dropped.
 */
#include "UI/Battle/Hud/TurnTimers.h"

#include <cmath>

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"

namespace gorvane {

// ---- the countdown ----

void Countdown::StartTimer(std::shared_ptr<ui::Slider> slider) {
    // A new source for this count; one given to an earlier count is left as
    // it is (only a pause stops a count).
    _cancellationTokenCountdown = std::make_shared<tasks::CancellationTokenSource>();
    RunAsync(std::move(slider), _cancellationTokenCountdown->Token()).Forget();
}

tasks::Task<void> Countdown::RunAsync(std::shared_ptr<ui::Slider> slider,
                                      tasks::CancellationToken token) {
    // Keeps the countdown alive across the awaits, even after the manager has let go of its
    // pointer.
    std::shared_ptr<Countdown> self = shared_from_this();
    // The count works on its own copy, so a RestartTimer during a count is overwritten by the next
    // step. With 0.3 seconds at a rate of 0.12 the listeners get about 0.18, 0.06 and -0.06, and
    // then the loop ends.
    float running = self->_countdownHandlerValue;
    while (running > 0) {
        co_await tasks::DelaySeconds(self->_timeRate, token);
        running -= self->_timeRate;
        self->_countdownHandlerValue = running;
        // Iterates over a copy because a listener may add another one, which could reallocate the
        // vector; the new one is first called on the next step.
        const auto listeners = self->OnUpdateTimer;
        for (const auto& listener : listeners)
            listener(running, slider.get());
    }
}

void Countdown::PauseTimer() {
    if (_cancellationTokenCountdown)
        _cancellationTokenCountdown->Cancel();
}

void Countdown::AddListenerOnUpdateTimer(TimerListener callback) {
    OnUpdateTimer.push_back(std::move(callback));
}

// ---- the stopwatch ----

void Stopwatch::StartTimer(std::shared_ptr<ui::Slider>) {
    _cancellationTokenCountdown = std::make_shared<tasks::CancellationTokenSource>();
    RunAsync(_cancellationTokenCountdown->Token()).Forget();
}

tasks::Task<void> Stopwatch::RunAsync(tasks::CancellationToken token) {
    std::shared_ptr<Stopwatch> self = shared_from_this();
    float running = self->_countdownHandlerValue;
    while (!token.IsCancellationRequested()) {
        co_await tasks::DelaySeconds(self->_timeRate, token);
        running += self->_timeRate;
        self->_countdownHandlerValue = running;
        const auto listeners = self->OnUpdateTimer;
        for (const auto& listener : listeners)
            listener(running, nullptr);
    }
}

void Stopwatch::PauseTimer() {
    if (_cancellationTokenCountdown)
        _cancellationTokenCountdown->Cancel();
}

void Stopwatch::AddListenerOnUpdateTimer(TimerListener callback) {
    OnUpdateTimer.push_back(std::move(callback));
}

// ---- the manager ----

std::string TimerManager::FormatTime(float seconds) {
    // Both parts are rounded down, so 125.7 seconds gives 2 minutes and 5 seconds, shown as
    // "02:05".
    const auto minutes = static_cast<long long>(std::floor(seconds / 60));
    const auto rest = static_cast<long long>(std::floor(std::fmod(seconds, 60.0f)));
    return text::Format(TimerFormat, minutes, rest);
}

void TimerManager::Setup() {
    _eventHandles.Listen<MonsterSpawnedEvent>(*this, &TimerManager::HandleMonsterSpawned);
    _eventHandles.Add<BeginMatchMessageReceivedEvent>([](const BeginMatchMessageReceivedEvent&) {});
    _eventHandles.Listen<SetupBattleHudEvent>(*this, &TimerManager::HandleSetupBattleHud);
    _eventHandles.Listen<ReconnectMatchEvent>(*this, &TimerManager::StartMatchClock);
    _eventHandles.Listen<BeginRoundMessageReceivedEvent>(*this, &TimerManager::HandleBeginRound);
    _eventHandles.Listen<FinishedLoadingUIScreenEvent>(*this, &TimerManager::StartMatchClock);
    _eventHandles.Listen<ActionOutputMessageReceivedEvent>(*this,
                                                           &TimerManager::HandleActionOutput);
    if (_turnCount)
        _turnCount->SetText("Turn: 0");
}

void TimerManager::Dispose() {
    _eventHandles.RemoveAll();
    // Pausing has to come before the reset: the running coroutine holds its own reference, so
    // dropping the pointer alone would leave it counting.
    if (_roundStopwatch)
        _roundStopwatch->PauseTimer();
    _roundStopwatch.reset();
    if (_turnCountdown)
        _turnCountdown->PauseTimer();
    _turnCountdown.reset();
}

void TimerManager::HandleMonsterSpawned(const MonsterSpawnedEvent& e) {
    if (!e.Monster || e.Monster->Nickname().empty())
        return;
    // The first entry for an id stays; a repeated spawn event with the same id changes neither the
    // monster nor its side.
    _monsters.try_emplace(e.Monster->Id(), MonsterTeam{e.Monster, e.BelongsToLocalPlayer});
}

void TimerManager::HandleSetupBattleHud(const SetupBattleHudEvent& e) {
    // Applies from the next round start on, as a countdown already running keeps the start time it
    // was built with. While this is still 0, a countdown ends without a single step.
    _timeBattleInSeconds = static_cast<float>(e.BattleTime);
}

void TimerManager::HandleBeginRound(const BeginRoundMessageReceivedEvent& e) {
    _roundOrder = e.Message.CurrentMonsterAction.Str();
    const auto found = _monsters.find(_roundOrder);
    if (found == _monsters.end())
        return;  // not one of the registered monsters: no countdown, no turn text
    const auto& bar =
        found->second.BelongsToLocalPlayer ? _playerTurnTimerSlider : _enemyTurnTimerSlider;
    if (_turnCountdown)
        _turnCountdown->PauseTimer();
    // A fresh object for each turn starts with no listeners, so the previous turn's bar gets no
    // updates from this count.
    _turnCountdown = std::make_shared<Countdown>(_timeBattleInSeconds, TimeRateTurn);
    if (bar) {
        // Maximum and value both get the full turn time, so the bar starts full and drains towards
        // zero.
        SetTimerSliderMax(_timeBattleInSeconds, *bar);
        _turnCountdown->RestartTimer();
        bar->SetValue(_turnCountdown->GetCurrentTime());
        std::weak_ptr<ui::Slider> weakBar = bar;
        _turnCountdown->AddListenerOnUpdateTimer([weakBar](float value, ui::Slider*) {
            // The lock covers a bar that has been freed, and IsDestroyed one that is still
            // referenced but already destroyed in the scene.
            if (auto slider = weakBar.lock(); slider && !slider->IsDestroyed())
                slider->SetValue(value);
        });
    }
    _turnCountdown->StartTimer(bar);
    if (_turnCount && e.Message.TimelineState)
        _turnCount->SetText("Turn: " + std::to_string(e.Message.TimelineState->Rounds));
}

void TimerManager::HandleActionOutput() {
    // The bar stays at the value of the last step until a later round start sets it again.
    if (_turnCountdown)
        _turnCountdown->PauseTimer();
}

void TimerManager::StartMatchClock() {
    if (!_roundStopwatch) {
        _roundStopwatch = std::make_shared<Stopwatch>(StopwatchRate);
        ShowTime(_roundStopwatch->GetCurrentTime());
    }
    // Pause, restart, start is the needed order: the old count would otherwise go on beside the
    // new one and write its own time over the reset value.
    _roundStopwatch->PauseTimer();
    _roundStopwatch->RestartTimer();
    ShowTime(0);
    // The stopwatch is reused on later calls, so the listener is added only once.
    if (_roundStopwatch->ListenerCount() == 0) {
        // A strong pointer here would form a cycle: the manager owns the stopwatch, which owns
        // this listener.
        std::weak_ptr<TimerManager> weak =
            std::static_pointer_cast<TimerManager>(shared_from_this());
        _roundStopwatch->AddListenerOnUpdateTimer([weak](float value, ui::Slider*) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->ShowTime(value);
        });
    }
    _roundStopwatch->StartTimer(nullptr);
}

void TimerManager::ShowTime(float seconds) {
    if (_roundTimerValueText)
        _roundTimerValueText->SetText(FormatTime(seconds));
}

}  // namespace gorvane
