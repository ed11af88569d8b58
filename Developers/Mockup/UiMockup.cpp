/*
 * Links the picker's buttons to the bench. The bench fills the dropdown through
 * UpdateDropdownData; a click then shifts the selection by -1, 0 or 1, reads the id found there
 * and starts that ability on the bench.
 */
#include "Developers/Mockup/UiMockup.h"

#include <algorithm>

#include "Developers/Mockup/VFXTestingManager.h"

namespace gorvane::mockup {

void UiMockup::Awake() {
    auto bind = [this](const std::shared_ptr<ui::Button>& button, int addPosition) {
        if (!button)
            return;
        // The listener holds a weak reference, so it does not keep this component alive, and the
        // component is used only after the lock succeeds.
        std::weak_ptr<engine::Object> weak = weak_from_this();
        Hold(button->onClick.AddListener([weak, this, addPosition] {
            auto alive = weak.lock();
            if (alive && !alive->IsDestroyed())
                ExecuteSkillClick(addPosition);
        }));
    };
    bind(_buttonSkill, 0);
    bind(_buttonPreviousAbility, -1);
    bind(_buttonNextAbility, 1);
}

void UiMockup::UpdateDropdownData(const json::Map<std::string, AbilityDbo>& abilities) {
    if (!_dropdown)
        return;
    // Cleared first, since AddOptions adds to what is there.
    _dropdown->ClearOptions();
    std::vector<std::string> ids;
    for (const auto& entry : abilities)
        ids.push_back(entry.first);
    _dropdown->AddOptions(ids);
    _dropdown->RefreshShownValue();
}

std::string UiMockup::GetDropdownSelectedValue(int addPosition) {
    if (!_dropdown)
        return {};  // no picker in the scene: nothing is selected
    const int last = static_cast<int>(_dropdown->options().size()) - 1;
    if (last < 0)
        return {};  // nothing to pick: no ability is found under the empty id
    // With four options and value 3, adding 1 gives min(4, 3) = 3, so the last ability is played
    // again; at value 0, adding -1 gives max(0, -1) = 0.
    const int index = std::max(0, std::min(_dropdown->value() + addPosition, last));
    _dropdown->SetValueWithoutNotify(index);
    _dropdown->RefreshShownValue();
    return _dropdown->options().at(static_cast<std::size_t>(index)).text;
}

void UiMockup::ExecuteSkillClick(int addPosition) {
    auto bench = VFXTestingManager::Instance();
    if (!bench)
        return;
    const std::string id = GetDropdownSelectedValue(addPosition);
    bench->ExecuteAttackAsync(id).Forget();
}

}  // namespace gorvane::mockup
