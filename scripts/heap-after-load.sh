#!/usr/bin/env bash
# What the game server's heap holds some time after a network load, by kind, against a fresh
# server's heap in the same run. Builds the server with the system allocator (heaptrack follows
# malloc; build/release-system) and bench_network_load (build/release), then, under heaptrack,
# keeps one fresh server idle for a few seconds and runs one server through N clients for SECONDS
# (the load of scripts/run-load-bench.sh); each server is stopped WAIT seconds after (SIGKILL, so
# that what it held is what heaptrack reports as not freed). Prints the table of
# scripts/heap-by-kind.py. Everything stays on loopback and ends by itself.
#   scripts/heap-after-load.sh [SECONDS] [N] [WAIT]      (defaults 15 500 30; SERVER_ARGS in the
#   environment: more options for both servers, e.g. "--match-threads 4")
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
clients=${2:-500}
wait_after=${3:-30}
scripts/install-deps.sh
cmake -S . -B build/release-system -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF -DGORVANE_SERVER_ALLOCATOR=system \
  >/dev/null
cmake --build build/release-system --target gorvane-server >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target bench_network_load >/dev/null
ulimit -n 65536 2>/dev/null || true
read -r -a server_args <<< "${SERVER_ARGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the server under heaptrack into $work/$1.zst: a load of $2 clients (none: idle), stopped
# $3 seconds after it; leaves the heap in use at the stop in $work/$1.stacks.
profile() {
  local name=$1 n=$2 after=$3 out="$work/$1.out" heaptrack_pid server address
  heaptrack -o "$work/$name" build/release-system/ServerApp/gorvane-server --port 0 --threads 4 \
    "${server_args[@]}" > "$out" 2>&1 &
  heaptrack_pid=$!
  for _ in $(seq 200); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  address=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out")
  server=$(pgrep -P "$heaptrack_pid" -x gorvane-server || true)
  [ -n "$address" ] && [ -n "$server" ] || { echo "heap-after-load: no server" >&2; exit 1; }
  if [ "$n" -gt 0 ]; then
    build/release/bench/bench_network_load --address "$address" --clients "$n" \
      --seconds "$seconds" >&2
  fi
  sleep "$after"
  kill -KILL "$server"
  wait "$heaptrack_pid" || true
  heaptrack_print -f "$work/$name.zst" --flamegraph-cost-type leaked -F "$work/$name.stacks" \
    >/dev/null 2>&1
}

profile idle 0 3
profile load "$clients" "$wait_after"
scripts/heap-by-kind.py "$work/load.stacks" "$work/idle.stacks" "$clients" "$seconds" "$wait_after"
