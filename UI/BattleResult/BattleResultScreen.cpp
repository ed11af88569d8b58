/*
 * Shows the outcome of a finished battle with its rewards, and leads on to the lobby, the report
 * screen or home. Setup starts one long coroutine that copies the battle's data into _results,
 * wires the buttons, shows the results, leaves the match, spawns the team's figures and plays the
 * music. Reward cards pass through two steps: they are filled while hidden and collected in
 * _rewardCards, then ShowRewards reveals them one after another. Several coroutines hold a weak
 * pointer to the screen across their waits, since it can close in the meantime.
 */
#include "UI/BattleResult/BattleResultScreen.h"

#include <cmath>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Gameplay/Battle/BattleResultRewardIconData.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Items/ItemData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "Rendering/MainCamera.h"
#include "UI/BattleLobby/TeamSpawnPoints.h"
#include "UI/Core/WeakCall.h"
#include "UI/Missions/MissionInfoTemplate.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/Report/ReportPlayerScreen.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenSpec.h"

namespace gorvane {

// ---- XpBarController ----

XpBarController::Fill XpBarController::FillFor(std::uint32_t xp, std::uint32_t nextLvl,
                                               float xpGained) {
    // Both values are shares of the XP needed for the next level: xp 50, nextLvl 200 and 30 gained
    // give 0.25 before and 0.4 after. The sum is not capped, so xp 190 with the same gain gives
    // 1.1.
    Fill fill;
    // Zero means there is no next level to fill towards. Returning here avoids dividing by zero
    // and leaves maxLevel as Fill starts it, since it is cleared only below.
    if (nextLvl == 0)
        return fill;
    // A double holds any 32-bit XP value exactly, while a float starts rounding above 16,777,216,
    // so narrowing waits until after the division.
    const double next = nextLvl;
    fill.maxLevel = false;
    fill.before = static_cast<float>(static_cast<double>(xp) / next);
    fill.after = static_cast<float>((static_cast<double>(xp) + xpGained) / next);
    return fill;
}

void XpBarController::Setup(const MonsterDbo& monster, std::shared_ptr<engine::Sprite> photo,
                            float xpGained) {
    // Texts and slider ranges come first, then one of two endings: at the top level both bars are
    // full and MaxLevelText replaces the number written here, otherwise one bar is set at once and
    // the other is animated. Widgets that are null are skipped.
    if (_levelText)
        _levelText->SetText(text::ToText(monster.Level));
    if (_xpValueText)
        _xpValueText->SetText(text::Format(XpTextFormat, text::ToText(xpGained)));
    // FillFor works in fractions, so the range has to be 0 to 1 before a value is set.
    for (const auto& slider : {_xpSlider, _xpGainedSlider}) {
        if (!slider)
            continue;
        slider->SetMinValue(0);
        slider->SetMaxValue(1);
    }
    // The gain bar starts empty, which gives the tween below its full way to run.
    if (_xpGainedSlider)
        _xpGainedSlider->SetValueWithoutNotify(0);
    if (_monsterPhoto)
        _monsterPhoto->SetSprite(std::move(photo));
    const Fill fill = FillFor(monster.Xp, monster.NextLvl, xpGained);
    if (fill.maxLevel) {
        if (_xpSlider)
            _xpSlider->SetValueWithoutNotify(1);
        if (_xpGainedSlider)
            _xpGainedSlider->SetValueWithoutNotify(1);
        if (_levelText)
            _levelText->SetText(MaxLevelText);
        return;
    }
    if (_xpSlider)
        _xpSlider->SetValueWithoutNotify(fill.before);
    if (_xpGainedSlider) {
        // The tween may outlive the bar, so its callbacks hold a weak pointer: once the slider is
        // gone, the getter returns 0 and the setter does nothing.
        std::weak_ptr<ui::Slider> slider = _xpGainedSlider;
        tween::To(
            [slider] {
                auto s = slider.lock();
                return s ? s->value() : 0.0f;
            },
            [slider](float value) {
                if (auto s = slider.lock())
                    s->SetValueWithoutNotify(value);
            },
            fill.after, 2.0f)
            ->SetTarget(_xpGainedSlider)
            ->SetEase(tween::Ease::OutQuint);
    }
}

// ---- RewardCardView ----

void RewardCardView::Setup(std::shared_ptr<engine::Sprite> rewardIcon, float rewardAmount,
                           bool isBonus) {
    // The card is filled while hidden and stays so until ShowRewards calls Show.
    Hide();
    if (_rewardIcon)
        _rewardIcon->SetSprite(std::move(rewardIcon));
    if (_rewardText)
        _rewardText->SetText(text::ToText(rewardAmount));
    if (_rewardBonus)
        _rewardBonus->SetActive(isBonus);
}

void RewardCardView::Show() {
    // The object is switched on before the punch starts, so that the animation is seen.
    gameObject()->SetActive(true);
    tween::PunchScale(*gameObject(), engine::Vector3{1, 1, 1} * 0.2f, 0.95f, 4, 1);
}

void RewardCardView::Hide() {
    gameObject()->SetActive(false);
}

// ---- ConfettiParticlesControlller ----

void ConfettiParticlesControlller::Awake() {
    auto battle = services::GetService<IBattleService>();
    if (!battle)
        return;
    // A battle without a result counts as not won and keeps the particles off. The result is read
    // once, on waking, so a later one changes nothing here.
    const std::optional<bool> winner = battle->IsWinner();
    const bool won = winner.has_value() && *winner;
    for (const auto& object : _particleObjects)
        if (object)
            object->SetActive(won);
}

// ---- RoundResultDisplay / RoundResultManager ----

void RoundResultDisplay::Setup(bool isWinner) {
    _won = isWinner;
    if (_iconImage)
        _iconImage->SetSprite(isWinner ? _wonSprite : _lostSprite);
    if (_roundText)
        _roundText->SetColor(isWinner ? _wonColor : _lostColor);
}

void RoundResultManager::Setup() {
    // Reads the battle service directly and does nothing until there is a result. The result
    // screen calls DisplayResult with its copied rounds instead, which does not depend on the
    // match still running.
    auto battle = services::GetService<IBattleService>();
    if (!battle || !battle->IsWinner().has_value())
        return;
    DisplayResult(battle->RoundResults());
}

void RoundResultManager::DisplayResult(const std::vector<RoundResult>& roundResults) {
    // Displays and rounds are paired by index. With 2 results and 3 displays the third display is
    // switched off; results beyond the last display are not shown.
    for (std::size_t i = 0; i < _roundResultDisplays.size(); ++i) {
        const auto& display = _roundResultDisplays[i];
        if (!display)
            continue;
        const bool played = i < roundResults.size();
        display->gameObject()->SetActive(played);
        if (played)
            display->Setup(roundResults[i].IsWinner());
    }
}

// ---- BattleResultScreen ----

BattleResultScreen::Results BattleResultScreen::CopyResults(IBattleService& battle) {
    Results results;
    results.isWinner = battle.IsWinner();
    results.enemyName = battle.EnemyName();
    // The opponent is copied into a new object, so that the report can still be filled in after
    // the battle service has ended.
    if (battle.Enemy())
        results.enemy = std::make_shared<UserPresence>(*battle.Enemy());
    // SelfMonsters can be null. The copied list then stays empty, and neither XP bars nor level-up
    // cards appear.
    const BattleMonstersData monsters = battle.BattleMonsters();
    if (monsters.SelfMonsters)
        results.battleMonsters = *monsters.SelfMonsters;
    results.expEarned = battle.expEarned();
    results.lootpotWon = battle.LootpotWon();
    results.postBattleMissionData = battle.postBattleMissionData();
    results.preBattleMissionData = battle.preBattleMissionData();
    results.updatedMonsters = battle.UpdatedMonsters();
    results.roundResults = battle.RoundResults();
    return results;
}

BattleResultScreen::LevelCheck BattleResultScreen::CheckLevel(int stored, std::uint32_t level) {
    // Zero is what the preference lookup returns when nothing was saved, so it stands for a
    // monster not seen before. Otherwise stored 4 with level 5 gives LevelUp, while stored 5 with
    // level 5 or level 3 gives Unchanged.
    if (stored == 0)
        return LevelCheck::FirstSeen;
    // Widening keeps the comparison signed. Comparing an int directly with an unsigned level would
    // turn a negative stored value into a huge one.
    if (static_cast<long long>(level) <= stored)
        return LevelCheck::Unchanged;
    return LevelCheck::LevelUp;
}

int BattleResultScreen::MusicDelayMs(float clipSeconds) {
    // NaN and infinity have to be caught before the cast below, because converting them to int is
    // undefined.
    if (!std::isfinite(clipSeconds) || clipSeconds <= 0)
        return 0;
    // Fractions are cut off: 12.7 seconds gives 12 times OneSecMultiply, and a clip shorter than
    // one second gives 0, which the caller takes as no wait.
    return static_cast<int>(std::floor(clipSeconds)) * OneSecMultiply;
}

void BattleResultScreen::Setup() {
    UIScreen::Setup();
    // Setup does not wait for the coroutine, so its return does not mean that the results are on
    // screen.
    SetupAsync().Forget();
}

tasks::Task<void> BattleResultScreen::SetupAsync() {
    // The weak pointer lets the coroutine notice after a wait that the screen has closed, without
    // keeping it alive.
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    _userDatabaseService = services::GetService<IMonsterGrowthData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _audioService = services::GetService<IAudioService>();
    auto battle = services::GetService<IBattleService>();
    _itemService = services::GetService<IItemService>();
    // Without these services nothing is wired or shown. The matchmaking service is looked up
    // further down, after the buttons, so they are wired even when it is missing.
    if (!_userDatabaseService || !_monsterPersistence || !services::EventBus::Current() ||
        !_audioService || !battle || !_itemService) {
        log::Warning("BattleResultScreen: a service it needs is not running");
        co_return;
    }
    // Everything shown is copied now: the leave below ends the match's services.
    _results = CopyResults(*battle);
    // The copy is enough from here on, so the coroutine does not hold the battle service through
    // its long waits.
    battle.reset();
    _rewardCards.clear();
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    if (_continueButton)
        AddButtonSounds::SetupButtonAudio(
            _continueButton, UIAudioNames::CommonButtonClick,
            WeakCall(*this, &BattleResultScreen::HandleContinueButtonClick));
    if (_reportButton) {
        // The name is escaped so that tags inside it appear as plain text and do not change the
        // label's formatting.
        if (auto label = _reportButton->gameObject()->GetComponentInChildren<ui::Label>())
            label->SetText(
                text::Format(ReportPlayerTextFormat, ui::rich_text::Escape(_results.enemyName)));
        AddButtonSounds::SetupButtonAudio(
            _reportButton, UIAudioNames::CommonButtonClick,
            WeakCall(*this, &BattleResultScreen::HandleReportButtonClick));
    }
    if (_exitButton) {
        _exitButton->Setup();
        // The button announces the scene change and the screen answers by closing itself. The
        // subscription is kept so that Dispose can end it.
        _exitSubscription = _exitButton->OnChangeScene.Add([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CloseSelf();
        });
    }
    _matchmakingService = services::GetService<IMatchmakingService>();
    // A missing result is treated as a defeat. This has to be set before ShowResultsAsync starts,
    // which reads it for the title and the loot pot card.
    _won = _results.isWinner.has_value() && *_results.isWinner;
    // The local pointer keeps the service alive, so the leave below can run even if the screen has
    // closed by then.
    std::shared_ptr<IMatchmakingService> matchmaking = _matchmakingService;
    if (!matchmaking)
        co_return;

    tasks::Task<void> showing = ShowResultsAsync();
    // Try turns a failure into a value, so an error while showing the results is logged and does
    // not skip the leave.
    auto shown = co_await tasks::Try(showing);
    if (!shown)
        log::Error("BattleResultScreen: {}", shown.Message());
    // The match is left in every case, once per result screen.
    if (auto self = weak.lock())
        self->_leftMatch = true;
    // The leave is not awaited, so the figures and the music do not wait for it to finish.
    matchmaking->LeaveMatchAsync().Forget();
    // A failure above still lays the team out and plays the music.
    auto self = weak.lock();
    if (!self || self->IsDestroyed())
        co_return;

    // The figures come from the current battle team, not from the monsters copied out of the
    // battle.
    self->_team = scene_parts::TeamToLayOut(self->_monsterPersistence->MonsterBattleTeam());
    std::shared_ptr<IMonsterPersistence> persistence = self->_monsterPersistence;
    tasks::Task<IMonsterPersistence::MonsterList> spawning = persistence->SpawnTheMonsters(
        self->_team, self->_spawnSystemSettings, self->_nearSpawnPoints, self->_farSpawnPoints);
    // The strong pointer is dropped before the wait and taken again after it, so that this
    // coroutine does not hold on to a closed screen while figures load.
    self.reset();
    // Figures that fail to spawn must not keep the music from playing.
    co_await tasks::IgnoringFailure(spawning);
    self = weak.lock();
    if (!self || self->IsDestroyed())
        co_return;
    const bool won = self->_won;
    self.reset();
    tasks::Task<void> music = StartAudiosAfterBattle(won);
    co_await tasks::IgnoringFailure(music);
}

tasks::Task<void> BattleResultScreen::ShowResultsAsync() {
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    const auto& enemy = _results.enemy;
    // With no opponent, or with the NPC as opponent, there is no player to report, so the button
    // stays visible but disabled.
    if (_reportButton && (!enemy || enemy->UserId.Str() == NpcUserId))
        _reportButton->SetInteractable(false);
    if (_opponentNameText)
        _opponentNameText->SetText(
            text::Format(PlayerNameTextFormat, ui::rich_text::Escape(_results.enemyName)));
    const auto& roster = _monsterPersistence->MonsterDboDictionary();
    // The shorter list ends the loop. The same index also picks the entry of expEarned, so bars,
    // monsters and XP gains have to share one order.
    for (std::size_t i = 0; i < _results.battleMonsters.size() && i < _xpBarControllers.size();
         ++i) {
        const auto& bar = _xpBarControllers[i];
        const auto& monster = _results.battleMonsters[i];
        if (!bar || !monster.Monster)
            continue;
        bar->gameObject()->SetActive(true);
        // Level and XP come from the roster record, looked up by monster id. A monster missing
        // from the roster gets a default record, and a missing gain counts as 0.
        const MonsterDbo* record = roster.TryGet(monster.Monster->nftId());
        const float gained = i < _results.expEarned.size() ? _results.expEarned[i] : 0.0f;
        bar->Setup(record ? *record : MonsterDbo{}, monster.MonsterPhoto, gained);
    }
    if (_resultText)
        _resultText->SetText(_won ? WonText : DefeatedText);
    if (_roundResultManager)
        _roundResultManager->DisplayResult(_results.roundResults);

    // The loot pot card needs both a win and an amount above zero. Otherwise the lock is shown,
    // and rewardLocked remembers this so that HideLock can remove it if a mission or level-up pays
    // out after all.
    const bool reward = _won && _results.lootpotWon > 0;
    if (_lockRewardObject)
        _lockRewardObject->SetActive(!reward);
    rewardLocked = !reward;
    if (reward) {
        // The card is created before its icon is loaded and collected only once the icon is there.
        // If loading gives no sprite, the card remains hidden and ShowRewards never meets it.
        auto card = AddRewardCard();
        tasks::Task<std::shared_ptr<engine::Sprite>> loading = LoadIcon(CoinType::GVT);
        std::shared_ptr<engine::Sprite> icon = co_await loading;
        if (!weak.lock() || IsDestroyed())
            co_return;
        if (card && icon) {
            card->Setup(icon, _results.lootpotWon, false);
            _rewardCards.push_back(card);
        }
    }
    // Both are started without being awaited, so the match can be left while cards and mission
    // rows are still appearing.
    Spawn(ShowRewards());
    Spawn(SetupMissionsProgress());
}

std::shared_ptr<RewardCardView> BattleResultScreen::AddRewardCard() {
    // The card comes back hidden and not yet collected: the caller has to fill it and add it to
    // _rewardCards, or ShowRewards will not reveal it. Without a valid template or a container the
    // result is null.
    if (!_rewardCardTemplate.IsValid() || !_rewardContainer)
        return nullptr;
    auto object = engine::Instantiate(_rewardCardTemplate, _rewardContainer.get());
    auto card = object ? object->GetComponent<RewardCardView>() : nullptr;
    if (card)
        card->Hide();
    return card;
}

tasks::Task<std::shared_ptr<engine::Sprite>> BattleResultScreen::LoadIcon(CoinType coin) {
    const auto reference = rewardsIconData ? rewardsIconData->GetIconReference(coin) : std::nullopt;
    // A coin without an icon gives a finished task holding null, so callers await it like a real
    // load and check the sprite.
    if (!reference)
        return tasks::FromResult(std::shared_ptr<engine::Sprite>());
    return LoadSprite(reference->RuntimeKey());
}

tasks::Task<std::shared_ptr<engine::Sprite>> BattleResultScreen::LoadSprite(std::string key) {
    // The key is a by-value parameter, so the coroutine owns its text across the wait and does not
    // depend on the caller's string.
    auto content = content::ContentSystem::Current();
    if (key.empty() || !content)
        co_return nullptr;
    content::Handle<engine::Sprite> handle = content->LoadAssetAsync<engine::Sprite>(key);
    // Ties the loaded asset to the screen's object, so the sprite stays loaded while the cards
    // that show it are there.
    if (auto* object = gameObject())
        handle.ReleaseWith(*object);
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = handle.Task();
    co_return co_await loading;
}

void BattleResultScreen::HideLock() {
    // Several rewards may call this; after the first one has cleared the flag, further calls do
    // nothing.
    if (!rewardLocked)
        return;
    if (_lockRewardObject)
        _lockRewardObject->SetActive(false);
    rewardLocked = false;
}

tasks::Task<void> BattleResultScreen::ShowRewards() {
    // Mission and level-up cards are gathered before the first card is revealed, so slow loading
    // does not open gaps in the sequence.
    tasks::Task<void> missions = SetupMissions();
    auto done = co_await tasks::Try(missions);
    if (!done)
        log::Warning("BattleResultScreen: the rewards are not shown: {}", done.Message());
    // The loop also runs after a failure and reveals the cards collected up to then. A loot pot
    // card comes first, since ShowResultsAsync added it before starting this.
    for (std::size_t i = 0; i < _rewardCards.size(); ++i) {
        if (_rewardCards[i])
            _rewardCards[i]->Show();
        co_await tasks::Delay(CardInterval);
    }
}

tasks::Task<void> BattleResultScreen::SetupMissions() {
    // The steps run in sequence, which puts mission cards ahead of level-up cards. A failure in
    // the first ends this coroutine before the second and reaches the Try in ShowRewards.
    tasks::Task<void> missions = SetupMissionRewards();
    co_await missions;
    tasks::Task<void> levels = SetupLevelUpRewards();
    co_await levels;
}

tasks::Task<void> BattleResultScreen::SetupMissionRewards() {
    if (_results.postBattleMissionData.empty())
        co_return;
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = LoadIcon(CoinType::MISSIONCOIN);
    std::shared_ptr<engine::Sprite> icon = co_await loading;
    auto self = weak.lock();
    if (!icon)
        co_return;
    const auto& post = self->_results.postBattleMissionData;
    const auto& pre = self->_results.preBattleMissionData;
    for (std::size_t j = 0; j < post.size(); ++j) {
        // Missions are paired by index, and one without an earlier entry counts as not completed
        // before. If the list was done, open before the battle and done, done after it, just the
        // second mission earns a card.
        const bool before = j < pre.size() && pre[j].Completed;
        if (!post[j].Completed || before)
            continue;
        self->HideLock();
        if (auto card = self->AddRewardCard()) {
            card->Setup(icon, static_cast<float>(post[j].Reward), false);
            self->_rewardCards.push_back(card);
        }
    }
}

tasks::Task<void> BattleResultScreen::SetupLevelUpRewards() {
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    std::shared_ptr<IMonsterGrowthData> database = _userDatabaseService;
    tasks::Task<std::shared_ptr<IMonsterGrowthData::LevelRewardMap>> fetching =
        database->FetchMonsterLevelRewards();
    std::shared_ptr<IMonsterGrowthData::LevelRewardMap> table = co_await fetching;
    auto self = weak.lock();
    if (self->_results.battleMonsters.empty())
        co_return;
    // The list is copied because the strong pointer is released next and the loop waits while
    // icons load.
    const std::vector<MonsterDbo> monsters = self->_results.updatedMonsters;
    self.reset();
    for (const MonsterDbo& m : monsters) {
        // Preferences keep the last level recorded for this monster id, and CheckLevel compares it
        // with the level after the battle.
        const std::string key = LevelPreferenceKey(m.NftId.Str());
        auto preferences = prefs::Preferences::Instance();
        const int stored = preferences->GetInt(key, 0);
        log::Info("BattleResultScreen: {}: {} before the battle, {} after", key, stored, m.Level);
        const LevelCheck check = CheckLevel(stored, m.Level);
        if (check == LevelCheck::Unchanged)
            continue;
        // The new level is saved before the reward is looked up, so the next result screen does
        // not pay out a card for the same level again.
        preferences->SetInt(key, static_cast<int>(m.Level));
        // A monster seen for the first time has no earlier level to compare with, so its level is
        // recorded without a card.
        if (check == LevelCheck::FirstSeen)
            continue;
        self = weak.lock();
        if (!self || self->IsDestroyed())
            co_return;
        self->HideLock();
        const auto* entries = table ? table->TryGet(static_cast<std::int32_t>(m.Level)) : nullptr;
        // The table is keyed by the level reached, and the first entry alone is used: a rise from
        // 4 to 6 looks up level 6. A null table, an absent level, an empty list or a null first
        // entry gives no card.
        if (!entries || entries->IsNullOrEmpty() || !(*entries)[0]) {
            // No reward for that level in the table.
            self.reset();
            continue;
        }
        const MonsterLevelRewardsDbo reward = *(*entries)[0];
        std::shared_ptr<RewardCardView> card = self->AddRewardCard();
        // This stays null when no item data is found. The card is then filled without a picture,
        // unlike the loot pot card, which is dropped without its icon.
        std::shared_ptr<engine::Sprite> icon;
        // A coin reward takes its icon from the screen's icon data. An item reward takes two
        // waits, because the item's data has to be read first to learn the sprite's key.
        if (reward.CoinType) {
            tasks::Task<std::shared_ptr<engine::Sprite>> loading = self->LoadIcon(*reward.CoinType);
            self.reset();
            icon = co_await loading;
        } else {
            std::shared_ptr<IItemService> items = self->_itemService;
            self.reset();
            tasks::Task<std::shared_ptr<ItemData>> reading =
                items->GetItemDataAsync(reward.ItemId.Str());
            std::shared_ptr<ItemData> item = co_await reading;
            self = weak.lock();
            if (item) {
                tasks::Task<std::shared_ptr<engine::Sprite>> loading =
                    self->LoadSprite(item->NormalIconReference);
                self.reset();
                icon = co_await loading;
            }
        }
        self = weak.lock();
        if (card) {
            card->Setup(icon, static_cast<float>(reward.Quantity), false);
            self->_rewardCards.push_back(card);
        }
        self.reset();
    }
}

tasks::Task<void> BattleResultScreen::SetupMissionsProgress() {
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    // Both lists are copied, since the loop pauses between rows and must not depend on the
    // screen's members during that time.
    const auto post = _results.postBattleMissionData;
    const auto pre = _results.preBattleMissionData;
    if (post.empty() || pre.empty())
        co_return;
    for (std::size_t i = 0; i < post.size() && i < pre.size(); ++i) {
        auto self = weak.lock();
        // A row is meant for a mission that was still open before the battle and has progress
        // above zero after it. Missions completed earlier get none.
        const float progress = post[i].MissionProgression.Progression;
        if (!pre[i].Completed && progress > 0 && self->_missionTemplate.IsValid() &&
            self->_missionContainer) {
            auto row = engine::Instantiate(self->_missionTemplate, self->_missionContainer.get());
            if (auto mission = row ? row->GetComponent<MissionInfoTemplate>() : nullptr) {
                // The row first takes the state from before the battle and is then moved on to the
                // new progress.
                mission->Setup(pre[i]);
                mission->UpdateProgression(progress, std::string("{0} of {1}"));
            }
        }
        self.reset();
        // The pause also follows an index that shows no row, so skipped missions still delay the
        // ones after them.
        co_await tasks::Delay(MissionInterval);
    }
}

tasks::Task<void> BattleResultScreen::StartAudiosAfterBattle(bool isWinner) {
    std::weak_ptr<BattleResultScreen> weak =
        std::static_pointer_cast<BattleResultScreen>(shared_from_this());
    std::shared_ptr<IAudioService> audio = _audioService;
    if (!audio)
        co_return;
    // Sound effects are cleared before the victory or defeat music starts.
    audio->ClearSFX();
    const std::shared_ptr<AudioData> result =
        isWinner ? _backgrounVictoryAudioData : _backgroundDefeatAudioData;
    float length = 0;
    // Without a clip the length stays 0, so the wait below is skipped and the background music
    // starts at once.
    if (result && result->AudioClip()) {
        audio->PlayAudio(result, VolumeTypes::Music);
        length = result->AudioClip()->length();
    }
    // The background music waits for the whole seconds of the result clip. As the fraction is cut
    // off, it can start shortly before the clip's end.
    if (const int wait = MusicDelayMs(length); wait > 0)
        co_await tasks::Delay(wait);
    auto self = weak.lock();
    if (!self || self->IsDestroyed())
        co_return;
    if (self->_backgroundAudioData && self->_backgroundAudioData->AudioClip())
        audio->PlayAudio(self->_backgroundAudioData, VolumeTypes::Music);
}

void BattleResultScreen::HandleContinueButtonClick() {
    Spawn(OpenBattleLobbyAsync());
}

void BattleResultScreen::HandleReportButtonClick() {
    OpenReportPlayerAsync().Forget();
}

tasks::Task<void> BattleResultScreen::OpenBattleLobbyAsync() {
    auto ui = services::GetService<IUIService>();
    // The flag ignores further clicks while the lobby is opening. It is cleared on failure so that
    // the player can try again, and stays set on success because the screen then closes.
    if (!ui || _opening)
        co_return;
    _opening = true;
    tasks::Task<std::shared_ptr<IUIScreen>> opening = ui->OpenScreenAsync(
        ScreenSpec{_battleLobbyData, true, false}, true, LoadingType::Splash, false);
    auto opened = co_await tasks::Try(opening);
    if (!opened) {
        log::Error("BattleResultScreen: the lobby did not open: {}", opened.Message());
        _opening = false;
        co_return;
    }
    // Closing comes last, so the results stay up until the lobby has opened.
    CloseSelf();
}

tasks::Task<void> BattleResultScreen::OpenReportPlayerAsync() {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    // The local pointer keeps the opponent's data available after the wait, even if this screen
    // has closed meanwhile.
    std::shared_ptr<UserPresence> enemy = _results.enemy;
    tasks::Task<std::shared_ptr<IUIScreen>> opening = ui->OpenScreenAsync(
        ScreenSpec{_reportPlayerData, true, true}, false, LoadingType::Default, false);
    co_await opening;
    // The event bus may have ended while the report screen was opening, so it is checked after the
    // wait.
    if (!services::EventBus::Current())
        co_return;
    // The event is raised after the report screen has opened, so that a listener added during
    // opening can receive it. Without an opponent it goes out with its default fields.
    OpenReportEvent event;
    if (enemy) {
        event.Enemy.Persistence = enemy->Persistence;
        event.Enemy.SessionId = enemy->SessionId.Str();
        event.Enemy.Status = enemy->Status.Str();
        event.Enemy.Username = enemy->Username.Str();
        event.Enemy.UserId = enemy->UserId.Str();
    }
    services::Raise(event);
}

void BattleResultScreen::Dispose() {
    // Ends the link to the exit button, so that a later scene change does not call back into this
    // screen.
    _exitSubscription.End();
}

}  // namespace gorvane
