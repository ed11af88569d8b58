#pragma once
// The analytics vocabulary of screens: which screen, and why it was left.
// The member names are the values analytics reports.
#include <cstdint>
#include <string>

namespace gorvane {

enum class ScreensRecorded : std::int32_t {
    none = 0,
    authentication = 1,
    pregame = 2,
    home = 3,
    iap_credits = 4,
    casino = 5,
    inventory = 6,
    battle_lobby = 7,
    skills = 8,
    edit_dna = 9,
    monster_overview = 10,
    monster_generator = 11,
    my_monsters = 12,
    store = 13,
};

enum class ReasonsToEnded : std::int32_t {
    none = 0,
    click_button = 1,
    finish_action = 2,
    error = 3,
};

// The member name ("battle_lobby"); the number as text for other values.
std::string ToString(ScreensRecorded screen);
std::string ToString(ReasonsToEnded reason);

}  // namespace gorvane
