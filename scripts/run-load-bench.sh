#!/usr/bin/env bash
# The network load benchmark: builds the standalone game server and bench_network_load
# (optimised), starts the server on a free loopback port and runs N headless clients against it
# for each N given (default 10 100 500), SECONDS each (default 20). Figures: docs/PERFORMANCE.md.
#   scripts/run-load-bench.sh [SECONDS] [N...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 500)
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target gorvane-server bench_network_load
ulimit -n 65536 2>/dev/null || true
for n in "${counts[@]}"; do
  out=$(mktemp)
  build/release/ServerApp/gorvane-server --port 0 --threads 4 > "$out" 2>/dev/null &
  server=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  address=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out")
  build/release/bench/bench_network_load --address "$address" --clients "$n" --seconds "$seconds"
  kill "$server"; wait "$server" 2>/dev/null || true
  rm -f "$out"
done
