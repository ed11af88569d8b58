/*
 * Turns one ability record into content keys, loaded assets and display texts. The keys come from
 * the record's first element and id, and LoadAssets follows them one at a time, leaving null where
 * the content lists nothing. The battle and inventory texts share the same effect formatting, but
 * only the battle text computes values, because it is given a monster's power. Each text is stored
 * when its method runs, so the getters return the last one built.
 */
#include "Gameplay/Abilities/AbilityReferences.h"

#include <cctype>
#include <stdexcept>

#include "Gameplay/Abilities/EmojiToTextController.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Text/Format.h"

namespace gorvane {
namespace {

// True when the remote content lists the key (as any type).
tasks::Task<bool> CheckPathExistence(std::shared_ptr<content::ContentSystem> content,
                                     std::string key) {
    // No content system counts as an absent key. LoadIfPresent relies on this: it returns on false
    // before it dereferences the same pointer.
    if (!content)
        co_return false;
    auto locations = co_await content->LoadResourceLocationsAsync(std::move(key));
    co_return !locations.empty();
}

// The caller name is a view kept across awaits, so it must refer to storage that outlives the
// task; the string literals passed here do.
template <class T>
tasks::Task<std::shared_ptr<T>> LoadIfPresent(std::string key, std::string_view caller) {
    auto content = content::ContentSystem::Current();
    // The key is copied here, not moved, because the load and the error message still need it.
    const bool exists = co_await CheckPathExistence(content, key);
    if (!exists)
        co_return nullptr;
    content::Handle<T> handle = content->LoadAssetAsync<T>(key);
    std::shared_ptr<T> asset = co_await handle;
    if (!asset)
        log::Error("Error: {} Not found assetReference [{}]", caller, key);
    co_return asset;
}

}  // namespace

// The description reads the member, not the parameter, which has been moved from by then. This
// depends on the record being declared before the description in the class.
AbilityReferences::AbilityReferences(AbilityDbo abilityDbo)
    : _abilityDbo(std::move(abilityDbo)), _abilityDescription(_abilityDbo.Description.Str()) {}

std::string AbilityReferences::FirstCharToUpper(std::string_view input) {
    if (input.empty())
        throw std::invalid_argument("input cannot be empty");
    std::string result(input);
    // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast.
    result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

std::string AbilityReferences::KeyStem() const {
    if (_abilityDbo.Genesis.empty())
        throw std::invalid_argument("The ability " + _abilityDbo.Id.Str() + " has no element");
    return std::string(json::EnumName(_abilityDbo.Genesis[0])) + "/";
}

std::string AbilityReferences::NormalIconKey() const {
    // With a first element named Fire and the id "fireball", this gives
    // "Fire/IC_Fireball_01a.png".
    return KeyStem() + std::string(IconPrefix) + FirstCharToUpper(_abilityDbo.Id.Str()) +
           std::string(NormalIconSuffix) + ".png";
}

std::string AbilityReferences::DeactivatedIconKey() const {
    return KeyStem() + std::string(IconPrefix) + FirstCharToUpper(_abilityDbo.Id.Str()) +
           std::string(DisableIconSuffix) + ".png";
}

std::string AbilityReferences::VfxKey() const {
    return KeyStem() + FirstCharToUpper(_abilityDbo.Id.Str()) + ".asset";
}

tasks::Task<void> AbilityReferences::LoadAssets() {
    // Keeps the object alive across the awaits; it must already be owned by a shared_ptr.
    auto self = shared_from_this();
    // Keys first: an ability that cannot name its assets fails before any load.
    const std::string normalKey = NormalIconKey();
    const std::string deactivatedKey = DeactivatedIconKey();
    const std::string vfxKey = VfxKey();
    // Each result is stored before the next load starts. If the second load throws, the normal
    // icon stays set and the effect description is never requested.
    self->_normalIconReference =
        co_await LoadIfPresent<engine::Sprite>(normalKey, "LoadNormalIconImages");
    self->_deactivatedIconReference =
        co_await LoadIfPresent<engine::Sprite>(deactivatedKey, "LoadNormalIconImages");
    self->_vfxReference = co_await LoadIfPresent<VfxCoreData>(vfxKey, "LoadVfxCoreData");
}

std::string AbilityReferences::GetFormattedEffect(const DamageFeedbackInfos& effect) const {
    return text::Format(EffectOverTurnsText, EmojiToTextController::GetEmojisReference(
                                                 effect.Type, effect.AbilityGenesis,
                                                 effect.AttributeIndex, effect.IsNegative));
}

std::string AbilityReferences::GetFinalText(const DamageFeedbackInfos& effect,
                                            const std::string& valueText) const {
    switch (effect.Type) {
        case AbilityEffectType::ConsumeBurn:
        case AbilityEffectType::Especial:
        case AbilityEffectType::NoEffect:
            return std::string(Empty);
        default:
            break;
    }
    const std::string icon = GetFormattedEffect(effect);
    // For the value "25", a duration of 0 ends in "25 Healing" or "25 Damage", 1 in "25 Per 1
    // Turn" and 3 in "25 Per 3 Turns". An effect with turns does not say whether it heals or
    // harms.
    if (effect.Duration <= 0)
        return text::Format(AbilityIconsText, icon, valueText,
                            effect.Type == AbilityEffectType::InstantHeal ? Healing : Damage);
    return text::Format(AbilityIconsWithTurnsText, icon, valueText, effect.Duration) +
           std::string(effect.Duration == 1 ? Turn : Turns);
}

std::string AbilityReferences::GetBattleDescription(float monsterPower) {
    auto line = [&](const DamageFeedbackInfos& effect) {
        // Base 10 with multiplier 0.5 and power 40 gives 30. A result of exactly zero leaves the
        // number out but keeps the icon and the wording.
        const float value = effect.BaseValue + effect.Multiplier * monsterPower;
        const std::string valueText = value == 0 ? std::string() : text::ToText(value, "0");
        return GetFinalText(effect, valueText);
    };
    // Both line breaks are always written, so an effect type without text leaves an empty line.
    _battleDescription = _abilityDescription + "\n" + line(_abilityDbo.PrimaryEffect) + "\n" +
                         line(_abilityDbo.SecundaryEffect);
    return _battleDescription;
}

void AbilityReferences::SetInventoryDescription() {
    std::string text =
        _abilityDbo.Description.Str() + "\n" +
        text::Format(AbilityGeneralScalingText, json::EnumName(_abilityDbo.BaseScalingType),
                     json::EnumName(_abilityDbo.PowerScalingType));
    const std::string primary = GetFormattedEffect(_abilityDbo.PrimaryEffect);
    if (!primary.empty())
        text += primary + std::string(Space);
    text += GetFormattedEffect(_abilityDbo.SecundaryEffect);
    // Assigned only once complete, so an exception while formatting leaves the earlier description
    // intact.
    _inventoryDescription = std::move(text);
}

}  // namespace gorvane
