#pragma once
// The bench's ability picker: a dropdown of ability ids and three buttons that play the selected
// ability, the one before it and the one after it (clamped at the ends, no wrap).
#include <memory>
#include <string>

#include "Backend/Dbos/AbilityDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::mockup {

class UiMockup : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Button> _buttonSkill;
    std::shared_ptr<ui::Button> _buttonPreviousAbility;
    std::shared_ptr<ui::Button> _buttonNextAbility;
    std::shared_ptr<ui::Dropdown> _dropdown;

    // One option per ability id, in the map's order.
    void UpdateDropdownData(const json::Map<std::string, AbilityDbo>& abilities);
    // Moves the selection by `addPosition` (clamped to the options, without notifying) and
    // returns the selected id.
    std::string GetDropdownSelectedValue(int addPosition);
    // Plays the ability GetDropdownSelectedValue(addPosition) selects; does not wait for it.
    void ExecuteSkillClick(int addPosition);

protected:
    void Awake() override;
};

}  // namespace gorvane::mockup
