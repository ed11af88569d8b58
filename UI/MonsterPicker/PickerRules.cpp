/*
 * Holds the picker's arithmetic, ordering and filter decision as functions that keep no state
 * between calls.
 */
#include "UI/MonsterPicker/PickerRules.h"

#include <algorithm>

namespace gorvane {

int LastPageIndex(std::size_t count) {
    // 20 monsters give 19 / 20 = 0 and 21 give 1. Zero is handled apart because count - 1 would
    // wrap around.
    return count == 0 ? 0 : static_cast<int>((count - 1) / kMonstersPerPage);
}

namespace {

// Merges the sorted runs l..m and m+1..r, both ends included. The buffer is shared by all merges
// and cleared each time.
void Merge(std::vector<MonsterDbo>& list, std::vector<MonsterDbo>& buffer, std::size_t l,
           std::size_t m, std::size_t r, bool ascending) {
    buffer.clear();
    std::size_t i = l, j = m + 1;
    while (i <= m && j <= r) {
        // The strict comparison sends ties to the right run: equal monsters A, B come out as B, A.
        const bool takeLeft =
            ascending ? list[i].Level < list[j].Level : list[i].Level > list[j].Level;
        buffer.push_back(std::move(takeLeft ? list[i++] : list[j++]));
    }
    while (i <= m)
        buffer.push_back(std::move(list[i++]));
    while (j <= r)
        buffer.push_back(std::move(list[j++]));
    std::move(buffer.begin(), buffer.end(), list.begin() + static_cast<std::ptrdiff_t>(l));
}

void Sort(std::vector<MonsterDbo>& list, std::vector<MonsterDbo>& buffer, std::size_t l,
          std::size_t r, bool ascending) {
    if (l >= r)
        return;
    const std::size_t m = (l + r) / 2;
    Sort(list, buffer, l, m, ascending);
    Sort(list, buffer, m + 1, r, ascending);
    Merge(list, buffer, l, m, r, ascending);
}

}  // namespace

void MergeSortByLevel(std::vector<MonsterDbo>& monsters, bool ascending) {
    // Also keeps size() - 1 below from wrapping on an empty list.
    if (monsters.size() < 2)
        return;
    std::vector<MonsterDbo> buffer;
    buffer.reserve(monsters.size());
    Sort(monsters, buffer, 0, monsters.size() - 1, ascending);
}

bool GenesisFilterShows(std::span<const Genesis> genesis, Genesis filter, SortByGenesis mode,
                        bool wasShown) {
    if (filter == Genesis::None)
        return true;
    if (mode == SortByGenesis::FirstGenesis)
        return genesis.empty() ? wasShown : genesis.front() == filter;
    // Any mode other than FirstGenesis accepts a match at any position.
    return std::find(genesis.begin(), genesis.end(), filter) != genesis.end();
}

}  // namespace gorvane
