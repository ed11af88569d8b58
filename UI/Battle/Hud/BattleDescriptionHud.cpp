/*
 * Fills one panel from description events for abilities and items, and from direct calls for
 * monsters. An event goes to AbilitySelected or ItemSelected, which starts a task; the task clears
 * the panel when the source name or the data is missing, else it shows the shared action part and
 * writes title, description and icon. HandleBeginRound shows nothing itself: it stores
 * _currentMonster, whose power ShowAbilityAsync reads later.
 */
#include "UI/Battle/Hud/BattleDescriptionHud.h"

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Gameplay/Items/ItemData.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"

namespace gorvane {

// Each capital closes the part gathered so far, so a run of capitals falls into single letters:
// "HPUp" gives "H", "P", "Up". Only 'A' to 'Z' split; digits stay in the current part, and an
// empty text gives an empty list.
std::vector<std::string> BattleDescriptionHud::SplitCamelCase(std::string_view text) {
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0 && c >= 'A' && c <= 'Z') {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before it gathers the
            // next part.
            part.clear();
        }
        part.push_back(c);
    }
    // The last part has no capital after it to close it, so it is added here.
    if (!text.empty())
        parts.push_back(std::move(part));
    return parts;
}

// A missing database service, item list or entry, and an empty name, all fall through to the data
// asset. The catalogue's name is copied into the result while `items` is still held.
std::string BattleDescriptionHud::ItemDisplayName(const std::string& itemId,
                                                  const ItemData& itemData) {
    // The catalogue's name, else the item's data asset's, else the id itself.
    if (auto catalogue = services::GetService<IGlobalDatabaseService>())
        if (auto items = catalogue->FetchItems())
            if (const ItemDbo* item = items->TryGet(itemId); item && !item->Name.IsNullOrEmpty())
                return item->Name.Str();
    return itemData.Name.empty() ? itemId : itemData.Name;
}

void BattleDescriptionHud::Setup() {
    _battleService = services::GetService<IBattleService>();
    if (!services::EventBus::Current())
        return;
    std::weak_ptr<BattleDescriptionHud> weak =
        std::static_pointer_cast<BattleDescriptionHud>(shared_from_this());
    auto alive = [weak]() -> std::shared_ptr<BattleDescriptionHud> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    _eventHandles.Add<BattleAbilityDescriptionEvent>(
        [alive](const BattleAbilityDescriptionEvent& e) {
            if (auto self = alive())
                self->AbilitySelected(e.Ability, e.SourceName);
        });
    _eventHandles.Add<BattleItemDescriptionEvent>([alive](const BattleItemDescriptionEvent& e) {
        if (auto self = alive())
            self->ItemSelected(e.Item, e.SourceName);
    });
    _eventHandles.Listen<BeginRoundMessageReceivedEvent>(*this,
                                                         &BattleDescriptionHud::HandleBeginRound);
}

void BattleDescriptionHud::Dispose() {
    _eventHandles.RemoveAll();
}

// Searches the player's own side only. When no monster there matches the acting id,
// _currentMonster keeps its last value, so ability texts go on using the power of the player's
// monster found last.
void BattleDescriptionHud::HandleBeginRound(const BeginRoundMessageReceivedEvent& e) {
    if (!_battleService)
        return;
    const auto sides = _battleService->BattleMonsters();
    if (!sides.SelfMonsters)
        return;
    const std::string actor = e.Message.CurrentMonsterAction.Str();
    for (const auto& entry : *sides.SelfMonsters) {
        if (entry.Monster && entry.Monster->Id() == actor) {
            _currentMonster = entry.Monster;
            return;
        }
    }
}

// The icon keeps its sprite, which is hidden together with the panel's object; the next ShowPart
// turns that object on again.
void BattleDescriptionHud::Clear() {
    if (auto* object = gameObject())
        object->SetActive(false);
    if (_abilityTittle)
        _abilityTittle->SetText("");
    if (_abilityDescription)
        _abilityDescription->SetText("");
}

// The two parts are switched by opacity, not by their active state. Both go to 0 first, so a null
// `part` leaves an active panel with neither part visible.
void BattleDescriptionHud::ShowPart(const std::shared_ptr<ui::CanvasGroup>& part) {
    if (auto* object = gameObject())
        object->SetActive(true);
    for (const auto& group : {_ablityAndConsumalesCanvasGroup, _monsterCanvasGroup})
        if (group)
            group->SetAlpha(0);
    if (part)
        part->SetAlpha(1);
}

void BattleDescriptionHud::ShowActionPart() {
    ShowPart(_ablityAndConsumalesCanvasGroup);
}

// A null monster leaves the panel as it is. The holder is filled before its part is made visible,
// so the values of an earlier monster do not show.
void BattleDescriptionHud::MonsterSelected(const std::shared_ptr<IMonster>& monster) {
    if (!monster)
        return;
    if (_monsterDescriptionHolder)
        _monsterDescriptionHolder->ShowMonster(*monster);
    ShowPart(_monsterCanvasGroup);
}

// The ability and the name are moved into the task, which then owns them and does not depend on
// the event that carried them.
void BattleDescriptionHud::AbilitySelected(std::shared_ptr<AbilityReferences> ability,
                                           std::string sourceName) {
    ShowAbilityAsync(std::move(ability), std::move(sourceName)).Forget();
}

void BattleDescriptionHud::ItemSelected(std::shared_ptr<ItemData> itemData,
                                        std::string sourceName) {
    ShowItemAsync(std::move(itemData), std::move(sourceName)).Forget();
}

tasks::Task<void> BattleDescriptionHud::ShowAbilityAsync(std::shared_ptr<AbilityReferences> ability,
                                                         std::string sourceName) {
    // An empty source name closes the panel, and a missing ability is treated the same way.
    if (sourceName.empty() || !ability) {
        Clear();
        co_return;
    }
    // The catalogue's name of the ability; an ability without one shows its id split into words.
    std::string title = ability->GetAbilityDbo().Name.Str();
    // Each part is followed by a space, the last one too: "FireBall" becomes "Fire Ball ".
    if (title.empty())
        for (const auto& part : SplitCamelCase(sourceName))
            title += part + " ";
    ShowActionPart();
    if (_abilityTittle)
        _abilityTittle->SetText(title);
    // The power is 0 until a round has begun for one of the player's monsters.
    const float power = _currentMonster ? _currentMonster->PowerAttribute().CurrentValue : 0;
    if (_abilityDescription)
        _abilityDescription->SetText(ability->GetBattleDescription(power));
    if (_abilityDescriptionImage)
        _abilityDescriptionImage->SetSprite(ability->NormalIconReference());
}

// Follows the ability's flow, but the icon is known only by its content key and must be loaded, so
// title and description are written before the wait. An unset image needs no check here, since
// ShowContentIcon returns on null.
tasks::Task<void> BattleDescriptionHud::ShowItemAsync(std::shared_ptr<ItemData> itemData,
                                                      std::string sourceName) {
    if (sourceName.empty() || !itemData) {
        Clear();
        co_return;
    }
    ShowActionPart();
    if (_abilityTittle)
        _abilityTittle->SetText(ItemDisplayName(sourceName, *itemData));
    if (_abilityDescription)
        _abilityDescription->SetText(itemData->ItemDescription);
    tasks::Task<void> showing =
        ShowContentIcon(_abilityDescriptionImage, itemData->NormalIconReference);
    co_await showing;
}

}  // namespace gorvane
