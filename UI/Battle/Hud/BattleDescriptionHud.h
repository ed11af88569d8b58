#pragma once
// The description panel of the command bar: while the pointer is over an
// ability or item button it shows the action's name, its description (for
// an ability, computed for the power of the player's acting monster) and its
// icon; it closes when the pointer leaves the button.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "UI/Battle/BattleHudEvents.h"
#include "UI/Battle/Hud/BattleDescriptionParts.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IBattleService;
class IMonster;

class BattleDescriptionHud : public Manager {
public:
    // Editor data.
    std::shared_ptr<ui::CanvasGroup> _ablityAndConsumalesCanvasGroup;
    std::shared_ptr<ui::CanvasGroup> _monsterCanvasGroup;
    std::shared_ptr<ui::Label> _abilityTittle;
    std::shared_ptr<ui::Label> _abilityDescription;
    std::shared_ptr<ui::Image> _abilityDescriptionImage;
    std::shared_ptr<MonsterDescriptionHolder> _monsterDescriptionHolder;
    std::vector<std::shared_ptr<AbilityEffectTemplate>> _abilityEffectDescriptions;

    void Setup() override;
    void Dispose() override;

    void AbilitySelected(std::shared_ptr<AbilityReferences> ability, std::string sourceName);
    void ItemSelected(std::shared_ptr<ItemData> itemData, std::string sourceName);
    // Shows the panel with its monster part filled from `monster`.
    void MonsterSelected(const std::shared_ptr<IMonster>& monster);
    // The parts of `text` split before every capital letter except at the
    // start ("FireBallStrike" -> "Fire", "Ball", "Strike").
    static std::vector<std::string> SplitCamelCase(std::string_view text);
    // What an item is called on screen: the catalogue's name of `itemId`, else the data
    // asset's, else the id.
    static std::string ItemDisplayName(const std::string& itemId, const ItemData& itemData);

    const std::shared_ptr<IMonster>& CurrentMonster() const { return _currentMonster; }

private:
    tasks::Task<void> ShowAbilityAsync(std::shared_ptr<AbilityReferences> ability,
                                       std::string sourceName);
    tasks::Task<void> ShowItemAsync(std::shared_ptr<ItemData> itemData, std::string sourceName);
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& e);
    // Hides the panel and empties its texts.
    void Clear();
    // Shows the panel with only `part` of its two parts.
    void ShowPart(const std::shared_ptr<ui::CanvasGroup>& part);
    // Shows the panel with its ability and item part.
    void ShowActionPart();

    std::shared_ptr<IMonster> _currentMonster;
    std::shared_ptr<IBattleService> _battleService;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
