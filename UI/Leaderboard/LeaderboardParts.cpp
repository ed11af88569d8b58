/*
 * Fills the widgets of a leaderboard screen and keeps them current. A tab turns its toggle's
 * changes into BattleModeFilterEvent on the event bus, carrying the board last chosen by Setup or
 * HandleFilterChange. The prize holder looks up one board's reward table and hands a tier to each
 * row, which writes its plain text at once and its name and icon after asynchronous loads. The
 * countdown runs as a loop that rewrites its label every minute until its token is cancelled. Work
 * that outlives a call is guarded by a weak pointer, a generation number or a cancellation token,
 * so a late result does not touch a replaced or destroyed widget.
 */
#include "UI/Leaderboard/LeaderboardParts.h"

#include <charconv>
#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Types/CoinType.h"
#include "Backend/Types/RewardType.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Widgets/ItemIcons.h"

namespace gorvane {

namespace {

// A label left unassigned in the editor data is skipped, so callers need no null check of their
// own.
void SetText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label)
        label->SetText(std::move(text));
}

// Switches the widget's whole game object, not just the component, so anything else on that object
// goes with it.
void SetShown(const std::shared_ptr<engine::Component>& widget, bool shown) {
    if (widget)
        widget->gameObject()->SetActive(shown);
}

// A whole number read from the start of `text`; none when it does not start with one.
std::optional<int> IntegerOf(const std::string& text) {
    // from_chars stops at the first non-digit, so "12th" gives 12, while an empty text, a leading
    // space or a plus sign gives none. A number too large for int also ends in an error and gives
    // none.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

}  // namespace

std::chrono::system_clock::time_point UtcNow(const UtcClock& clock) {
    return clock ? clock() : engine::CurrentTime().UtcNow();
}

// ---- tab ----------------------------------------------------------------------------------

void LeaderboardTab::Setup(const std::string& key, const TabDbo& tab,
                           const std::shared_ptr<ui::ToggleGroup>& group, int index) {
    // The generation is kept beside the bus so that HandleOnValueChanged can tell whether this bus
    // is still the current one before it sends anything.
    _eventService = services::EventBus::Current();
    _busGeneration = _eventService ? _eventService->Generation() : 0;
    // Without a bus the tab stays unfilled: no listener, no name and no boards.
    if (!_eventService)
        return;
    if (_toggle) {
        // State and group first, the listener after: the initial state raises nothing.
        _toggle->SetIsOnWithoutNotify(index == 0);
        _toggle->SetGroup(group);
        // The listener holds the tab weakly, so the toggle does not keep it alive, and a change
        // arriving after destruction is ignored.
        std::weak_ptr<LeaderboardTab> weak =
            std::static_pointer_cast<LeaderboardTab>(shared_from_this());
        Hold(_toggle->onValueChanged.AddListener([weak](bool isOn) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleOnValueChanged(isOn);
        }));
        _toggleAudioPlayer = _toggle->GetComponent<ToggleAudioPlayer>();
        // An audio player already on the toggle is reused, so a second one is added only when
        // there is none.
        if (!_toggleAudioPlayer)
            _toggleAudioPlayer = _toggle->gameObject()->AddComponent<ToggleAudioPlayer>();
        _toggleAudioPlayer->Setup({UIAudioNames::ToggleOnClick});
    }
    SetText(_name, key);
    _default = tab.Default;
    _leaderboards = tab.Versions;
    _hasAlternate = tab.Versions.size() > 1;
    // The starting board is the one of the default version; a tab whose versions lack that default
    // gets None.
    const AlternateLeaderboard* board = _leaderboards.TryGet(_default);
    _battleModeType = board ? board->Id : LeaderboardBattleModeType::None;
}

LeaderboardBattleModeType LeaderboardTab::FetchTabValue(LeaderboardVersion version) const {
    if (const AlternateLeaderboard* board = _leaderboards.TryGet(version))
        return board->Id;
    const AlternateLeaderboard* fallback = _leaderboards.TryGet(_default);
    return fallback ? fallback->Id : LeaderboardBattleModeType::None;
}

// Only the stored board changes here and no event is sent. The new board goes out the next time
// the toggle switches on.
void LeaderboardTab::HandleFilterChange(LeaderboardVersion version) {
    _battleModeType = FetchTabValue(_hasAlternate ? version : _default);
}

void LeaderboardTab::HandleOnValueChanged(bool isOn) {
    // The bus is fetched again through its generation instead of using the stored pointer, which
    // may belong to a bus that has since been replaced.
    services::EventBus* bus = services::EventBus::IfCurrent(_busGeneration);
    if (!bus)
        return;
    if (isOn)
        bus->Invoke(BattleModeFilterEvent{_battleModeType, _hasAlternate});
    else
        bus->Invoke(BattleModeFilterEvent{LeaderboardBattleModeType::None, false});
}

// ---- row ----------------------------------------------------------------------------------

void LeaderboardPositionTemplate::Setup(const LeaderboardObject& record,
                                        const std::string& playerName) {
    if (record.Position.IsNull()) {
        SetText(_positionText, Unranked);
        if (_nameText)
            _nameText->SetLiteralText(playerName);
        SetText(_trophysText, "0");
        SetShown(_stText, false);
        return;
    }
    // The whole leading number is compared, so "1" is first while "10" and "12" are not. Only the
    // first place gets the coloured text and the extra label; rows are refilled, so that label is
    // switched both ways.
    const bool first = IntegerOf(record.Position.Str()) == 1;
    SetShown(_stText, first);
    SetText(_positionText,
            first ? text::Format(FirstPlace, record.Position.Str()) : record.Position.Str());
    if (_nameText)
        _nameText->SetLiteralText(record.PlayerName.Str());
    SetText(_trophysText, record.Points.Str());
}

tasks::Task<void> LeaderboardPositionTemplate::AnimateCard(int index, int multiplier) {
    try {
        // The wait grows with the index, which staggers the rows: with a multiplier of 50, row 0
        // starts at once and row 3 after 150 ms. Destroying the row cancels the wait, and the
        // exception ends the coroutine before gameObject is used.
        co_await tasks::Delay(index * multiplier, DestroyCancellationToken());
    } catch (const std::exception&) {
        co_return;  // the row went first
    }
    engine::GameObject& row = *gameObject();
    // A tween still running on the row is ended first, so two punches do not work on the same
    // scale.
    tween::Kill(row);
    tween::PunchScale(row, {strengthMult, strengthMult, strengthMult}, duration, vibrato, 1)
        ->SetEase(tween::Ease::OutBack);
}

// ---- prizes -------------------------------------------------------------------------------

void LeaderboardPrizes::Setup(std::shared_ptr<PlayerReward> reward,
                              std::shared_ptr<engine::Sprite> trophy, std::string placement) {
    SetText(_placement, std::move(placement));
    if (_trophyImage)
        _trophyImage->SetSprite(std::move(trophy));
    std::string quantity;
    // A missing reward or quantity leaves the text empty instead of showing a zero.
    if (reward && reward->quantity)
        quantity = std::to_string(*reward->quantity);
    // An external reward is shown as money: a quantity of 50 becomes "$50".
    if (reward && reward->type == RewardType::External_Reward)
        quantity = "$" + quantity;
    SetText(_quantityText, std::move(quantity));
    // The coroutine is not awaited, so Setup returns before the name and icon are there; until
    // then the row keeps its earlier ones.
    SetupAsync(std::move(reward)).Forget();
}

tasks::Task<void> LeaderboardPrizes::SetupAsync(std::shared_ptr<PlayerReward> reward) {
    // A later set-up replaces what an earlier one still loads.
    const int generation = ++_generation;
    std::shared_ptr<IItemService> items = services::GetService<IItemService>();
    std::string name;
    std::shared_ptr<ItemData> data;
    try {
        // Both kinds are looked up by id, but the id comes from a different field for each; the
        // displayed name is then taken from the item data.
        if (reward && (reward->type == RewardType::Item_Reward ||
                       reward->type == RewardType::External_Reward)) {
            const std::string id = reward->type == RewardType::Item_Reward
                                       ? reward->itemId.Str()
                                       : reward->externalReward.Str();
            if (items) {
                tasks::Task<std::shared_ptr<ItemData>> lookup = items->GetItemDataAsync(id);
                data = co_await lookup;
            }
            name = data ? data->Name : std::string();
        } else if (reward && reward->coin == static_cast<std::int32_t>(CoinType::CREDITS)) {
            // The name is set before the lookup, so it is still shown when the item service is
            // absent or the lookup throws.
            name = "Credits";
            if (items) {
                tasks::Task<std::shared_ptr<ItemData>> lookup =
                    items->GetItemDataByExactlyIdAsync("CR 200");
                data = co_await lookup;
            }
        } else if (reward && reward->coin == static_cast<std::int32_t>(CoinType::MISSIONCOIN)) {
            name = "Mission Coins";
            if (items) {
                tasks::Task<std::shared_ptr<ItemData>> lookup =
                    items->GetItemDataByExactlyIdAsync("MissionCoins");
                data = co_await lookup;
            }
        }
    } catch (const std::exception& e) {
        log::Warning("LeaderboardPrizes: no item data for a prize: {}", e.what());
    }
    // The icon has its own try block: a failed item lookup still reaches this step with null data,
    // and a failed icon load still lets the name be written.
    std::shared_ptr<engine::Sprite> icon;
    try {
        tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadItemIconAsync(data);
        icon = co_await load;
    } catch (const std::exception& e) {
        log::Warning("LeaderboardPrizes: no icon for a prize: {}", e.what());
    }
    // Both awaits may have let the row be destroyed or set up again. The icon just loaded has not
    // been stored in _icon, so it must be released here or nobody would release it.
    if (IsDestroyed() || generation != _generation) {
        ReleaseItemIcon(icon);
        co_return;
    }
    // The previous icon is given back before _icon is overwritten, since that field is the only
    // record of what the row must release.
    ReleaseIcon();
    _icon = icon;
    if (_prizeImage)
        _prizeImage->SetSprite(icon);
    SetText(_itemName, name);
}

void LeaderboardPrizes::ReleaseIcon() {
    ReleaseItemIcon(_icon);
}

void LeaderboardPrizes::OnDestroy() {
    ReleaseIcon();
}

void LeaderboardPrizesHolder::Setup(const std::string& leaderboardType, bool isTournament) {
    auto catalogue = services::GetService<IGlobalDatabaseService>();
    if (!catalogue)
        return;
    auto rewards = catalogue->FetchRewards();
    const RewardDbo* table = rewards ? rewards->TryGet(leaderboardType) : nullptr;
    if (!table)
        return;
    // Tiers, placements, trophies and prize rows share one index, so their order must match: index
    // 0 is gold and "1st", index 3 the last group.
    const std::array<std::shared_ptr<PlayerReward>, 4> tiers{table->Gold, table->Silver,
                                                             table->Bronze, table->TopTen};
    const std::array<const char*, 4> placements{"1st", "2nd", "3rd",
                                                isTournament ? "4th to 7th" : "Top Ten"};
    for (std::size_t i = 0; i < _prizePlacingRef.size(); ++i)
        if (_prizePlacingRef[i])
            _prizePlacingRef[i]->Setup(tiers[i], _trophies[i], placements[i]);
}

void LeaderboardPrizesHolder::SetupSlider(int lastPosition, int playerPosition) {
    // The label is shown again on each call because an earlier call for first place may have
    // hidden it.
    SetShown(_playerPositionInSliderText, true);
    if (!_playerPostionSlider)
        return;
    _playerPostionSlider->SetMaxValue(static_cast<float>(lastPosition));
    if (playerPosition < 1) {
        _playerPostionSlider->SetValueWithoutNotify(0);
        SetText(_playerPositionInSliderText, LeaderboardPositionTemplate::Unranked);
    } else if (playerPosition == 1) {
        _playerPostionSlider->SetValueWithoutNotify(static_cast<float>(lastPosition));
        SetShown(_playerPositionInSliderText, false);
    } else {
        // Positions count down while the slider counts up, so the value is mirrored. With 100
        // positions, place 2 gives 99 and place 100 gives 1, leaving 0 for unranked players.
        _playerPostionSlider->SetValueWithoutNotify(
            static_cast<float>(lastPosition - playerPosition + 1));
        SetText(_playerPositionInSliderText, std::to_string(playerPosition));
    }
}

// ---- countdown ----------------------------------------------------------------------------

std::int64_t LeaderboardTimer::NextSunday(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const sys_days today = floor<days>(now);
    const unsigned dayOfWeek = weekday(today).c_encoding();  // Sunday 0 .. Saturday 6
    // On a Sunday the reset of today has passed: count to the next one.
    const unsigned ahead = dayOfWeek == 0 ? 7 : 7 - dayOfWeek;
    // A Wednesday is day 3, so 7 - 3 = 4 days are added; a Saturday adds 1. Since today is cut to
    // midnight, the result is midnight too.
    const sys_days target = today + days(ahead);
    return duration_cast<seconds>(target.time_since_epoch()).count();
}

std::string LeaderboardTimer::ConvertSeconds(std::int64_t seconds) {
    // Each unit is taken from the remainder of the larger one and leftover seconds are dropped:
    // 93784 gives "1D 2H 3M".
    return text::Format("{0}D {1}H {2}M", std::to_string(seconds / 86400),
                        std::to_string((seconds % 86400) / 3600),
                        std::to_string((seconds % 3600) / 60));
}

void LeaderboardTimer::Setup(std::int32_t expiryTime) {
    // Both targets are stored before UpdateTimer, which picks one of them and passes it to the
    // loop by value.
    _nextSunday = NextSunday(UtcNow(_utcNow));
    _expiryTime = expiryTime;
    UpdateTimer(false);
}

void LeaderboardTimer::UpdateTimer(bool isTournament) {
    // The running loop is cancelled first; otherwise two loops would write different targets to
    // the same label.
    Stop();
    _countdown = std::make_shared<tasks::CancellationTokenSource>();
    Spawn(RunAsync(isTournament ? _expiryTime : _nextSunday, _countdown->Token()));
}

void LeaderboardTimer::Stop() {
    // Cancelling wakes the loop from its minute-long wait. With no countdown running this does
    // nothing, so repeated calls are harmless.
    if (_countdown)
        _countdown->Cancel();
    _countdown.reset();
}

tasks::Task<void> LeaderboardTimer::RunAsync(std::int64_t target, tasks::CancellationToken token) {
    while (!token.IsCancellationRequested() && !IsDestroyed()) {
        // The text is written before the wait, so a restart shows the new target without a
        // minute's delay.
        SetTimer(target);
        try {
            co_await tasks::Delay(60 * 1000, token);
        } catch (const std::exception&) {
            co_return;  // replaced or stopped
        }
    }
}

void LeaderboardTimer::SetTimer(std::int64_t target) {
    using namespace std::chrono;
    const std::int64_t now = duration_cast<seconds>(UtcNow(_utcNow).time_since_epoch()).count();
    // The remainder is clamped at zero, so a target already reached reads "0D 0H 0M" instead of
    // negative numbers.
    const std::int64_t left = target > now ? target - now : 0;
    SetText(_display, text::Format(ResetText, ConvertSeconds(left)));
}

}  // namespace gorvane
