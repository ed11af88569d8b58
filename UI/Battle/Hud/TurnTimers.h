#pragma once
// The battle HUD's clocks: the match clock counting up from the end of
// loading, the per-turn countdown bar on the acting monster's side and the
// turn number. Display only: the server owns the turn time, and a countdown
// that runs out sends nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

// (value, slider handed to StartTimer; none from a stopwatch)
using TimerListener = std::function<void(float, ui::Slider*)>;

class ITimer {
public:
    virtual ~ITimer() = default;
    // Starts the background count from the current value.
    virtual void StartTimer(std::shared_ptr<ui::Slider> slider) = 0;
    virtual float GetCurrentTime() const = 0;
    // Resets the stored value (a count under way keeps its own).
    virtual void RestartTimer() = 0;
    // Stops the count under way; it cannot be resumed.
    virtual void PauseTimer() = 0;
    virtual void AddListenerOnUpdateTimer(TimerListener callback) = 0;
};

// Counts down from the start time by the rate's amount every rate seconds,
// until a step brings it to zero or below (that step is reported too).
class Countdown : public ITimer, public std::enable_shared_from_this<Countdown> {
public:
    Countdown(float startTime, float timeRate)
        : _startTime(startTime), _countdownHandlerValue(startTime), _timeRate(timeRate) {}

    void StartTimer(std::shared_ptr<ui::Slider> slider) override;
    float GetCurrentTime() const override { return _countdownHandlerValue; }
    void RestartTimer() override { _countdownHandlerValue = _startTime; }
    void PauseTimer() override;
    void AddListenerOnUpdateTimer(TimerListener callback) override;

private:
    tasks::Task<void> RunAsync(std::shared_ptr<ui::Slider> slider, tasks::CancellationToken token);

    std::vector<TimerListener> OnUpdateTimer;
    float _startTime;
    float _countdownHandlerValue;
    float _timeRate;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenCountdown;
};

// Counts up by the rate's amount every rate seconds until paused.
class Stopwatch : public ITimer, public std::enable_shared_from_this<Stopwatch> {
public:
    explicit Stopwatch(float timeRate) : _timeRate(timeRate) {}

    void StartTimer(std::shared_ptr<ui::Slider> slider) override;
    float GetCurrentTime() const override { return _countdownHandlerValue; }
    void RestartTimer() override { _countdownHandlerValue = 0; }
    void PauseTimer() override;
    void AddListenerOnUpdateTimer(TimerListener callback) override;
    std::size_t ListenerCount() const { return OnUpdateTimer.size(); }

private:
    tasks::Task<void> RunAsync(tasks::CancellationToken token);

    std::vector<TimerListener> OnUpdateTimer;
    float _countdownHandlerValue = 0;
    float _timeRate;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenCountdown;
};

// Which side a battle monster belongs to.
struct MonsterTeam {
    std::shared_ptr<IMonster> Monster;
    bool BelongsToLocalPlayer = false;
};

class TimerManager : public Manager {
public:
    static constexpr float TimeRateTurn = 0.12f;
    static constexpr const char* TimerFormat = "{0:D2}:{1:D2}";
    static constexpr float StopwatchRate = 1.0f;

    // Editor data.
    std::shared_ptr<ui::Label> _roundTimerValueText;
    std::shared_ptr<ui::Slider> _playerTurnTimerSlider;
    std::shared_ptr<ui::Slider> _enemyTurnTimerSlider;
    std::shared_ptr<ui::Label> _turnCount;

    void Setup() override;
    void Dispose() override;

    static void SetTimerSliderMax(float time, ui::Slider& slider) { slider.SetMaxValue(time); }
    // "mm:ss" of `seconds` (three minute digits past 99 minutes).
    static std::string FormatTime(float seconds);

    float TimeBattleInSeconds() const { return _timeBattleInSeconds; }
    const std::shared_ptr<ITimer>& TurnCountdown() const { return _turnCountdown; }
    const std::shared_ptr<Stopwatch>& RoundStopwatch() const { return _roundStopwatch; }

private:
    void HandleMonsterSpawned(const MonsterSpawnedEvent& e);
    void HandleSetupBattleHud(const SetupBattleHudEvent& e);
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& e);
    void HandleActionOutput();
    void StartMatchClock();
    void ShowTime(float seconds);

    float _timeBattleInSeconds = 0;
    std::map<std::string, MonsterTeam> _monsters;
    std::string _roundOrder;
    std::shared_ptr<ITimer> _turnCountdown;
    std::shared_ptr<Stopwatch> _roundStopwatch;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
