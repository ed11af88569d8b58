#!/usr/bin/env bash
# Builds the client, the server and the benchmarks (RelWithDebInfo) and regenerates
# docs/PERFORMANCE.md from docs/PERFORMANCE.md.in with the figures of this one run
# (scripts/make-performance-doc.py), the network load included (scripts/run-load-bench.sh and
# scripts/heap-after-load.sh: about 20 minutes; `--quick` runs each load count for 5 s instead of
# 15, the memory waits and idle sockets as in the full run).
#   scripts/make-performance-doc.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target gorvane gorvane-server bench_foundation bench_startup bench_json bench_layout bench_monsters bench_effects bench_battle bench_roster bench_network_load bench_reference_server
scripts/make-performance-doc.py build/release "$@"
