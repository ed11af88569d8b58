#pragma once
// The bus events the battle lobby's parts exchange: the team slot cards, the monster picker,
// the options row and the lobby screen. Value records delivered synchronously; none is locked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Responses/SetBattleMonstersResponse.h"
#include "UI/MonsterOverview/MonsterCards.h"
#include "core/UI/ScreensRecorded.h"

namespace gorvane {

// An empty team slot was clicked (the lobby opens the picker), or the picker is told its slot.
struct SelectMonsterEvent {
    std::int32_t Index = 0;
    std::shared_ptr<IMonsterCard> MonsterCard;

    SelectMonsterEvent() = default;
    SelectMonsterEvent(std::int32_t index, std::shared_ptr<IMonsterCard> card)
        : Index(index), MonsterCard(std::move(card)) {}
};

// A filled slot was clicked, or the picker confirmed a monster: a copy of its record.
struct ConfirmSelectMonsterEvent {
    MonsterDbo SelectedMonster{};
    std::int32_t Index = 0;

    ConfirmSelectMonsterEvent() = default;
    ConfirmSelectMonsterEvent(MonsterDbo monster, std::int32_t index)
        : SelectedMonster(std::move(monster)), Index(index) {}
};

// The battle team to store on the server: one id per filled slot; the answer goes to
// ResponseAction.
struct SetMonstersToBattleEvent {
    std::vector<std::string> MonstersId;
    std::function<void(const SetBattleMonstersResponse&)> ResponseAction;

    SetMonstersToBattleEvent() = default;
    SetMonstersToBattleEvent(std::vector<std::string> ids,
                             std::function<void(const SetBattleMonstersResponse&)> response)
        : MonstersId(std::move(ids)), ResponseAction(std::move(response)) {}
};

// The lobby is to close (the options' back-to-home button), with the reason it records.
struct CloseSceneEvent {
    gorvane::ReasonsToEnded ReasonsToEnded = gorvane::ReasonsToEnded::none;
    std::string ReasonDetail;

    CloseSceneEvent() = default;
    CloseSceneEvent(gorvane::ReasonsToEnded reason, std::string detail)
        : ReasonsToEnded(reason), ReasonDetail(std::move(detail)) {}
};

// A running search is to stop.
struct CancelMatchmakingEvent {};
// The rounds chooser is to show.
struct ShowBattleRoundsEvent {};
// The loot pot chooser is to show.
struct ShowLootPotPopUpEvent {};
// The ruthless mode was switched: the loot pot reserved follows it.
struct ChangeModeLootPotEvent {
    bool IsRuthlessMode = false;
};

}  // namespace gorvane
