/*
 * Fills the labels and icons of the description panel from a monster or an ability effect. Labels
 * and icons are set in the editor and may be absent, so texts go through Show and sprites through
 * ShowContentIcon, which both skip a missing target. Texts are written directly, while icons wait
 * for a load and are checked again after it.
 */
#include "UI/Battle/Hud/BattleDescriptionParts.h"

#include <exception>

#include "Gameplay/Abilities/EffectData.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {
namespace {

void Show(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (label)
        label->SetText(text);
}

std::string Number(float value) {
    return text::Format("{0}", value);
}

}  // namespace

// Both parameters are taken by value, because the coroutine must own them across the wait. An
// empty key or a missing target ends it before anything is requested.
tasks::Task<void> ShowContentIcon(std::shared_ptr<ui::Image> icon, std::string key) {
    auto content = content::ContentSystem::Current();
    if (!content || !icon || !icon->gameObject() || key.empty())
        co_return;
    content::Handle<engine::Sprite> handle = content->TryLoadAssetAsync<engine::Sprite>(key);
    // Tied to the icon's object before the wait, so a failed load or an early return below needs
    // no release of its own.
    handle.ReleaseWith(*icon->gameObject());
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = handle.Task();
    tasks::Outcome<std::shared_ptr<engine::Sprite>> sprite = co_await tasks::Try(loading);
    // The load may have failed or given null, and the icon may have been destroyed during the
    // wait; each case leaves the image untouched.
    if (sprite && *sprite && !icon->IsDestroyed())
        icon->SetSprite(*sprite);
}

void MonsterDescriptionHolder::ShowMonster(const IMonster& monster) {
    Show(_monsterName, ui::rich_text::Escape(monster.Id()));
    Show(_monsterLevel, std::to_string(monster.Level()));
    if (_genesisIconsToShowUI)
        _genesisIconsToShowUI->ShowIcons(monster.TypeGenesis());
    Show(_healthAttributeValue, Number(monster.HealthAttribute().CurrentValue));
    Show(_speedAttributeValue, Number(monster.SpeedAttribute().CurrentValue));
    Show(_focusAttributeValue, Number(monster.FocusAttribute().CurrentValue));
    Show(_powerAttributeValue, Number(monster.PowerAttribute().CurrentValue));
    Show(_accuracyAttributeValue, Number(monster.DexterityAttribute().CurrentValue));
    Show(_strengthAttributeValue, Number(monster.StrengthAttribute().CurrentValue));
}

tasks::Task<void> AbilityEffectTemplate::SetupAbilityEffectTemplate(AbilityEffectSpecDbo effect) {
    _currentColor = _blanckColor;
    Show(_damageValueText, Number(effect.MonsterBasePower));
    // An effect of 3 rounds that has executed once shows 2.
    Show(_turnCountText, Number(effect.DurationInRounds - effect.Execution));
    auto abilities = services::GetService<IAbilityService>();
    std::shared_ptr<ui::Image> icon = _abilityEffectIcon;
    if (!abilities || !icon)
        co_return;
    // Neither an empty id nor the plain "AttributeModifier" id is looked up, so the icon keeps its
    // present sprite.
    const std::string id = abilities->GetAbilityEffectId(effect);
    if (id.empty() || id == "AttributeModifier")
        co_return;
    // Holds a share of this component during the waits, so that IsDestroyed can still be called on
    // it afterwards.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    tasks::Task<std::shared_ptr<EffectData>> reading = abilities->GetEffectDataAsync(id);
    tasks::Outcome<std::shared_ptr<EffectData>> data = co_await tasks::Try(reading);
    if (!data || !*data || IsDestroyed() || icon->IsDestroyed()) {
        // Only a failed read is logged; null data or a destroyed target ends the task silently.
        if (!data)
            log::Warning("AbilityEffectTemplate: no effect data for {}: {}", id, data.Message());
        co_return;
    }
    tasks::Task<void> showing = ShowContentIcon(icon, (*data)->IconReference().RuntimeKey());
    co_await showing;
}

}  // namespace gorvane
