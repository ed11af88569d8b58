#pragma once
// The volume categories of sounds and the names of the interface sounds.
#include <cstdint>

namespace gorvane {

enum class VolumeTypes : std::int32_t {
    Master = 0,
    Ui = 1,
    Music = 2,
    Vfx = 3,
};

enum class UIAudioNames : std::int32_t {
    CommonButtonClick = 0,
    ConfirmButtonClick = 1,
    SelectButtonClick = 2,
    ToggleOnClick = 3,
    ToggleOffClick = 4,
};

}  // namespace gorvane
