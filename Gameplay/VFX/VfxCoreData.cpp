/*
 * Maps a spawn type to the caster's or the opposing side plus a slot mask, and a single slot flag
 * to a small index.
 */
#include "Gameplay/VFX/VfxCoreData.h"

#include <fmt/format.h>

namespace gorvane {

// The two slot flags matter only for the NonTarget types, which cut the caster or the target out
// of the mask; the other cases ignore them.
SpawnSelection VfxCoreData::GetIndexBySpawnType(VfxSpawnType spawnType,
                                                IndexSpawned sourceIndexSpawned,
                                                IndexSpawned targetIndexSpawned) {
    switch (spawnType) {
        case VfxSpawnType::Self:
            return {true, IndexSpawned::Default};
        case VfxSpawnType::Target:
            return {false, IndexSpawned::Default};
        case VfxSpawnType::EachAlly:
            return {true, IndexSpawned::All};
        case VfxSpawnType::EachEnemy:
            return {false, IndexSpawned::All};
        case VfxSpawnType::CentralEnemy:
            return {false, IndexSpawned::Middle};
        case VfxSpawnType::CentralAlly:
            return {true, IndexSpawned::Middle};
        case VfxSpawnType::NonTargetAllies:
            // Clears the caster's own bit from All: a caster with flag 2 loses bit 2, and the
            // other allies' bits stay set.
            return {true, IndexSpawned::All & ~sourceIndexSpawned};
        case VfxSpawnType::NonTargetEnemies:
            return {false, IndexSpawned::All & ~targetIndexSpawned};
        case VfxSpawnType::Default:
            break;
    }
    // A value outside the enum has no name, so the message falls back to its number.
    const std::string_view name = json::EnumName(spawnType);
    throw VfxConfigurationError(fmt::format(
        "Error: VfxCoreData the spawn type [{}] selects no side",
        name.empty() ? std::to_string(static_cast<int>(spawnType)) : std::string(name)));
}

bool VfxCoreData::GetSpawnAlly(VfxSpawnType spawnType) {
    // The slot flags affect the mask alone, so Default can stand in for both without changing the
    // side.
    return GetIndexBySpawnType(spawnType, IndexSpawned::Default, IndexSpawned::Default).isAlly;
}

int VfxCoreData::GetIntByIndexSpawned(IndexSpawned indexSpawned) {
    switch (indexSpawned) {
        case IndexSpawned::Middle:
            return 0;
        case IndexSpawned::Bottom:
            return 1;
        case IndexSpawned::Top:
            return 2;
        default:
            return -1;
    }
}

}  // namespace gorvane
