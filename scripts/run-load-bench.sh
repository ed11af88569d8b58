#!/usr/bin/env bash
# The network load benchmark: builds the standalone game server, bench_network_load and the
# reference server (optimised). For each N given (default 10 100 500) it starts the server on a
# free loopback port and the reference server beside it (a minimal Boost.Beast server with the
# same 4 I/O threads, answering with the game server's own answers), runs N headless clients
# against each for SECONDS (default 20), and prints the server's resident memory before the load,
# at its end and RSS_WAIT seconds later (default 30). Then it holds IDLE sockets (default 2000)
# on a fresh server with heartbeats. Every count, time and socket stays on loopback and ends by
# itself. Figures: docs/PERFORMANCE.md.
#   scripts/run-load-bench.sh [SECONDS] [N...]      (IDLE=10000 RSS_WAIT=30 in the environment)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 500)
idle=${IDLE:-2000}
rss_wait=${RSS_WAIT:-30}
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target gorvane-server bench_network_load bench_reference_server
ulimit -n 65536 2>/dev/null || true

rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status"; }

# Starts a program that prints "listening on ADDRESS"; sets pid and address.
start() {
  local out
  out=$(mktemp)
  "$@" > "$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  address=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out")
  rm -f "$out"
  [ -n "$address" ] || { echo "run-load-bench: $1 did not start" >&2; exit 1; }
}

for n in "${counts[@]}"; do
  start build/release/ServerApp/gorvane-server --port 0 --threads 4
  server=$pid server_address=$address
  start build/release/bench/bench_reference_server --upstream "$server_address" --threads 4
  reference=$pid reference_address=$address
  before=$(rss "$server")
  echo -n "server:    "
  build/release/bench/bench_network_load --address "$server_address" --clients "$n" --seconds "$seconds"
  after=$(rss "$server")
  ended=$SECONDS
  echo -n "reference: "
  build/release/bench/bench_network_load --address "$reference_address" --clients "$n" --seconds "$seconds"
  left=$((rss_wait - (SECONDS - ended)))
  [ "$left" -le 0 ] || sleep "$left"
  echo "server rss: before=${before}KiB at_end=${after}KiB $((SECONDS - ended))s_later=$(rss "$server")KiB"
  kill "$server" "$reference"; wait "$server" "$reference" 2>/dev/null || true
done

if [ "$idle" -gt 0 ]; then
  start build/release/ServerApp/gorvane-server --port 0 --threads 4
  server=$pid
  build/release/bench/bench_network_load --address "$address" --idle "$idle" \
    --seconds "$seconds" --server-pid "$server"
  kill "$server"; wait "$server" 2>/dev/null || true
fi
