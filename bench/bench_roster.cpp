// The all-monsters picker's work on a roster of 10,000 monsters: the level order (both ways),
// taking one page of 20 out of the sorted list, and the genesis filter over a page and over the
// whole roster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "UI/MonsterPicker/PickerRules.h"

namespace {

using namespace gorvane;

// Measures three steps of the picker with the benchmark library, each on the roster that Roster
// builds. Sorting works on a fresh copy each time, paging on a list sorted once beforehand, and
// filtering on the unsorted roster. Building the roster is outside the timed loops.
constexpr int kRoster = 10'000;

std::vector<MonsterDbo> Roster() {
    const Genesis kinds[] = {Genesis::Fire,  Genesis::Water, Genesis::Toxic,
                             Genesis::Earth, Genesis::Ice,   Genesis::DarkMatter};
    std::vector<MonsterDbo> roster;
    roster.reserve(kRoster);
    // A fixed start value makes the roster the same in each run, so results can be compared. The
    // unsigned arithmetic wraps around by design.
    std::uint32_t state = 12345;
    for (int i = 0; i < kRoster; ++i) {
        state = state * 1664525u + 1013904223u;
        MonsterDbo monster;
        monster.NftId = "nft-" + std::to_string(i);
        monster.Nickname = "Monster " + std::to_string(i);
        // Levels run from 1 to 60, so many monsters share one. The first state is 87628868, which
        // gives level 1 here and Ice and Earth below.
        monster.Level = 1 + (state >> 8) % 60;
        // The two kinds are drawn separately and can be the same.
        monster.Genesis = json::List<Genesis>(
            std::vector<Genesis>{kinds[(state >> 4) % 6], kinds[(state >> 12) % 6]});
        roster.push_back(std::move(monster));
    }
    return roster;
}

void BM_SortRoster(benchmark::State& state) {
    const std::vector<MonsterDbo> roster = Roster();
    const bool ascending = state.range(0) != 0;
    for (auto _ : state) {
        // The sort changes the list in place, so each pass needs an unsorted copy, and the copying
        // is kept out of the time.
        state.PauseTiming();
        std::vector<MonsterDbo> list = roster;
        state.ResumeTiming();
        MergeSortByLevel(list, ascending);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kRoster);
}
BENCHMARK(BM_SortRoster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TakePage(benchmark::State& state) {
    std::vector<MonsterDbo> roster = Roster();
    MergeSortByLevel(roster, false);
    const int last = LastPageIndex(roster.size());
    int page = 0;
    for (auto _ : state) {
        // Goes through the pages in turn and back to 0 after the last, so the time is an average
        // over the whole list.
        page = page == last ? 0 : page + 1;
        const std::size_t first = static_cast<std::size_t>(page) * kMonstersPerPage;
        // Copies the monsters of the page, so their strings are part of the cost. The min keeps a
        // short last page inside the roster.
        std::vector<MonsterDbo> shown(
            roster.begin() + static_cast<std::ptrdiff_t>(first),
            roster.begin() +
                static_cast<std::ptrdiff_t>(std::min(first + kMonstersPerPage, roster.size())));
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetItemsProcessed(state.iterations() * kMonstersPerPage);
}
BENCHMARK(BM_TakePage)->Unit(benchmark::kMicrosecond);

void BM_FilterRoster(benchmark::State& state) {
    const std::vector<MonsterDbo> roster = Roster();
    const auto mode = state.range(0) == 0 ? SortByGenesis::FirstGenesis : SortByGenesis::IncludeAll;
    for (auto _ : state) {
        int shown = 0;
        for (const MonsterDbo& monster : roster) {
            // Building this vector for each monster is part of the measured time.
            const std::vector<Genesis> genesis(monster.Genesis.begin(), monster.Genesis.end());
            shown += GenesisFilterShows(genesis, Genesis::Fire, mode, true) ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * kRoster);
}
BENCHMARK(BM_FilterRoster)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
