/*
 * Outside the editor, disables each non-null listed component once, as this one awakes; in the
 * editor nothing changes.
 */
#include "core/Common/DisableOnBuild.h"

#include "Platform/Engine/Engine.h"

namespace gorvane {

void DisableOnBuild::Awake() {
    if (engine::CurrentEngine().application().isEditor)
        return;
    for (auto& target : _targets)
        if (target)
            target->SetEnabled(false);
}

}  // namespace gorvane
