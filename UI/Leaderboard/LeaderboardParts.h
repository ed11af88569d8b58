#pragma once
// The parts of the leaderboard screen: a tab per catalogue leaderboard family, the row of one
// player, the prize table with the own-position slider, and the reset countdown.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/RewardDbo.h"
#include "Backend/Dbos/TabDbo.h"
#include "Backend/Struct/LeaderboardObject.h"
#include "Backend/Types/LeaderboardBattleModeType.h"
#include "Backend/Types/LeaderboardVersion.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"

namespace gorvane {

class ToggleAudioPlayer;

// A tab was switched on ({the tab's board, whether it has an alternate}) or off ({None, false}).
struct BattleModeFilterEvent {
    LeaderboardBattleModeType BattleMode = LeaderboardBattleModeType::None;
    bool HasAlternate = false;
};

// The UTC clock the leaderboard reads (the engine's by default).
using UtcClock = std::function<std::chrono::system_clock::time_point()>;
std::chrono::system_clock::time_point UtcNow(const UtcClock& clock);

class LeaderboardTab : public engine::Component {
public:
    std::shared_ptr<ui::Label> _name;
    std::shared_ptr<ui::Toggle> _toggle;

    // Builds the tab from one catalogue entry; only the first tab (index 0) starts on.
    void Setup(const std::string& key, const TabDbo& tab,
               const std::shared_ptr<ui::ToggleGroup>& group, int index);
    // The board of `version`, or of the default version when the tab lacks it.
    LeaderboardBattleModeType FetchTabValue(LeaderboardVersion version) const;
    // Retargets the tab to the board of `version` (a tab with one version keeps its default).
    void HandleFilterChange(LeaderboardVersion version);
    void HandleOnValueChanged(bool isOn);

    LeaderboardBattleModeType BattleModeType() const { return _battleModeType; }
    bool HasAlternate() const { return _hasAlternate; }

private:
    std::shared_ptr<ToggleAudioPlayer> _toggleAudioPlayer;
    LeaderboardBattleModeType _battleModeType = LeaderboardBattleModeType::None;
    LeaderboardVersion _default = LeaderboardVersion::ALLTIME;
    bool _hasAlternate = false;
    json::Map<LeaderboardVersion, AlternateLeaderboard> _leaderboards;
    services::EventBus* _eventService = nullptr;
    std::uint64_t _busGeneration = 0;  // the bus above, told apart from a later one
};

class LeaderboardPositionTemplate : public engine::Component {
public:
    static constexpr const char* FirstPlace = "<color=#FFB000>{0}</color>";
    static constexpr const char* Unranked = "unranked";

    std::shared_ptr<ui::Label> _positionText;
    std::shared_ptr<ui::Label> _nameText;
    std::shared_ptr<ui::Label> _trophysText;
    std::shared_ptr<ui::Label> _stText;
    float strengthMult = 0.2f;
    float duration = 0.5f;
    int vibrato = 3;

    // A record without a position is the player's own unranked row, named `playerName`.
    void Setup(const LeaderboardObject& record, const std::string& playerName);
    // After index × multiplier milliseconds, punches the row's scale.
    tasks::Task<void> AnimateCard(int index, int multiplier);
};

class LeaderboardPrizes : public engine::Component {
public:
    std::shared_ptr<ui::Image> _prizeImage;
    std::shared_ptr<ui::Label> _itemName;
    std::shared_ptr<ui::Label> _quantityText;
    std::shared_ptr<ui::Image> _trophyImage;
    std::shared_ptr<ui::Label> _placement;

    // Fills the row; the name and icon arrive once the item data has loaded.
    void Setup(std::shared_ptr<PlayerReward> reward, std::shared_ptr<engine::Sprite> trophy,
               std::string placement);

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> SetupAsync(std::shared_ptr<PlayerReward> reward);
    void ReleaseIcon();

    std::shared_ptr<engine::Sprite> _icon;
    int _generation = 0;
};

class LeaderboardPrizesHolder : public engine::Component {
public:
    std::array<std::shared_ptr<LeaderboardPrizes>, 4> _prizePlacingRef{};
    std::array<std::shared_ptr<engine::Sprite>, 4> _trophies{};
    std::shared_ptr<ui::Slider> _playerPostionSlider;
    std::shared_ptr<ui::Label> _playerPositionInSliderText;

    // The four prize rows of board `leaderboardType` (none when the board has no prize table).
    void Setup(const std::string& leaderboardType, bool isTournament);
    // Places the player (`playerPosition` below 1: unranked) between the first and the last row.
    void SetupSlider(int lastPosition, int playerPosition);
};

class LeaderboardTimer : public engine::Component {
public:
    static constexpr const char* ResetText = "RESETS IN:  <color=#FFB000>{0}";

    std::shared_ptr<ui::Label> _display;
    // Injected in tests; the engine's UTC clock otherwise.
    UtcClock _utcNow;

    // Computes the weekly target, keeps the tournament's end and starts the weekly countdown.
    void Setup(std::int32_t expiryTime);
    // (Re)starts the countdown, to the tournament's end or to the weekly reset; it writes the
    // text now and then once a minute until the next restart or Stop.
    void UpdateTimer(bool isTournament);
    void Stop();

    // The next Sunday 00:00 UTC after `now`'s day, in Unix seconds: a Sunday counts to the
    // Sunday a week later.
    static std::int64_t NextSunday(std::chrono::system_clock::time_point now);
    // "{0}D {1}H {2}M".
    static std::string ConvertSeconds(std::int64_t seconds);

    std::int64_t ExpiryTime() const { return _expiryTime; }
    std::int64_t NextSundayTime() const { return _nextSunday; }

protected:
    void OnDestroy() override { Stop(); }

private:
    void SetTimer(std::int64_t target);
    tasks::Task<void> RunAsync(std::int64_t target, tasks::CancellationToken token);

    std::int64_t _expiryTime = 0;
    std::int64_t _nextSunday = 0;
    std::shared_ptr<tasks::CancellationTokenSource> _countdown;
};

}  // namespace gorvane
