#pragma once
// The all-monsters picker's pure rules: the page count, the level order (a merge sort that
// takes the right run first on equal levels, so sorting twice restores the order of equals) and
// the genesis filter of one card.
#include <cstddef>
#include <span>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/Genesis.h"

namespace gorvane {

// `None` leaves the setting as it is.
enum class SortByLevel { MaxToMin = 0, MinToMax = 1, None = 2 };
enum class SortByGenesis { FirstGenesis = 0, IncludeAll = 1, None = 2 };

inline constexpr int kMonstersPerPage = 20;

// The index of the last page (counted from 0); 0 for an empty list.
int LastPageIndex(std::size_t count);

// Sorts by level, ascending or descending; equal levels come out in reversed relative order.
void MergeSortByLevel(std::vector<MonsterDbo>& monsters, bool ascending);

// Whether a card showing a monster of `genesis` is shown under the filter; `wasShown` is kept
// for a monster without genesis under FirstGenesis.
bool GenesisFilterShows(std::span<const Genesis> genesis, Genesis filter, SortByGenesis mode,
                        bool wasShown);

}  // namespace gorvane
