#!/usr/bin/env bash
# Builds the client and the benchmarks (RelWithDebInfo) and regenerates docs/PERFORMANCE.md from
# docs/PERFORMANCE.md.in with the figures of this run (scripts/make-performance-doc.py). The
# network load figures come from scripts/run-load-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target gorvane bench_foundation bench_startup bench_json bench_layout bench_monsters bench_effects bench_battle bench_roster
scripts/make-performance-doc.py build/release
