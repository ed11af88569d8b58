/*
 * Plays the pre-battle screen, driven by bus events and awaited steps. While enabled,
 * BattleLoading listens for the start of the banner animation, for its end and for the players'
 * data. The end sets finishedEntryAnimation, and SetupLoadingScreenInfo waits for that flag before
 * it fills names and portraits, counts down and closes the screen. The data may thus arrive before
 * or after the banners finish. MakeBattleLoading builds the object tree these steps work on,
 * including the function that makes a portrait for each monster.
 */
#include "UI/Loading/BattleLoading.h"

#include "Audio/AudioData.h"
#include "Audio/IAudioService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/Utility/GorvaneUtilities.h"

namespace gorvane {

// ---- portraits ----

void MonsterLoadingPortrait::Setup(const MonsterDbo& monster,
                                   std::shared_ptr<engine::Sprite> monsterPhoto, bool isFlipped) {
    if (monsterName)
        monsterName->SetText(EscapeRichText(monster.Nickname.Str()));
    // Only the first genesis is shown; a monster with an empty list gets None.
    if (gIcon)
        gIcon->SetGenesisType(monster.Genesis.size() > 0 ? monster.Genesis[0] : Genesis::None);
    if (_monsterPhoto) {
        _monsterPhoto->SetSprite(std::move(monsterPhoto));
        // The scale is set only for a flipped portrait and never put back, which suits portraits
        // that are newly made for each card.
        if (isFlipped)
            _monsterPhoto->transform().localScale = GorvaneUtilities::InverseScale;
    }
}

// ---- the entry animation ----

void BattleLoadingAnimation::StartAnimation() {
    // Both banners slide for one second: from the start positions in MakeBattleLoading, this one
    // goes from y = -600 to -100 and the other from 600 to 100.
    if (_foundImage)
        tween::AnchorPos(*_foundImage, {0, -100}, Duration, true)->SetEase(tween::Ease::OutQuart);
    if (!_battleImage)
        return;
    // Both slides last equally long, so the end of this one stands for both. The event is raised
    // only from here: without this banner, SetupLoadingScreenInfo keeps waiting until the screen
    // is hidden.
    tween::AnchorPos(*_battleImage, {0, 100}, Duration, true)
        ->SetEase(tween::Ease::OutQuart)
        ->OnComplete([] { services::Raise(FinishedBattleLoadingScreenAnimationEvent("")); });
}

// ---- the screen ----

void BattleLoading::OnEnable() {
    // Without a bus or an audio service nothing is subscribed, so the screen reacts to no event.
    auto* bus = services::EventBus::Current();
    _audioService = services::GetService<IAudioService>();
    if (!bus || !_audioService)
        return;
    _eventHandles.Listen<SetupBattleLoadingUIEvent>(
        *this, &BattleLoading::HandleSetupBattleLoadingUIEvent);
    std::weak_ptr<BattleLoading> weak = std::static_pointer_cast<BattleLoading>(shared_from_this());
    // A weak pointer can still lock while the component is already destroyed but held elsewhere,
    // so both states are tested before a listener acts.
    auto alive = [weak]() -> std::shared_ptr<BattleLoading> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    _eventHandles.Add<LoadingBattleTextEvent>([alive](const LoadingBattleTextEvent& e) {
        if (auto self = alive())
            self->SetLoadingText(e.ChangeText.Str());
    });
    _eventHandles.Add<StartBattleLoadingScreenAnimationEvent>(
        [alive](const StartBattleLoadingScreenAnimationEvent&) {
            if (auto self = alive())
                self->Spawn(self->SetupAnimationAsync());
        });
    // The screen hears the end of its own animation through the bus, so BattleLoadingAnimation
    // needs no pointer back to it.
    _eventHandles.Add<FinishedBattleLoadingScreenAnimationEvent>(
        [alive](const FinishedBattleLoadingScreenAnimationEvent&) {
            if (auto self = alive())
                self->finishedEntryAnimation = true;
        });
    if (animPortraits)
        animPortraits->SetBool(readyAnimationName, false);
}

// Also runs from OnDisable, so turning the container off drops the listeners; OnEnable registers
// them afresh.
void BattleLoading::Dispose() {
    log::Info("BattleLoadingScreen Dispose called.");
    UIScreen::Dispose();
    _eventHandles.RemoveAll();
}

void BattleLoading::HandleSetupBattleLoadingUIEvent(const SetupBattleLoadingUIEvent& e) {
    // The task takes its data by value, because it runs on long after the event object is gone.
    SetupLoadingScreenInfo(e.SelfUserBattleInfo, e.EnemyUserBattleInfo, e.BattleMonsters).Forget();
}

tasks::Task<void> BattleLoading::SetupAnimationAsync() {
    std::weak_ptr<BattleLoading> weak = std::static_pointer_cast<BattleLoading>(shared_from_this());
    co_await tasks::NextFrame();
    auto self = weak.lock();
    self->AnchoringTest();
}

void BattleLoading::AnchoringTest() {
    if (_battleLoadingAnimation)
        _battleLoadingAnimation->StartAnimation();
}

void BattleLoading::SetLoadingText(const std::string& text) {
    if (_loadingBattleText) {
        // Rich text is switched on before the text is set, so color tags in an announced message
        // take effect.
        _loadingBattleText->SetRichText(true);
        _loadingBattleText->SetText(text);
    }
}

void BattleLoading::SetTextsLoadingScreen(const BattleLoadingPlayerInfo& self,
                                          const BattleLoadingPlayerInfo& enemy) {
    // Nicknames pass through EscapeRichText, so markup typed into a name is not applied to the
    // label.
    if (playerName)
        playerName->SetText(EscapeRichText(self.Nickname));
    if (playerRank)
        playerRank->SetText(self.Rank);
    if (enemyName)
        enemyName->SetText(EscapeRichText(enemy.Nickname));
    if (enemyRank)
        enemyRank->SetText(enemy.Rank);
}

// False as well when a parent is switched off, since activeInHierarchy covers the whole chain
// above the object.
bool BattleLoading::StillShown() const {
    return !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

tasks::Task<void> BattleLoading::SetupLoadingScreenInfo(BattleLoadingPlayerInfo self,
                                                        BattleLoadingPlayerInfo enemy,
                                                        BattleMonstersData) {
    // The shared pointer keeps the object in memory across the waits. It does not keep it on
    // display, which is why StillShown is asked after each wait.
    std::shared_ptr<BattleLoading> screen =
        std::static_pointer_cast<BattleLoading>(shared_from_this());
    // The fill ends with the screen: the overlay goes when loading finishes.
    while (!screen->finishedEntryAnimation) {
        co_await tasks::NextFrame();
        if (!screen->StillShown())
            co_return;
    }
    // Counted in milliseconds like oneSecDelay, so the banners rest in place for a second and a
    // half.
    co_await tasks::Delay(FillDelay);
    if (!screen->StillShown())
        co_return;
    screen->SetTextsLoadingScreen(self, enemy);
    for (const auto* side : {&self, &enemy}) {
        // The side is told by address, not by content, so two players with equal data are still
        // kept apart.
        const bool isEnemy = side == &enemy;
        const auto& parent = isEnemy ? screen->enemyPortraitParent : screen->playerPortraitParent;
        // The exception ends the task here, before preScreen is hidden, the music starts or the
        // countdown runs.
        if (!parent || !screen->_portraitTemplate)
            throw std::runtime_error("BattleLoading: no portrait parent or template");
        // A template that returns null skips that card alone. Passing isEnemy as the flip mirrors
        // the enemy's photos, so the two sides face each other.
        for (const auto& card : side->Monsters)
            if (auto portrait = screen->_portraitTemplate(*parent))
                portrait->Setup(card.MonsterDbo, card.MonsterPhoto, isEnemy);
    }
    // The banners go only after names and portraits are filled in, so no empty panel shows behind
    // them.
    if (screen->preScreen)
        screen->preScreen->SetActive(false);
    if (screen->animPortraits)
        screen->animPortraits->SetBool(readyAnimationName, true);
    if (screen->_audioData && screen->_audioService)
        screen->_audioService->PlayAudio(screen->_audioData, VolumeTypes::Music);

    // Both ends are included: with 5 seconds the texts run 5, 4, 3, 2, 1, 0, which makes six waits
    // and about six seconds before the closing text.
    for (int i = 0; i <= screen->secondsToStart; ++i) {
        const std::string line = text::Format(LOADING_MESSAGE_FORMAT, screen->secondsToStart - i);
        log::Info(line);
        if (screen->timer)
            screen->timer->SetText(line);
        // Waiting comes after the text is set, so each number stays up for a full step. A screen
        // hidden meanwhile ends the task without calling CloseSelf.
        co_await tasks::Delay(screen->oneSecDelay);
        if (!screen->StillShown())
            co_return;
    }
    if (screen->timer)
        screen->timer->SetText(StartingNowText);
    screen->CloseSelf();
}

// ---- as the overlay makes it ----

std::shared_ptr<BattleLoading> MakeBattleLoading(engine::GameObject& container) {
    auto screen = container.AddComponent<BattleLoading>();
    auto pre = engine::GameObject::Create("PreScreen", &container);
    screen->preScreen = pre;
    auto banners = pre->AddComponent<BattleLoadingAnimation>();
    banners->_foundImage = scene_parts::Child(*pre, "FoundBanner");
    // The banners start far from their resting places on opposite sides; StartAnimation moves them
    // from here.
    banners->_foundImage->transform().anchoredPosition = {0, -600};
    banners->_battleImage = scene_parts::Child(*pre, "BattleBanner");
    banners->_battleImage->transform().anchoredPosition = {0, 600};
    screen->_battleLoadingAnimation = banners;

    auto sides = engine::GameObject::Create("Players", &container);
    screen->animPortraits = sides->AddComponent<render2d::Animator>();
    // One pass per side: the flag picks which of the screen's name, rank and portrait fields the
    // new objects go to, so both sides have the same structure.
    for (const bool enemy : {false, true}) {
        auto side = engine::GameObject::Create(enemy ? "Enemy" : "Player", sides.get());
        (enemy ? screen->enemyName : screen->playerName) = scene_parts::AddLabel(*side, "Name");
        (enemy ? screen->enemyRank : screen->playerRank) = scene_parts::AddLabel(*side, "Rank");
        (enemy ? screen->enemyPortraitParent : screen->playerPortraitParent) =
            engine::GameObject::Create("Portraits", side.get());
    }
    screen->timer = scene_parts::AddLabel(container, "Timer");
    // Captures nothing, so it stays valid after this function returns. SetupLoadingScreenInfo
    // calls it once per card with the parent of that card's side.
    screen->_portraitTemplate = [](engine::GameObject& parent) {
        auto object = engine::GameObject::Create("Portrait", &parent);
        auto portrait = object->AddComponent<MonsterLoadingPortrait>();
        portrait->_monsterPhoto = scene_parts::Child(*object, "Photo")->GetComponent<ui::Image>();
        auto icon = scene_parts::Child(*object, "Genesis");
        portrait->gIcon = icon->AddComponent<GenesisIcon>();
        portrait->monsterName = scene_parts::AddLabel(*object, "Name");
        return portrait;
    };
    return screen;
}

}  // namespace gorvane
