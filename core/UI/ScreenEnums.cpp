/*
 * Turns screen enums into text by using the numeric value as an index into a name table. Each
 * table must list its names in enumerator order, from 0 without gaps, because a misplaced entry
 * still compiles and gives the wrong name.
 */
#include <string>

#include "core/UI/LoadingType.h"
#include "core/UI/ScreensRecorded.h"
#include "core/UI/VisibilityState.h"

namespace gorvane {

namespace {
// N is deduced from the table, so adding a name widens the accepted range. With the six loading
// names, 5 gives "ReconnectMatch" while 6 falls through and gives "6".
template <std::size_t N>
std::string NameOf(const char* const (&names)[N], std::int32_t value) {
    if (value >= 0 && static_cast<std::size_t>(value) < N) return names[value];
    return std::to_string(value);
}
}  // namespace

std::string ToString(VisibilityState state) {
    static const char* const names[] = {"Interactable", "Visible", "Hidden"};
    return NameOf(names, static_cast<std::int32_t>(state));
}

std::string ToString(LoadingType type) {
    static const char* const names[] = {"Default",  "Splash", "MatchMaking", "Battle", "BlackFadeInFadeOut",
                                        "ReconnectMatch"};
    return NameOf(names, static_cast<std::int32_t>(type));
}

std::string ToString(ScreensRecorded screen) {
    static const char* const names[] = {"none",     "authentication",   "pregame",           "home",
                                        "iap_credits", "casino",        "inventory",         "battle_lobby",
                                        "skills",   "edit_dna",         "monster_overview",  "monster_generator",
                                        "my_monsters", "store"};
    return NameOf(names, static_cast<std::int32_t>(screen));
}

std::string ToString(ReasonsToEnded reason) {
    static const char* const names[] = {"none", "click_button", "finish_action", "error"};
    return NameOf(names, static_cast<std::int32_t>(reason));
}

}  // namespace gorvane
