#pragma once
// The bus events that hand a monster, a selection or a navigation step from one monster screen
// to another (and from the home screen and the battle lobby to the my-monsters screen). They are
// value records delivered synchronously; none is locked.
#include <cstdint>
#include <memory>
#include <string>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "core/UI/ScreenData.h"
#include "core/UI/ScreensRecorded.h"

namespace gorvane {

// The screen that has just opened another one, handed to the opened screen as its return
// target. Raised only after the open has returned: a listener added later never hears it.
struct ReceivePreviousScreenEvent {
    std::shared_ptr<ScreenData> LastScreen;

    ReceivePreviousScreenEvent() = default;
    explicit ReceivePreviousScreenEvent(std::shared_ptr<ScreenData> lastScreen)
        : LastScreen(std::move(lastScreen)) {}
};

// The monster-screen group is to close: every open screen of the group, the side menu and the
// carousel close, each recording its screen-ended analytics with this reason and control name.
struct CloseScreenEvent {
    gorvane::ReasonsToEnded ReasonsToEnded = gorvane::ReasonsToEnded::none;
    std::string ButtonName;

    CloseScreenEvent() = default;
    CloseScreenEvent(gorvane::ReasonsToEnded reason, std::string buttonName)
        : ReasonsToEnded(reason), ButtonName(std::move(buttonName)) {}
};

// The player switched a picker card on: a copy of its record and its index in the roster.
struct MonsterCardSelectedEvent {
    MonsterDbo SelectedMonster{};
    std::int32_t Index = 0;

    MonsterCardSelectedEvent() = default;
    MonsterCardSelectedEvent(MonsterDbo selectedMonster, std::int32_t index)
        : SelectedMonster(std::move(selectedMonster)), Index(index) {}
};

// The monster object an item popover is to act on, with its index in the roster (the DNA
// editing screen always sends 0). The popovers read only the monster's NFT id.
struct MonsterIndexEvent {
    std::shared_ptr<IMonster> Monster;
    std::int32_t Index = 0;

    MonsterIndexEvent() = default;
    MonsterIndexEvent(std::shared_ptr<IMonster> monster, std::int32_t index)
        : Monster(std::move(monster)), Index(index) {}
};

// A monster whose data changed outside the monster screens (an item was used on it, or it was
// renamed); the screens that show it reload it in the roster.
struct UpdateMonsterEvent {
    MonsterDbo Monsterdbo{};

    UpdateMonsterEvent() = default;
    explicit UpdateMonsterEvent(MonsterDbo monster) : Monsterdbo(std::move(monster)) {}
};

}  // namespace gorvane
